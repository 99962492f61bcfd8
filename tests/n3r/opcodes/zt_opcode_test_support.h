// Shared pieces of the opcode-class tests: golden tables of written bytes in both stream forms,
// little-endian byte builders, and reading a written stream back in every chunking.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/zt_file.h"
#include "n3r_chunk_harness.h"
#include "n3r_memory_stream.h"
#include "opcodes/zt_all_classes.h"

struct Zt_Golden {
  const char* name;
  bool binary;
  std::function<ZT_Result(ZT_File&)> write;
  std::string expected;  // the bytes after the header
  int32_t target = 601;
};

inline void zt_check_goldens(const std::vector<Zt_Golden>& cases) {
  for (const Zt_Golden& g : cases) {
    SCOPED_TRACE(std::string(g.name) + (g.binary ? " (binary)" : " (ascii)"));
    N3r_Memory_Stream stream;
    ZT_File file;
    file.heuristics().target_version = g.target;
    ASSERT_EQ(n3r_open_writer(file, stream, g.binary), ZT_Result::Ok);
    ASSERT_EQ(g.write(file), ZT_Result::Ok);
    ASSERT_EQ(file.flush_pending_drawable(), ZT_Result::Ok);
    EXPECT_EQ(n3r_body(stream), g.expected);
  }
}

inline std::string zt_le16(int v) {
  return n3r_bytes({v & 0xFF, (v >> 8) & 0xFF});
}

inline std::string zt_le32(int64_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  return n3r_bytes({int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF), int(u >> 24)});
}

inline std::vector<ZT_Logical_Point> zt_points(std::initializer_list<std::pair<int32_t, int32_t>> list) {
  std::vector<ZT_Logical_Point> out;
  for (auto [x, y] : list) out.push_back({x, y});
  return out;
}

// Writes a whole stream (header to end marker) with `body` between open and close.
inline std::string zt_write_stream(bool binary, const std::function<void(ZT_File&)>& body,
                                   int32_t target = 601) {
  N3r_Memory_Stream stream;
  ZT_File file;
  file.heuristics().target_version = target;
  EXPECT_EQ(n3r_open_writer(file, stream, binary), ZT_Result::Ok);
  body(file);
  EXPECT_EQ(file.close(), ZT_Result::Ok);
  return stream.bytes;
}

// Reads the stream in every chunking; each must give the objects of the whole read, which ends
// at the end marker. Returns the whole read.
inline N3r_Read_Result zt_read_in_every_chunking(const std::string& bytes) {
  const N3r_Read_Result whole = n3r_read_chunked(bytes, {});
  EXPECT_EQ(whole.last, ZT_Result::End_Of_Stream);
  EXPECT_FALSE(whole.waited_forever);
  for (const auto& schedule : n3r_schedules(bytes.size())) {
    SCOPED_TRACE(schedule.empty() ? 0 : schedule[0]);
    EXPECT_EQ(n3r_read_chunked(bytes, schedule), whole);
  }
  return whole;
}

// The objects of a stream read at once, without the header's.
inline std::vector<std::string> zt_read_objects(const std::string& bytes) {
  std::vector<std::string> objects = n3r_read_chunked(bytes, {}).objects;
  if (!objects.empty()) objects.erase(objects.begin());
  return objects;
}

// A file open for reading `bytes`, all released at once; `setup` runs before the open.
struct Zt_Reader {
  N3r_Memory_Stream stream;
  ZT_File file;
  explicit Zt_Reader(std::string bytes, const std::function<void(ZT_File&)>& setup = {}) {
    stream.bytes = std::move(bytes);
    stream.attach(file);
    file.set_file_mode(1);
    if (setup) setup(file);
    EXPECT_EQ(file.open(), ZT_Result::Ok);
    stream.feed();
  }
};

// Reads the header, then fetches twice: the first fetch makes the object of `first`, the second
// skips its operands, which must land exactly on the "F" that follows.
inline void zt_expect_skip_lands_on_the_next_opcode(const std::string& first) {
  SCOPED_TRACE(first);
  Zt_Reader r("(N3R V06.01)" + first + "F(EndOfTVQ)");
  ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
  ASSERT_EQ(r.file.fetch_next_object(), ZT_Result::Ok);
  ASSERT_EQ(r.file.fetch_next_object(), ZT_Result::Ok);
  EXPECT_EQ(r.file.current_object()->object_id(), ZT_Id::ZT_Fill);
}
