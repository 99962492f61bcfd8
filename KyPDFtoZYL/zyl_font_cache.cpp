// Font cache drawings (one block per glyph, written with the glyph interpreter and saved as a
// drawing file) and the glyph templates built from them, cached per drawing for one run.
#include "zyl_font_cache.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "db/vxdb_database.h"
#include "db/vxdb_tables.h"
#include "dxf/vxdxf_file.h"
#include "ed/vxed_output.h"
#include "pal/pal_files.h"
#include "zyl_font_resolver.h"
#include "zyl_glyph_geometry.h"
#include "zyl_signature.h"

namespace {

// Adds the glyph's block with its entities; a glyph whose block cannot be made is left out,
// an entity the block refuses is deleted.
void addGlyphBlock(VxDbDatabase& db, uint16_t code, std::vector<std::unique_ptr<VxDbEntity>>& entities) {
  VxDbBlockTable* table = nullptr;
  if (db.getBlockTable(table, VxDb::kForWrite) != Vexo::eOk) return;
  auto record = std::make_unique<VxDbBlockTableRecord>();
  // Plain pointer kept because ownership moves on to base and then to the table, while the
  // entities are added through it afterwards.
  VxDbBlockTableRecord* block = record.get();
  // A refused value keeps the default.
  static_cast<void>(block->setComments(VxString(std::u16string(1, static_cast<char16_t>(code)))));
  bool added = false;
  if (block->setName(blockNameForCode(code)) == Vexo::eOk) {
    std::unique_ptr<VxDbSymbolTableRecord> base = std::move(record);
    VxDbObjectId id;
    added = table->add(id, base) == Vexo::eOk;
  }
  static_cast<void>(table->close());  // close() cannot fail
  // After a refused add the record may already be gone with base, so block must not be used.
  if (!added) return;
  // The table leaves the new record open for write.
  for (std::unique_ptr<VxDbEntity>& e : entities) {
    VxDbObjectId entityId;
    VxDbEntity* entity = e.get();
    // close() cannot fail.
    if (block->appendVxDbEntity(entityId, e) == Vexo::eOk) static_cast<void>(entity->close());
  }
  static_cast<void>(block->close());  // close() cannot fail
}

}  // namespace

VxString blockNameForCode(uint16_t code) {
  // Four lowercase hex digits with leading zeros: 65 gives 0041, 233 gives 00e9. GlyphTemplate
  // looks blocks up by the same name, so with a new format the drawings already on disk would
  // yield no templates.
  return VxString::format(u"%04x", static_cast<unsigned>(code));
}

// Draws the shapes other than code 0 at height 1.0 and writes the drawing only at the end, so a
// user break leaves no file. status is set only for a break, or a drawing that could not be made
// or saved; a font without shapes returns false and leaves it alone.
bool makeFontCacheDrawing(uint32_t& status, const VxString& fontPath, const VxString& cachePath) {
  VxDbZylFile font(fontPath, VxDbZylFile::NoLoad{});
  font.load();
  if (font.shapes.empty()) return false;
  auto db = std::make_unique<VxDbDatabase>(true, true);
  if (!db) {
    status = kFontCacheNoDatabase;
    return false;
  }
  for (const auto& [code, shape] : font.shapes) {
    if (vxedUsrBrk() == 1) {
      status = kFontCacheUserBreak;
      return false;
    }
    if (code == 0) continue;
    ZylGlyphGeometry glyph;
    if (glyph.build(1.0, font, code, false) != 0 || glyph.entities.empty()) continue;
    addGlyphBlock(*db, code, glyph.entities);
  }
  if (vxdxfWriteFile(db.get(), cachePath) != Vexo::eOk) {
    status = kFontCacheNotSaved;
    return false;
  }
  return true;
}

// Replaces the recognizer's record, and with it the drawing it owned, even when the new drawing
// can't be read. Without a cache path no drawing is made, the result is true and
// loadGlyphTemplates later adds nothing.
bool setFont(ZylTextRecognizer& r, const VxString& fontName, const VxString& bigFontName,
             const VxString& cachePath) {
  auto record = std::make_unique<ZylFontCacheRecord>();
  record->fontName = fontName;
  record->bigFontName = bigFontName;
  if (!cachePath.isEmpty()) {
    record->cacheDrawingPath = cachePath;
    record->cacheDrawing = std::make_unique<VxDbDatabase>(false, true);
  }
  const bool read = cachePath.isEmpty() || vxdxfReadFile(record->cacheDrawing.get(), cachePath) == Vexo::eOk;
  r.fontCacheRecord = std::move(record);
  r.boldFont = fontName == VxString(u"bold");
  return read;
}

