// Glyphs without readable Unicode (private use, as Type 3 emoji and symbol fonts map them, or
// none at all) come from the engine as the fills they draw, not as text; glyphs that read stay
// text. glyphs.pdf through the MuPDF engine, and through the import.
#include <algorithm>

#include "command_test_support.h"
#include "pdf_import_pipeline.h"

namespace {

using namespace ImportTest;

struct Fill {
  VxPdf::PDFRect box;
  int red, green, blue;
};

class GlyphOutlineTest : public ImportFixture {
protected:
  void SetUp() override {
    ImportFixture::SetUp();
    ASSERT_TRUE(engine.ok);
    doc = VxPdf::openPDFDocument(vxUtf8ToUtf16(fixture("glyphs.pdf")), std::u16string());
    ASSERT_TRUE(doc);
    doc->getPage(page, 1);
    ASSERT_TRUE(page);
  }
  void TearDown() override {
    page.reset();
    doc.reset();
    ImportFixture::TearDown();
  }

  EngineScope engine;
  std::unique_ptr<VxPdf::PDFDoc> doc;
  std::unique_ptr<VxPdf::PDFPage> page;
};

TEST_F(GlyphOutlineTest, UnreadableGlyphsAreFilledOutlinesAndReadableOnesStayText) {
  std::vector<Fill> fills;
  VxPdf::PdfElementCallbacks callbacks;
  callbacks.onPath = [&](VxPdf::PDFPath* path) {
    EXPECT_TRUE(path->isFilled());
    const auto box = path->bounds();
    EXPECT_TRUE(box.has_value());
    if (box) {
      const auto& c = path->style().fillColor;  // blue, green, red
      fills.push_back({*box, c[2], c[1], c[0]});
    }
    return true;
  };
  ASSERT_TRUE(page->processElements(callbacks, nullptr));
  std::vector<std::u16string> runs;
  ASSERT_TRUE(page->processTextContent([&](VxPdf::PDFText* t, int) {
    runs.push_back(t->text());
    return true;
  }));

  // Helvetica "A" mapped to U+E001 (red, size 40, after the "B" at 20,120); the Type 3
  // private-use square in its own blue; the Type 3 glyph with no Unicode in the text's green. Invisible text
  // draws nothing and the glyphs that read ("C") are not drawn as well.
  struct Expected {
    const char* what;
    double x0, y0, x1, y1, tolerance;
    int red, green, blue;
  } expected[] = {
      {"Helvetica A", 47.2, 120, 72.8, 148.7, 0.5, 255, 0, 0},
      {"Type 3 coloured square", 24, 40, 56, 72, 0.01, 0, 0, 255},
      {"Type 3 uncoloured triangle", 64, 40, 96, 72, 0.01, 0, 128, 0},
  };
  ASSERT_EQ(fills.size(), std::size(expected));
  for (size_t i = 0; i < fills.size(); ++i) {
    const Expected& e = expected[i];
    const Fill& f = fills[i];
    EXPECT_NEAR(f.box.getLeft(), e.x0, e.tolerance) << e.what;
    EXPECT_NEAR(f.box.getBottom(), e.y0, e.tolerance) << e.what;
    EXPECT_NEAR(f.box.getRight(), e.x1, e.tolerance) << e.what;
    EXPECT_NEAR(f.box.getTop(), e.y1, e.tolerance) << e.what;
    EXPECT_EQ(f.red, e.red) << e.what;
    EXPECT_NEAR(f.green, e.green, 1) << e.what;
    EXPECT_EQ(f.blue, e.blue) << e.what;
  }
  // The runs hold only what reads: "B" and "C" of Helvetica (split by the drawn "A"), "C" of the
  // Type 3 font; no private-use or replacement character.
  EXPECT_EQ(runs, (std::vector<std::u16string>{u"B", u"C", u"C"}));
}

class GlyphImportTest : public CommandTest::CommandFixture {};

TEST_F(GlyphImportTest, TheImportMakesFillsOfTheDrawnGlyphsAndTextOfTheRest) {
  PdfImportResult r;
  importPdfPage(r, true, VxString::fromUtf8(fixture("glyphs.pdf")), 1, PdfImportPlacement(), PdfImportScope(),
                VxRxResourceInstance(CommandTest::commandTexts()), nullptr, KyPdfToKrt::ImportOptions{6, 8});
  std::vector<VxString> contents;
  size_t fills = 0;
  for (VxDbObjectId id : r.ids) {
    VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForRead);
    ASSERT_TRUE(e);
    if (auto* t = dynamic_cast<const VxDbMText*>(e.get())) {
      contents.push_back(t->contents());
      for (char16_t c : contents.back().str()) {
        EXPECT_FALSE(c >= 0xE000 && c <= 0xF8FF) << "private use in " << contents.back().toUtf8();
        EXPECT_NE(c, u'\uFFFD') << contents.back().toUtf8();
      }
    } else if (e->isKindOf<VxDbHatch>() || e->isKindOf<VxDbSolid>()) {
      ++fills;
    }
  }
  EXPECT_EQ(contents.size(), 3u);
  EXPECT_EQ(fills, 3u) << "one fill for each drawn glyph";
}

}  // namespace
