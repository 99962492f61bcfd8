// Tests of the font cache drawings and glyph templates: the drawing's blocks, names and
// comments, glyphs that draw nothing, the user break, templates equal to signatures of the same
// glyph drawn straight from the font, and the run's cache by exact path.
#include "zyl_font_cache.h"

#include <filesystem>

#include "dxf/vxdxf_file.h"
#include "zyl_glyph_geometry.h"
#include "zyl_recognition_test_support.h"

namespace {

namespace fs = std::filesystem;

class FontCacheTest : public RecogFixture {
protected:
  void TearDown() override {
    clearGlyphTemplateCache();
    RecogFixture::TearDown();
  }
  std::string makeDrawing(const std::string& font, const std::string& name) {
    const std::string path = tmp.file(name);
    uint32_t status = 0;
    EXPECT_TRUE(makeFontCacheDrawing(status, u16(zylFixture(font)), u16(path)));
    EXPECT_EQ(status, 0u);
    return path;
  }
  ZylTempFolder tmp;
};

TEST_F(FontCacheTest, BlockNames) {
  EXPECT_EQ(blockNameForCode(65).toUtf8(), "0041");
  EXPECT_EQ(blockNameForCode(0x4E00).toUtf8(), "4e00");
  EXPECT_EQ(blockNameForCode(0xFFFF).toUtf8(), "ffff");
}

TEST_F(FontCacheTest, OneBlockPerDrawnGlyph) {
  const std::string path = makeDrawing("simplex.zyl", "pdfFontCache-simplex.krt");
  VxDbZylFile font(u16(zylFixture("simplex.zyl")));
  VxDbDatabase drawing(false, true);
  ASSERT_EQ(vxdxfReadFile(&drawing, u16(path)), Vexo::eOk);
  VxDbObjectPointer<VxDbBlockTable> table(drawing.blockTableId(), VxDb::kForRead);
  ASSERT_TRUE(table);
  size_t drawn = 0;
  for (const auto& [code, shape] : font.shapes) {
    ZylGlyphGeometry g;
    const bool draws = code != 0 && g.build(1.0, font, code, false) == 0 && !g.entities.empty();
    drawn += draws;
    VxDbObjectId id;
    const bool hasBlock = table->getAt(blockNameForCode(code), id) == Vexo::eOk;
    ASSERT_EQ(hasBlock, draws) << code;
    if (!draws) continue;
    VxDbObjectPointer<VxDbBlockTableRecord> block(id, VxDb::kForRead);
    // The drawing file keeps printable comments as they are (control characters are made safe
    // for its framing; the templates find their blocks by name).
    if (code > 32 && code != 127) {
      EXPECT_EQ(block->comments().str(), std::u16string(1, static_cast<char16_t>(code)));
    }
    EXPECT_EQ(block->entityIds().size(), g.entities.size()) << code;
  }
  EXPECT_GT(drawn, 90u);
  VxDbObjectId space;
  EXPECT_NE(table->getAt(blockNameForCode(32), space), Vexo::eOk);  // the space draws nothing
}

TEST_F(FontCacheTest, FailuresWriteNoFile) {
  uint32_t status = 0;
  EXPECT_FALSE(makeFontCacheDrawing(status, u16(tmp.file("missing.zyl")), u16(tmp.file("a.krt"))));
  EXPECT_EQ(status, 0u);  // no shapes: the status is left alone
  vxedScheduleUserBreak(5);
  EXPECT_FALSE(makeFontCacheDrawing(status, u16(zylFixture("simplex.zyl")), u16(tmp.file("b.krt"))));
  EXPECT_EQ(status, 103u);
  EXPECT_FALSE(fs::exists(tmp.file("b.krt")));
  EXPECT_FALSE(
      makeFontCacheDrawing(status, u16(zylFixture("simplex.zyl")), u16(tmp.file("no/such/folder/c.krt"))));
  EXPECT_EQ(status, 146u);
}

TEST_F(FontCacheTest, TemplatesMatchTheGlyphDrawnStraightFromTheFont) {
  const std::string path = makeDrawing("simplex.zyl", "pdfFontCache-simplex.krt");
  ZylTextRecognizer r;
  setFont(r, VxString(u"simplex"), VxString(), u16(path));
  std::vector<uint16_t> codes;
  const size_t count = collectFontCharacterCodes(*r.fontCacheRecord, codes, vxdbHostApplicationServices());
  // The fixture folder is not on the search path: the font is not found.
  EXPECT_EQ(count, 0u);
  codes = {32, 'A', 'g', 'o'};
  const GlyphSet* set = useGlyphTemplates(r, codes);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->count(32), 0u);
  VxDbZylFile font(u16(zylFixture("simplex.zyl")));
  for (uint16_t code : {uint16_t('A'), uint16_t('g'), uint16_t('o')}) {
    ASSERT_EQ(set->count(code), 1u) << code;
    ZylGlyphGeometry g;
    ASSERT_EQ(g.build(1.0, font, code, false), 0);
    std::vector<VxDbObjectId> ids;
    for (auto& e : g.entities) ids.push_back(append(std::move(e)));
    VxPdfCluster straight = clusterOf(ids);
    const GlyphSignature& t = set->at(code);
    EXPECT_EQ(t.kind, straight.signature->kind) << code;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(t.bits[i], straight.signature->bits[i]) << code;
  }
  // The same drawing is reused; a path differing in case is another entry.
  EXPECT_EQ(useGlyphTemplates(r, codes), set);
  ZylTextRecognizer upper;
  setFont(upper, VxString(u"Bold"), VxString(), u16(tmp.file("PDFFONTCACHE-SIMPLEX.KRT")));
  EXPECT_FALSE(upper.boldFont);
  EXPECT_NE(useGlyphTemplates(upper, codes), set);
  EXPECT_TRUE(useGlyphTemplates(upper, codes)->empty());  // unreadable drawing: no templates
  EXPECT_EQ(glyphTemplateCache().size(), 2u);
  setFont(upper, VxString(u"bold"), VxString(), VxString());
  EXPECT_TRUE(upper.boldFont);
  clearGlyphTemplateCache();
  EXPECT_TRUE(glyphTemplateCache().empty());
}

TEST_F(FontCacheTest, CodesOfAFontFoundOnTheSearchPath) {
  VxDbHostApplicationServices* services = vxdbHostApplicationServices();
  const std::vector<VxString> saved = services->supportFolders();
  services->setSupportFolders({u16(zylFixture(""))});
  ZylFontCacheRecord record;
  record.fontName = VxString(u"simplex");
  std::vector<uint16_t> codes;
  const size_t count = collectFontCharacterCodes(record, codes, services);
  services->setSupportFolders(saved);
  VxDbZylFile font(u16(zylFixture("simplex.zyl")));
  EXPECT_EQ(count, font.shapes.size());
  ASSERT_EQ(codes.size(), count);
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
}

}  // namespace
