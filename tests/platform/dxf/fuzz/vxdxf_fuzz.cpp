// The DXF reader under libFuzzer: any bytes either read into a database that writes a file
// this reader reads again, or fail with a message, and a failed read leaves the database
// empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dxf/vxdxf_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VxDbDatabase db(false);
  VxString error;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (vxdxfReadString(&db, text, &error) == Vexo::eOk) {
    std::string out;
    if (vxdxfWriteString(&db, out) != Vexo::eOk) std::abort();
    VxDbDatabase back(false);
    if (vxdxfReadString(&back, out, &error) != Vexo::eOk) std::abort();
  } else if (error.isEmpty() || !db.allObjectIds().empty()) {
    std::abort();
  }
  return 0;
}
