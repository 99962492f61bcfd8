// Stream callbacks over memory for the N3R tests: a writer that collects the bytes, and a
// reader that releases its bytes in chunks (a schedule of sizes), so the toolkit's resumable
// readers can be fed a stream in every way it may arrive.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/zt_file.h"

struct N3r_Memory_Stream {
  std::string bytes;             // written bytes, or the stream to read
  size_t position = 0;           // next byte to read
  size_t available = 0;          // bytes released to the reader so far
  int failing_writes = 0;        // the next writes that fail
  std::vector<size_t> schedule;  // chunk sizes, used in turn (empty: everything at once)
  size_t next_chunk = 0;
  ZT_File* open_file = nullptr;  // the file between its open and close: it may hold written bytes

  // Releases the next chunk; false when everything is released already.
  bool feed() {
    if (available >= bytes.size()) return false;
    size_t chunk = schedule.empty() ? bytes.size() : schedule[next_chunk++ % schedule.size()];
    available = std::min(bytes.size(), available + std::max<size_t>(chunk, 1));
    return true;
  }

  static N3r_Memory_Stream& of(ZT_File& file) { return *static_cast<N3r_Memory_Stream*>(file.client_data()); }

  static ZT_Result open(ZT_File& file) {
    of(file).open_file = &file;
    return ZT_Result::Ok;
  }
  static ZT_Result close(ZT_File& file) {
    of(file).open_file = nullptr;
    return ZT_Result::Ok;
  }
  static ZT_Result write(ZT_File& file, int32_t count, const void* data) {
    N3r_Memory_Stream& s = of(file);
    if (s.failing_writes > 0) {
      --s.failing_writes;
      return ZT_Result::Write_Failed;
    }
    // Writes land at the position (a seek back rewrites bytes in place) and move it on.
    const size_t n = static_cast<size_t>(count);
    const size_t overwrite = std::min(n, s.bytes.size() - std::min(s.position, s.bytes.size()));
    s.bytes.replace(s.position, overwrite, static_cast<const char*>(data), overwrite);
    s.bytes.append(static_cast<const char*>(data) + overwrite, n - overwrite);
    s.position += n;
    s.available = std::max(s.available, s.position);
    return ZT_Result::Ok;
  }
  static ZT_Result read(ZT_File& file, int32_t wanted, int32_t& got, void* buffer) {
    N3r_Memory_Stream& s = of(file);
    got = 0;
    if (s.position >= s.bytes.size()) return ZT_Result::At_End_Of_File;
    size_t n = std::min<size_t>(static_cast<size_t>(wanted), s.available - s.position);
    std::memcpy(buffer, s.bytes.data() + s.position, n);
    s.position += n;
    got = static_cast<int32_t>(n);
    return ZT_Result::Ok;
  }
  static ZT_Result seek(ZT_File& file, int32_t distance, int32_t& moved) {
    N3r_Memory_Stream& s = of(file);
    int64_t target = static_cast<int64_t>(s.position) + distance;
    moved = 0;
    if (target < 0 || target > static_cast<int64_t>(s.bytes.size())) return ZT_Result::At_End_Of_File;
    // A forward skip cannot pass bytes that have not arrived yet.
    if (target > static_cast<int64_t>(s.available)) target = static_cast<int64_t>(s.available);
    moved = static_cast<int32_t>(target - static_cast<int64_t>(s.position));
    s.position = static_cast<size_t>(target);
    return ZT_Result::Ok;
  }
  static ZT_Result end_seek(ZT_File& file) {
    N3r_Memory_Stream& s = of(file);
    s.position = s.bytes.size();
    return ZT_Result::Ok;
  }
  static ZT_Result tell(ZT_File& file, int32_t& position) {
    position = static_cast<int32_t>(of(file).position);
    return ZT_Result::Ok;
  }

  // Points the file at this stream.
  void attach(ZT_File& file) {
    file.set_stream_callbacks(&open, &close, &read, &write, &seek, &end_seek, &tell);
    file.set_client_data(this);
  }
};

// Opens `file` in write mode on `stream` (binary or ASCII form).
inline ZT_Result n3r_open_writer(ZT_File& file, N3r_Memory_Stream& stream, bool binary) {
  stream.attach(file);
  file.set_file_mode(2);
  file.heuristics().allow_binary_data = binary;
  return file.open();
}

// Every byte written so far: what an open file still holds is handed over first.
inline const std::string& n3r_written(const N3r_Memory_Stream& stream) {
  if (stream.open_file) (void)stream.open_file->flush_output();
  return stream.bytes;
}

// The bytes after the 12-byte header, as n3r_written.
inline std::string n3r_body(const N3r_Memory_Stream& stream) {
  (void)n3r_written(stream);
  return stream.bytes.size() > 12 ? stream.bytes.substr(12) : std::string();
}

inline std::string n3r_bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}
