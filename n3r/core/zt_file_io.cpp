// The stream callbacks of ZT_File: stdio defaults working on a C FILE, and the leftover
// callbacks that serve bytes a zlib decompressor read past the end of its block.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "core/zt_file.h"
#include "tvq_utf.h"

namespace {

// The default callbacks keep their FILE* in client_data, so a null result here means that no
// stream is open.
FILE* stream_of(ZT_File& file) {
  return static_cast<FILE*>(file.client_data());
}

}  // namespace

// A non-null client_data counts as already open, and it is set only once fopen succeeds, so a
// failed open leaves the file ready for another try.
ZT_Result ZT_File::default_open(ZT_File& file) {
  if (file.client_data() != nullptr) return ZT_Result::Already_Open;
  const char* mode = nullptr;
  switch (file.file_mode()) {
    case 1:
    case 4:
      mode = "rb";
      break;
    case 2:
    case 3:
      // Both modes truncate an existing file. Without the "b", a C runtime that distinguishes text
      // streams, as on Windows, may translate line endings.
      mode = file.heuristics().allow_binary_data ? "wb" : "w";
      break;
    case 5:
      // "r+b" updates in place: it keeps the contents and fails if the file does not exist.
      mode = "r+b";
      break;
    default:
      return ZT_Result::Open_Failed;
  }
  const ZT_String& name = file.filename();
  FILE* stream = nullptr;
  // A name in neither encoding leaves stream null and ends as Open_Failed below.
  if (name.encoding() == ZT_String::Ascii)
    stream = std::fopen(name.ascii(), mode);
  else if (name.encoding() == ZT_String::Unicode)
    stream = std::fopen(
        TVQCore::utf16ToUtf8(std::u16string_view(name.unicode(), static_cast<size_t>(name.length()))).c_str(),
        mode);
  if (stream == nullptr) return ZT_Result::Open_Failed;
  file.set_client_data(stream);
  return ZT_Result::Ok;
}

ZT_Result ZT_File::default_close(ZT_File& file) {
  FILE* stream = stream_of(file);
  if (stream == nullptr) return ZT_Result::No_Stream;
  std::fclose(stream);
  // Clearing the pointer lets default_open run again and keeps the other defaults off a closed
  // FILE.
  file.set_client_data(nullptr);
  return ZT_Result::Ok;
}

ZT_Result ZT_File::default_read(ZT_File& file, int32_t wanted, int32_t& got, void* buffer) {
  got = 0;
  FILE* stream = stream_of(file);
  if (stream == nullptr || std::feof(stream)) return ZT_Result::At_End_Of_File;
  if (wanted <= 0) return ZT_Result::Ok;
  got = static_cast<int32_t>(std::fread(buffer, 1, static_cast<size_t>(wanted), stream));
  // A short read is still Ok, so callers must look at got. If the end of the file cut it short,
  // feof makes the next call return At_End_Of_File.
  return got > 0 ? ZT_Result::Ok : ZT_Result::Read_Failed;
}

ZT_Result ZT_File::default_write(ZT_File& file, int32_t count, const void* bytes) {
  FILE* stream = stream_of(file);
  if (stream == nullptr) return ZT_Result::Write_Failed;
  if (count <= 0) return ZT_Result::Ok;
  return std::fwrite(bytes, 1, static_cast<size_t>(count), stream) == static_cast<size_t>(count)
             ? ZT_Result::Ok
             : ZT_Result::Write_Failed;
}

ZT_Result ZT_File::default_seek(ZT_File& file, int32_t distance, int32_t& moved) {
  moved = 0;
  FILE* stream = stream_of(file);
  if (stream == nullptr || std::fseek(stream, distance, SEEK_CUR) != 0) return ZT_Result::At_End_Of_File;
  moved = distance;
  return ZT_Result::Ok;
}

ZT_Result ZT_File::default_end_seek(ZT_File& file) {
  FILE* stream = stream_of(file);
  if (stream == nullptr || std::fseek(stream, 0, SEEK_END) != 0) return ZT_Result::At_End_Of_File;
  return ZT_Result::Ok;
}

