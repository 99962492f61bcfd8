// ZYL font files: the host's compiled shape and font files (shapes file, big font, unicode
// font). VxDbZylFile reads one into memory (index, definitions, font information) and measures
// the two metrics the text recognition uses; classifyZylFontFile tells what kind a path names.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "common/vx_string.h"
#include "ge/vxge_extents.h"
#include "zyl_font_input.h"

// Kinds of ZYL file, as stored in VxDbZylFile::fileType.
enum ZylFileType : int32_t {
  kZylUnknown = 0,
  kZylShapes = 1,
  kZylBigFont = 2,
  kZylUniFont = 4,
};

// Bits that classifyZylFontFile writes into its caller's word.
enum ZylFontFileFlags : uint32_t {
  kZylFlagBigFont = 1u << 0,      // the file is a big font
  kZylFlagTextFont = 1u << 1,     // a shapes file with the font-information shape 0, or a unicode font
  kZylFlagSymbolShapes = 1u << 2  // a shapes file without the font-information shape
};

// The largest definition the reader keeps and the interpreter runs, in bytes.
constexpr int kZylMaxDefinitionBytes = 2000;

// One shape: its code, byte count, offset in a big-font file (0 for the other kinds) and its
// definition (the shape's name, a NUL, then the byte codes run by ZylGlyphGeometry).
class VxDbZylShape {
public:
  virtual ~VxDbZylShape() = default;

  uint16_t code = 0;
  int16_t length = 0;  // byte count of the definition as kept (never above 2000)
  uint32_t offset = 0;
  std::vector<uint8_t> bytes;
};

// What the text recognition measures of a glyph drawn at the font's above value: the draw's
// status (0 drawn), its 2D extents and the final pen position.
struct ZylGlyphMetrics {
  int status = 3;
  VxDbExtents2d extents;
  VxGePoint2d pen;
};

// One font file read into memory. The constructor loads the file; callers test `shapes` for
// emptiness. Every count and size read from the file is bounded: no definition is kept past
// 2000 bytes, and no input makes the reader read past what it holds.
class VxDbZylFile {
public:
  // Stores the path and loads the file (the result is not kept).
  explicit VxDbZylFile(const VxString& path);
  // A cleared object for the path, not loaded: for probing the header, or for building a font
  // in memory.
  struct NoLoad {};
  VxDbZylFile(const VxString& path, NoLoad);
  virtual ~VxDbZylFile();
  VxDbZylFile(const VxDbZylFile&) = delete;
  VxDbZylFile& operator=(const VxDbZylFile&) = delete;

  // Reads the header, the index and definitions of the file's kind, then measures the
  // metrics. True when the header and the reader succeeded and code 32 could be drawn.
  bool load();
  // False for an empty path, a file that cannot be opened or holds fewer than 23 bytes;
  // otherwise sets headerText and returns classifyHeader().
  bool readHeader();
  // Sets fileType from headerText; true for a known kind.
  bool classifyHeader();
  // Readers of the three kinds (from the open file, after readHeader).
  bool readShapes();
  bool readBigFont();
  bool readUniFont();
  // Copies the shape of that code; false when the code is absent.
  bool findShape(uint16_t code, VxDbZylShape& out) const;
  // Reads only the header of the path and writes its kind; false when it cannot be read.
  static bool probeHeader(uint32_t& fileType, const VxString& path);

  VxString path;
  VxString headerText;
  int32_t fileType = kZylUnknown;
  int32_t encoding = 0;
  int16_t above = 0;
  int16_t below = 0;
  int16_t modes = 0;
  std::map<uint16_t, VxDbZylShape> shapes;
  ZylFontInput file;
  double spaceAdvance = 0.0;
  double maxTop = 0.0;
  // Glyph metrics measured so far (see glyphMetricsAtAbove), with the shape count they were
  // measured for; emptied when the font is loaded again.
  mutable std::map<uint16_t, ZylGlyphMetrics> metricsAtAbove;
  mutable size_t metricsShapeCount = 0;

private:
  // Reads one definition of `length` bytes at the current position into `shape`; keeps at most
  // 2000 bytes and, when `skipRest`, moves past the rest. False when it comes back short.
  bool readDefinition(VxDbZylShape& shape, int length, bool skipRest);
  // Takes above, below, modes (and for unicode fonts the encoding) from a font-information
  // definition.
  void readFontInformation(const VxDbZylShape& info, bool unicode);
  void measureMetrics(bool& spaceDrawn);
};

// Classifies the ZYL file at path into bits 0 to 2 of flags (other bits kept). False when the
// header cannot be read, or for a shapes file that cannot be loaded or holds no shape.
bool classifyZylFontFile(uint32_t& flags, const VxString& path);