size_t collectFontFileCharacterCodes(const VxString& path, std::vector<uint16_t>& codes) {
  VxDbZylFile font(path, VxDbZylFile::NoLoad{});
  font.load();
  for (const auto& entry : font.shapes) codes.push_back(entry.first);
  return font.shapes.size();
}

namespace PAL = Brenmoor::Quarnix::PAL;

namespace {

// FNV-1a over the file's bytes, at most kMaxDigested of them (more than any font holds); false
// when the file cannot be read as a regular file.
constexpr std::uintmax_t kMaxDigested = 64u << 20;
bool digestFile(const VxString& path, std::string& hex) {
  if (!PAL::FileSystem::isRegularFile(path)) return false;
  std::ifstream in(path.toUtf8(), std::ios::binary);
  if (!in) return false;
  uint64_t h = 1469598103934665603ull;
  char buffer[1 << 14];
  std::uintmax_t total = 0;
  // The last block is usually short and ends the loop, yet gcount still reports its bytes, so they
  // are digested too. The limit is tested between blocks and is exactly 4096 of them, so it is
  // never exceeded.
  while (in && total < kMaxDigested) {
    in.read(buffer, sizeof buffer);
    const std::streamsize got = in.gcount();
    for (std::streamsize k = 0; k < got; ++k) {
      h ^= static_cast<unsigned char>(buffer[k]);
      h *= 1099511628211ull;
    }
    total += static_cast<std::uintmax_t>(got);
  }
  char text[17];
  // Padded to 16 digits, the width that contentKeyedCacheDrawings expects.
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  hex = text;
  return true;
}

}  // namespace

// Puts a digest of the font's content into the name, so a changed font file gets a new drawing and
// the old one is no longer picked. A cache path txt.krt with the digest 00ab12cd34ef5678 becomes
// txt-00ab12cd34ef5678.krt in the same folder.
bool contentKeyedCachePath(const ZylFontCandidate& candidate, VxString& path) {
  path.empty();
  const VxString& source = candidate.bigFontPath.isEmpty() ? candidate.fontPath : candidate.bigFontPath;
  std::string digest;
  if (source.isEmpty() || candidate.cacheDrawingPath.isEmpty() || !digestFile(source, digest)) return false;
  const VxString& cache = candidate.cacheDrawingPath;
  path = PAL::Path::join(PAL::Path::parentFolder(cache),
                         PAL::Path::stem(cache) + VxString::fromUtf8("-" + digest + ".krt"));
  return true;
}

std::vector<VxString> contentKeyedCacheDrawings(const VxString& cachePath) {
  std::vector<VxString> found;
  if (cachePath.isEmpty()) return found;
  const std::string prefix = PAL::Path::stem(cachePath).toUtf8() + "-";
  for (const VxString& entry : PAL::FileSystem::folderEntries(PAL::Path::parentFolder(cachePath))) {
    const std::string name = PAL::Path::fileName(entry).toUtf8();
    // The exact length keeps out drawings of fonts whose name merely starts the same: for txt the
    // name must have 4 + 16 + 4 = 24 characters. It also keeps out unfinished .part files and lets
    // the cuts here and below stay inside the name.
    if (name.size() != prefix.size() + 16 + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - 4, 4, ".krt") != 0)
      continue;
    if (name.substr(prefix.size(), 16).find_first_not_of("0123456789abcdef") != std::string::npos) continue;
    found.push_back(entry);
  }
  return found;
}

// A drawing keyed to any content counts, so true doesn't mean that one fits the font file as it is
// now; ensureFontCacheDrawing settles that.
bool hasFontCacheDrawing(const VxString& cachePath) {
  if (cachePath.isEmpty()) return false;
  std::error_code ec;
  return PAL::FileSystem::exists(cachePath, ec) || !contentKeyedCacheDrawings(cachePath).empty();
}