ZT_Result ZT_File::default_tell(ZT_File& file, int32_t& position) {
  FILE* stream = stream_of(file);
  long at = stream ? std::ftell(stream) : -1;
  // long may be wider than int32_t: at 3,000,000,000 the position becomes -1, the same answer as
  // for a missing stream.
  if (at < 0 || at > INT32_MAX) {
    position = -1;
    return ZT_Result::At_End_Of_File;
  }
  position = static_cast<int32_t>(at);
  return ZT_Result::Ok;
}

ZT_Result ZT_File::serve_leftover(int32_t count, const uint8_t* bytes) {
  if (count <= 0) return ZT_Result::Ok;
  // The decompressor read these before whatever the leftover still holds: they come first.
  ZT_TRY(m_leftover.add_front(count, bytes));
  install_leftover_callbacks();
  return ZT_Result::Ok;
}

void ZT_File::install_leftover_callbacks() {
  // A non-null m_saved_read marks the swap as done. Saving twice would record leftover_read as the
  // file's own callback, and it would then call itself forever.
  if (m_saved_read != nullptr) return;
  m_saved_read = m_read;
  m_saved_seek = m_seek;
  m_saved_end_seek = m_end_seek;
  m_read = &leftover_read;
  m_seek = &leftover_seek;
  m_end_seek = &leftover_end_seek;
}

// Drains the leftover first, then asks the file's own callback for the rest. With 10 bytes held
// and 25 wanted, 10 are popped and 15 are read to buffer + 10.
ZT_Result ZT_File::leftover_read(ZT_File& file, int32_t wanted, int32_t& got, void* buffer) {
  const int32_t m = std::min(wanted, file.m_leftover.count());
  file.m_leftover.pop(m, static_cast<uint8_t*>(buffer));
  got = m;
  if (file.m_leftover.count() > 0) return ZT_Result::Ok;
  // Must precede the m_read call below, which would otherwise re-enter this function.
  file.restore_own_callbacks();
  if (m >= wanted) return ZT_Result::Ok;
  int32_t more = 0;
  ZT_Result r = file.m_read(file, wanted - m, more, static_cast<uint8_t*>(buffer) + m);
  got += more;
  if (got > 0 && r != ZT_Result::Ok)
    return ZT_Result::Ok;  // the bytes delivered count; the failure shows at the next read
  return r == ZT_Result::Need_More_Data ? ZT_Result(ZT_Result::Ok) : r;
}

// Skips held bytes before moving the real source: with 10 held, a distance of 4 leaves 6 and the
// callbacks in place, while 25 drops all 10 and passes on 15.
ZT_Result ZT_File::leftover_seek(ZT_File& file, int32_t distance, int32_t& moved) {
  const int32_t m = std::max(0, std::min(distance, file.m_leftover.count()));
  file.m_leftover.remove(m);
  moved = m;
  if (file.m_leftover.count() > 0) return ZT_Result::Ok;
  file.restore_own_callbacks();
  if (m >= distance) return ZT_Result::Ok;
  int32_t more = 0;
  ZT_Result r = file.m_seek(file, distance - m, more);
  moved += more;
  return r == ZT_Result::Need_More_Data ? ZT_Result(ZT_Result::Ok) : r;
}

ZT_Result ZT_File::leftover_end_seek(ZT_File& file) {
  // The end lies beyond the held bytes, so they are dropped unread.
  file.m_leftover.clear();
  file.restore_own_callbacks();
  ZT_Result r = file.m_end_seek(file);
  return r == ZT_Result::Need_More_Data ? ZT_Result(ZT_Result::Ok) : r;
}

void ZT_File::restore_own_callbacks() {
  if (m_saved_read == nullptr) return;
  m_read = m_saved_read;
  m_seek = m_saved_seek;
  m_end_seek = m_saved_end_seek;
  // Null again means not installed, so a later serve_leftover can save the callbacks afresh.
  m_saved_read = nullptr;
  m_saved_seek = nullptr;
  m_saved_end_seek = nullptr;
}
