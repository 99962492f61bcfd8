// Reading of ZYL shape and font files: header, the index and definitions of each kind, the
// font information and the two metrics (space advance and highest glyph top).
#include "zyl_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "zyl_glyph_geometry.h"

namespace {

// Long enough for the longest signature that classifyHeader tests, 18 characters; a file with
// fewer bytes than this fails in readHeader.
constexpr size_t kHeaderBytes = 23;

// Little-endian numbers from the open file; false when the file comes back short.
bool readI16(ZylFontInput& in, int16_t& value) {
  uint8_t b[2];
  if (in.read(b, 2) != 2) return false;
  // Goes through uint16_t so that the bits are kept and only their sign is read anew: the bytes FE
  // FF make 65534 and come out as -2.
  value = static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
  return true;
}

bool readU16(ZylFontInput& in, uint16_t& value) {
  int16_t v;
  if (!readI16(in, v)) return false;
  value = static_cast<uint16_t>(v);
  return true;
}

bool readI32(ZylFontInput& in, int32_t& value) {
  uint8_t b[4];
  if (in.read(b, 4) != 4) return false;
  value = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                               (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
  return true;
}

struct IndexEntry {
  uint16_t code;
  int16_t length;
};

}  // namespace

VxDbZylFile::VxDbZylFile(const VxString& path) : path(path) {
  load();
}

VxDbZylFile::VxDbZylFile(const VxString& path, NoLoad) : path(path) {}

VxDbZylFile::~VxDbZylFile() = default;

bool VxDbZylFile::load() {
  metricsAtAbove.clear();
  bool ok = readHeader();
  if (ok) {
    switch (fileType) {
      case kZylShapes:
        ok = readShapes();
        break;
      case kZylBigFont:
        ok = readBigFont();
        break;
      case kZylUniFont:
        ok = readUniFont();
        break;
      default:
        ok = false;
        break;
    }
  }
  bool spaceDrawn = false;
  // Runs after a failed read too, so a font that was read in part can still get its metrics from
  // the shapes stored so far, although load then returns false.
  measureMetrics(spaceDrawn);
  return ok && spaceDrawn;
}

bool VxDbZylFile::readHeader() {
  if (path.isEmpty()) return false;
  if (file.open(path) != 0) return false;
  std::array<char, kHeaderBytes> header{};
  if (file.read(header.data(), header.size()) != header.size()) return false;
  const size_t textLength = std::find(header.begin(), header.end(), '\0') - header.begin();
  headerText = VxString::fromUtf8(std::string_view(header.data(), textLength));
  return classifyHeader();
}

bool VxDbZylFile::classifyHeader() {
  const std::u16string_view text = headerText.view();
  // Only the start of the text is compared, so whatever follows the signature is ignored. The
  // three signatures differ from their twelfth character on, so at most one can match.
  if (text.starts_with(u"Quarnix-86 shapes"))
    fileType = kZylShapes;
  else if (text.starts_with(u"Quarnix-86 bigfont"))
    fileType = kZylBigFont;
  else if (text.starts_with(u"Quarnix-86 unifont"))
    fileType = kZylUniFont;
  else
    fileType = kZylUnknown;
  return fileType != kZylUnknown;
}

// Reads into a buffer of its own first, so shape stays as it was when the read or the seek fails.
// With skipRest a length of 2500 keeps 2000 bytes and moves 500 further, to the next definition;
// readBigFont does without it because it seeks for each shape.
bool VxDbZylFile::readDefinition(VxDbZylShape& shape, int length, bool skipRest) {
  const int kept = std::clamp(length, 0, kZylMaxDefinitionBytes);
  std::vector<uint8_t> buffer(static_cast<size_t>(kept), 0);
  if (file.read(buffer.data(), buffer.size()) != buffer.size()) return false;
  if (skipRest && length > kept) {
    const int64_t here = file.offset();
    if (here < 0 || !file.seek(here + (length - kept))) return false;
  }
  shape.length = static_cast<int16_t>(kept);
  shape.bytes = std::move(buffer);
  return true;
}

// The values sit right after the name's NUL, at p; with no NUL p equals the length and nothing is
// taken. At least one more byte must follow them: a name of two characters gives p = 3, so a
// shapes file needs 7 bytes or more here and a unicode font 8. A shorter definition leaves the
// fields as they were.
void VxDbZylFile::readFontInformation(const VxDbZylShape& info, bool unicode) {
  const std::vector<uint8_t>& d = info.bytes;
  const int length = static_cast<int>(d.size());
  const auto nul = std::find(d.begin(), d.end(), uint8_t{0});
  const int p = nul == d.end() ? length : static_cast<int>(nul - d.begin()) + 1;
  const int needed = unicode ? 4 : 3;
  if (p >= length - needed) return;
  above = static_cast<int8_t>(d[p]);
  below = static_cast<int8_t>(d[p + 1]);
  modes = static_cast<int8_t>(d[p + 2]);
  if (unicode && d[p + 3] <= 2) encoding = d[p + 3];
}

bool VxDbZylFile::readShapes() {
  if (!file.seek(24)) return false;
  int16_t first, last, count;
  if (!readI16(file, first) || !readI16(file, last) || !readI16(file, count)) return false;
  if (first < 0 || last < first || count < 1) return false;

  // The index, in file order; a negative length ends it, a repeated code keeps its first entry.
  std::map<uint16_t, int16_t> kept;
  for (int i = 0; i < count; ++i) {
    IndexEntry entry;
    if (!readU16(file, entry.code) || !readI16(file, entry.length)) return false;
    if (entry.length < 0) break;
    kept.emplace(entry.code, entry.length);
  }

  // Definitions back to back, in ascending code order.
  for (const auto& [code, length] : kept) {
    VxDbZylShape shape;
    shape.code = code;
    // The rest of an oversized definition has to be skipped, or the next shape would start in the
    // middle of this one. When the file ends early, the shapes stored so far are kept and are
    // enough for success.
    if (!readDefinition(shape, length, true)) break;
    if (code == 0) readFontInformation(shape, false);
    shapes.emplace(code, std::move(shape));
  }
  return !shapes.empty();
}

bool VxDbZylFile::readBigFont() {
  if (!file.seek(25)) return false;
  int16_t indexSize, count, rangeCount;
  if (!readI16(file, indexSize) || !readI16(file, count) || !readI16(file, rangeCount)) return false;
  if (count < 1 || rangeCount < 1) return false;
  for (int i = 0; i < rangeCount; ++i) {
    int16_t start, end;
    if (!readI16(file, start) || !readI16(file, end)) return false;
  }

  // The index: entries are stored at once; their definitions are read afterwards.
  for (int i = 0; i < count; ++i) {
    uint16_t code;
    int16_t length;
    int32_t offset;
    if (!readU16(file, code) || !readI16(file, length) || !readI32(file, offset)) return false;
    // A negative length is refused like one above 2000: there is nothing sound to read.
    if (length > kZylMaxDefinitionBytes || length < 0 || offset < 0) return false;
    VxDbZylShape shape;
    shape.code = code;
    shape.length = length;
    shape.offset = static_cast<uint32_t>(offset);
    shapes.emplace(code, std::move(shape));
  }

  // Each definition has its own offset, so their order in the file doesn't matter and nothing
  // needs skipping.
  for (auto& [code, shape] : shapes) {
    if (!file.seek(shape.offset) || !readDefinition(shape, shape.length, false)) {
      shape.length = 0;
      return false;
    }
    if (code == 0) readFontInformation(shape, false);
  }
  return true;
}

// There is no index here: each record holds a code, a length and the definition right behind them,
// so a record can be found only by reading all those before it.
bool VxDbZylFile::readUniFont() {
  if (!file.seek(25)) return false;
  int16_t count;
  if (!readI16(file, count)) return true;
  for (int i = 0; i < count; ++i) {
    uint16_t code;
    int16_t length;
    if (!readU16(file, code) || !readI16(file, length)) break;
    // A negative length counts by its low byte alone: -3 is stored as FD FF and gives 253.
    const int bytes = length < 0 ? (length & 255) : length;
    VxDbZylShape shape;
    shape.code = code;
    if (!readDefinition(shape, bytes, true)) break;
    if (i == 0) readFontInformation(shape, true);
    shapes.emplace(code, std::move(shape));
  }
  return true;
}

bool VxDbZylFile::findShape(uint16_t code, VxDbZylShape& out) const {
  const auto it = shapes.find(code);
  if (it == shapes.end()) return false;
  out = it->second;
  return true;
}

void VxDbZylFile::measureMetrics(bool& spaceDrawn) {
  const double height = above;
  {
    ZylGlyphGeometry space;
    spaceDrawn = space.build(height, *this, 32, false) == 0;
    if (!spaceDrawn) return;
    spaceAdvance = space.pen.x;
  }
  // Starting at 0 means that glyphs lying wholly below y = 0 don't count: tops of 6, 9 and -2 give
  // 9, and -2 alone gives 0.
  maxTop = 0.0;
  for (const auto& [code, shape] : shapes) {
    if (code == 0) continue;
    // The map is in ascending order, so no later code can be in range; 256 itself still counts.
    if (code > 256) break;
    ZylGlyphGeometry glyph;
    if (glyph.build(height, *this, code, false) == 0 && !glyph.extents.isEmpty() &&
        glyph.extents.maxPoint().y > maxTop)
      maxTop = glyph.extents.maxPoint().y;
  }
}

bool VxDbZylFile::probeHeader(uint32_t& fileType, const VxString& path) {
  VxDbZylFile probe(path, NoLoad{});
  const bool ok = probe.readHeader();
  if (ok) fileType = static_cast<uint32_t>(probe.fileType);
  probe.file.close();
  return ok;
}

bool classifyZylFontFile(uint32_t& flags, const VxString& path) {
  uint32_t kind = 0;
  if (!VxDbZylFile::probeHeader(kind, path)) return false;
  uint32_t bits = 0;
  if (kind == kZylShapes) {
    // A header can't tell text from symbols, so a shapes file is read whole, and shape 0 decides.
    VxDbZylFile font(path);
    if (font.fileType == kZylUnknown || font.shapes.empty()) return false;
    bits = font.shapes.count(0) ? kZylFlagTextFont : kZylFlagSymbolShapes;
  } else if (kind == kZylUniFont) {
    bits = kZylFlagTextFont;
  } else if (kind == kZylBigFont) {
    bits = kZylFlagBigFont;
  }
  // Reached only on success, so a failure leaves flags untouched. For a big font a word of 10
  // (bits 1 and 3) becomes 9: bit 1 is cleared, bit 3 kept and bit 0 set.
  flags = (flags & ~(kZylFlagBigFont | kZylFlagTextFont | kZylFlagSymbolShapes)) | bits;
  return true;
}
