// libFuzzer target over the ZYL font reader and glyph interpreter. An input that starts like a
// ZYL header is read as a font file (through a temporary file, the reader's only way in) and
// every glyph is drawn; any other input is a font in memory: byte 0 the kind, byte 1 above,
// then up to eight shapes, each a length byte and that many definition bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "zyl_file.h"
#include "zyl_glyph_geometry.h"

namespace {

void drawAll(const VxDbZylFile& font) {
  int drawn = 0;
  for (const auto& [code, shape] : font.shapes) {
    if (++drawn > 64) break;
    for (double height : {1.0, static_cast<double>(font.above), 0.0}) {
      ZylGlyphGeometry g;
      g.build(height, font, code, false);
      if (g.entities.size() > static_cast<size_t>(ZylGlyphGeometry::kMaxBytesRun))
        std::abort();  // every entity costs at least one byte of the budget
    }
  }
}

// The one temporary file of the process, removed when the process ends.
class ScratchFile {
public:
  ScratchFile() {
    const char* dir = std::getenv("TMPDIR");
    path = std::string(dir && *dir ? dir : "/tmp") + "/zylfuzz-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd >= 0) close(fd);
  }
  ~ScratchFile() { std::remove(path.c_str()); }
  std::string path;
};

const std::string& scratchPath() {
  static const ScratchFile scratch;
  return scratch.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 7 && std::string(reinterpret_cast<const char*>(data), 7) == "Quarnix") {
    const std::string& path = scratchPath();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(data, 1, size, f);
      std::fclose(f);
    }
    const VxString widePath = VxString::fromUtf8(path);
    VxDbZylFile font(widePath);
    drawAll(font);
    uint32_t flags = 0;
    classifyZylFontFile(flags, widePath);
    return 0;
  }
  if (size < 2) return 0;
  VxDbZylFile font(VxString(), VxDbZylFile::NoLoad{});
  font.fileType = data[0] & 7;
  font.above = static_cast<int8_t>(data[1]);
  size_t at = 2;
  for (uint16_t code = 'A'; code < 'A' + 8 && at < size; ++code) {
    const size_t length = data[at++];
    const size_t take = std::min(length, size - at);
    VxDbZylShape& shape = font.shapes[code];
    shape.code = code;
    shape.bytes.assign(data + at, data + at + take);
    shape.length = static_cast<int16_t>(length * 8);  // may claim more than it holds
    at += take;
  }
  // Subshape codes of big and unicode fonts reach these too.
  font.shapes[0x4142] = font.shapes['A'];
  drawAll(font);
  return 0;
}
