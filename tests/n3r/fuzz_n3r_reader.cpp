// Fuzz target of the N3R reader: the first bytes choose a chunk schedule, the rest is the stream,
// read object by object as it arrives. Any input must end in a result, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/zt_file.h"
#include "n3r_memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  N3r_Memory_Stream stream;
  // Two schedule bytes: chunk sizes 1..16 taken from their nibbles.
  for (size_t i = 0; i < 2; ++i) {
    stream.schedule.push_back(1 + (data[i] & 0x0F));
    stream.schedule.push_back(1 + (data[i] >> 4));
  }
  stream.bytes.assign(reinterpret_cast<const char*>(data + 2), size - 2);
  ZT_File file;
  stream.attach(file);
  file.set_file_mode(1);
  if (file.open() != ZT_Result::Ok) return 0;
  stream.feed();
  const size_t limit = 64 * stream.bytes.size() + 1024;
  int dry = 0;
  for (size_t calls = 0; calls < limit; ++calls) {
    ZT_Result r = file.handle_next_object();
    if (r == ZT_Result::Ok || r == ZT_Result::Unknown_Opcode) continue;
    if (r == ZT_Result::Need_More_Data) {
      if (!stream.feed() && ++dry > 1) __builtin_trap();  // waiting for bytes that can never come
      continue;
    }
    break;
  }
  file.close();
  return 0;
}