bool ensureFontCacheDrawing(const ZylFontCandidate& candidate, VxString& path, uint32_t& status) {
  path.empty();
  VxString keyed;
  if (!contentKeyedCachePath(candidate, keyed)) return false;
  // The same choice as in contentKeyedCachePath; if the two differed, the drawing would be made
  // from another file than the one digested.
  const VxString& source = candidate.bigFontPath.isEmpty() ? candidate.fontPath : candidate.bigFontPath;
  // The digest in the name already ties the drawing to the font's content, so being there is
  // enough and no file times are compared.
  if (PAL::FileSystem::isRegularFile(keyed)) {
    path = keyed;
    return true;
  }
  // A folder that cannot be made shows itself as the drawing that cannot be written below.
  (void)PAL::FileSystem::createFolders(PAL::Path::parentFolder(keyed));
  // Made under a name of this process's own and renamed into place, so that two runs making
  // the same drawing never read a half-written one.
  const VxString partial = keyed + VxString::fromUtf8("." + std::to_string(::getpid()) + ".part");
  if (!makeFontCacheDrawing(status, source, partial)) {
    (void)PAL::FileSystem::removeFile(partial);  // what is left of it, if anything
    return false;
  }
  if (!PAL::FileSystem::renameFile(partial, keyed)) {
    (void)PAL::FileSystem::removeFile(partial);  // another run's drawing may stand in its place
    // A failed rename still counts as success when the drawing is there: its name carries the same
    // digest, so it stands for the same content.
    if (!PAL::FileSystem::isRegularFile(keyed)) return false;
  }
  path = keyed;
  return true;
}

size_t collectFontCharacterCodes(const ZylFontCacheRecord& record, std::vector<uint16_t>& codes,
                                 VxDbHostApplicationServices* services) {
  VxString path;
  if (findFontFile(path, record.fontName, services) != VXED_NORMAL) return 0;
  VxDbZylFile font(path, VxDbZylFile::NoLoad{});
  font.load();
  for (const auto& entry : font.shapes) codes.push_back(entry.first);
  return font.shapes.size();
}

// All the work is done here and the outcome goes into set; an early return leaves set without a
// new template for this code.
GlyphTemplate::GlyphTemplate(VxDbDatabase* drawing, int32_t code, GlyphSet& set) {
  if (!drawing) return;
  const uint16_t glyphCode = static_cast<uint16_t>(code);
  VxDbObjectId blockId;
  VxDbBlockTable* table = nullptr;
  if (drawing->getBlockTable(table, VxDb::kForRead) != Vexo::eOk) return;
  const Vexo::ErrorStatus found = table->getAt(blockNameForCode(glyphCode), blockId, false);
  static_cast<void>(table->close());  // close() cannot fail
  if (found != Vexo::eOk || blockId.isNull()) return;
  {
    VxDbObjectPointer<VxDbBlockTableRecord> block(blockId, VxDb::kForRead);
    if (!block) return;
    for (const VxDbObjectId& id : block->entityIds()) {
      entityIds.push_back(id);
      VxDbObjectPointer<VxDbEntity> entity(id, VxDb::kForRead);
      if (entity) addEntityExtents(entity.get(), extents, true);
    }
  }
  if (extents.isEmpty()) return;
  ScanLines horizontal, vertical;
  // The grid is laid over the glyph's own extents, so where it was drawn in the block doesn't
  // matter; blank glyphs have been left out above.
  if (makeScanLineGrid(16, extents.minPoint().x, extents.minPoint().y, extents.maxPoint().x,
                       extents.maxPoint().y, horizontal, vertical) != Vexo::eOk)
    return;
  GlyphSignature signature;
  rasterizeOnScanLines(entityIds, horizontal, vertical, signature, true);
  set[glyphCode] = signature;
}

void loadGlyphTemplates(const ZylTextRecognizer& r, const std::vector<uint16_t>& codes, GlyphSet& set) {
  VxDbDatabase* drawing = r.fontCacheRecord ? r.fontCacheRecord->cacheDrawing.get() : nullptr;
  for (uint16_t code : codes) GlyphTemplate(drawing, code, set);
}

std::map<VxString, std::unique_ptr<GlyphSet>>& glyphTemplateCache() {
  static std::map<VxString, std::unique_ptr<GlyphSet>> cache;
  return cache;
}

// Every glyphSet pointer handed out by useGlyphTemplates is invalid afterwards, so recognizers
// must call it again before they use one.
void clearGlyphTemplateCache() {
  auto& cache = glyphTemplateCache();
  for (auto& entry : cache) entry.second.reset();
  cache.clear();
}

// The cache owns the set and the recognizer only borrows it. codes count only when a drawing's set
// is first loaded: after a first call with 65, a call with 65 and 66 for the same path returns the
// set that was loaded for 65.
const GlyphSet* useGlyphTemplates(ZylTextRecognizer& r, const std::vector<uint16_t>& codes) {
  const VxString path = r.fontCacheRecord ? r.fontCacheRecord->cacheDrawingPath : VxString();
  auto& cache = glyphTemplateCache();
  auto it = cache.find(path);
  if (it == cache.end()) {
    auto set = std::make_unique<GlyphSet>();
    loadGlyphTemplates(r, codes, *set);
    it = cache.emplace(path, std::move(set)).first;
  }
  r.glyphSet = it->second.get();
  return r.glyphSet;
}
