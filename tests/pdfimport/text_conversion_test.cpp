// Text conversion: font-name parsing and family matching as tables, the text walk over the fake
// engine (filters, counting, styles, heights, contents, break) and over the project's text.pdf
// through the MuPDF engine.
#include <cmath>

#include "import_test_support.h"
#include "ky_pdf_fonts.h"
#include "pdf/fake/pdf_fake.h"
#include "pdf_import_messages.h"

namespace {

using namespace ImportTest;
namespace Fake = VxPdf::Fake;

// The part after the last hyphen counts as style only if it holds a style word.
// Myriad-Bold-Regular therefore keeps "-Bold" in its family, while Myriad-Condensed stays whole. A
// name without such a part may still lose suffixes at its end, as in TimesBoldItalic.
TEST(TextFontNames, TheStylePartNamesWeightAndSlantAndSuffixesEndOtherNames) {
  struct Case {
    const char16_t *name, *family;
    bool bold, italic;
  } cases[] = {
      {u"Helvetica-Bold", u"Helvetica", true, false},
      {u"Arial-BoldItalic", u"Arial", true, true},
      {u"Arial-BoldMT", u"Arial", true, false},  // the style part may go on after the word
      {u"Arial-ItalicMT", u"Arial", false, true},
      {u"Arial-BoldItalicMT", u"Arial", true, true},
      {u"Courier-Oblique", u"Courier", false, true},
      {u"Myriad-Bold-Regular", u"Myriad-Bold", false, false},  // the last hyphen starts the style
      {u"Frutiger-Reg", u"Frutiger", false, false},
      {u"Myriad-Condensed", u"Myriad-Condensed", false, false},  // no style word: the whole name
      {u"Bold", u"", true, false},
      {u"TimesBoldItalic", u"Times", true, true},      // suffixes in either order
      {u"Gill-Bold Sans", u"Gill Sans", true, false},  // white space may follow a suffix
      {u"", u"", false, false},
  };
  for (const Case& c : cases) {
    VxString family;
    // Both flags start as true, so a parser that leaves them unwritten fails each case that
    // expects false.
    bool bold = true, italic = true;
    parsePdfFontStyle(c.name, family, bold, italic);
    EXPECT_EQ(family, VxString(c.family)) << VxString(c.name).toUtf8();
    EXPECT_EQ(bold, c.bold) << VxString(c.name).toUtf8();
    EXPECT_EQ(italic, c.italic) << VxString(c.name).toUtf8();
  }
  // The last "-Bold" runs on into an x, so it is no suffix. The call returns false and must leave
  // the name as it was.
  VxString n = u"A-Bold-Boldx";
  EXPECT_FALSE(stripStyleSuffix(n, u"-Bold")) << "only the last occurrence is considered";
  EXPECT_EQ(n, VxString(u"A-Bold-Boldx"));
}

// A match returns the installed spelling, so "TimesNewRoman" gains its spaces. A name without a
// match comes back as it was asked for, never empty.
TEST(TextFontNames, FamiliesMatchInstalledNamesWithoutCaseOrSpaces) {
  setInstalledFontFamilies(std::vector<VxString>{u"Arial", u"Times New Roman", u"DejaVu Sans"});
  EXPECT_EQ(findInstalledFontFamily(u"TimesNewRoman"), VxString(u"Times New Roman"));
  EXPECT_EQ(findInstalledFontFamily(u"ARIAL"), VxString(u"Arial"));
  EXPECT_EQ(findInstalledFontFamily(u"Arial Narrow"), VxString(u"Arial Narrow")) << "a prefix is no match";
  EXPECT_EQ(findInstalledFontFamily(u"Helvetica"), VxString(u"Helvetica"));
  // The list is shared state outside the test, so the injected one is taken out again before other
  // tests run.
  setInstalledFontFamilies(std::nullopt);
}

// Builds an upright run whose lower left corner is (x, y), with w along the baseline and h across
// it. The corner order matters, because the tests derive direction, left edge and box height from
// these points.
Fake::FakeTextRecord textRecord(const char16_t* text, const char16_t* font, double size, double x, double y,
                                double w = 40, double h = 10) {
  Fake::FakeTextRecord t;
  t.text = text;
  t.font.name = font;
  t.font.size = size;
  // q0 lower right, q1 lower left, q2 upper right, q3 upper left
  const double q[8] = {x + w, y, x, y, x + w, y + h, x, y + h};
  std::copy(q, q + 8, t.quad);
  return t;
}

class TextWalkTest : public ImportFixture {
protected:
  void SetUp() override {
    ImportFixture::SetUp();
    // One known family makes the style names independent of the fonts on the machine.
    // TimesNewRoman finds its spaced name here, and the other fonts keep the names they came with.
    setInstalledFontFamilies(std::vector<VxString>{u"Times New Roman"});
  }
  void TearDown() override {
    setInstalledFontFamilies(std::nullopt);
    ImportFixture::TearDown();
  }
  // Runs the text walk over a one-page fake document of 400 by 300, with mode 6 and the given
  // filter. The returned converter was built on the raw document pointer held in the fixture's pdf
  // member. A second call in the same test replaces that document, so finish with the first
  // converter before calling again.
  std::unique_ptr<KyPdfToKrt> walk(const std::vector<Fake::FakeTextRecord>& texts, int filter = 8,
                                   int32_t* counted = nullptr) {
    Fake::FakeDocumentRecord doc;
    Fake::FakePageRecord page;
    page.mediaBox = page.cropBox = VxPdf::PDFRect(0, 0, 400, 300);
    page.texts = texts;
    doc.pages = {page};
    engine.addDocument(u"/fake/text.pdf", doc);
    pdf = engine.openPDFDocument(u"/fake/text.pdf", std::u16string());
    auto k =
        std::make_unique<KyPdfToKrt>(pdf.get(), KyPdfToKrt::ImportOptions{6, filter}, ImportTest::texts());
    // Done before the walk because a test below expects layer names that start with PDF_. The
    // tests that build their own converter skip this step and check no layer names.
    k->resolveLayerPrefix();
    std::unique_ptr<VxPdf::PDFPage> p;
    // Page numbers start at 1.
    pdf->getPage(p, 1);
    const int32_t n = k->ProcessTextContent(p.get());
    if (counted) *counted = n;
    return k;
  }
  // Gives null for an index past the end and for an entity of another kind. The results keep
  // ownership, so the pointer is good only while the converter lives. Callers that use it
  // unchecked first assert the number of entities.
  static VxDbMText* mtext(KyPdfToKrt& k, size_t i) {
    return i < k.results().createdEntities().size()
               ? dynamic_cast<VxDbMText*>(k.results().createdEntities()[i].get())
               : nullptr;
  }
  VxString styleName(VxDbObjectId id) const {
    VxDbObjectPointer<VxDbTextStyleTableRecord> style(id, VxDb::kForRead);
    return style ? style->getName() : VxString();
  }
  // Declared before pdf so that it is destroyed after the document it opened.
  Fake::FakePDFEngine engine;
  std::unique_ptr<VxPdf::PDFDoc> pdf;
};

TEST_F(TextWalkTest, EachRunBecomesOneMTextInAStyleNamedAfterItsFont) {
  auto runs = std::vector<Fake::FakeTextRecord>{
      textRecord(u"Hello", u"ABCDEF+Helvetica-Bold", 12, 10, 20),
      textRecord(u"Times", u"TimesNewRoman", 10, 10, 60),
      textRecord(u"Mixed", u"Arial-BoldItalic", 10, 10, 100),
      textRecord(u"Tagless", u"+Plus", 10, 10, 140),
      textRecord(u"Only", u"Bold", 10, 10, 180),
      textRecord(u"C:\\temp", u"Helvetica", 10, 10, 220),
      textRecord(u"\uFB01le \uFB02at {x}", u"Helvetica", 10, 10, 240),
      textRecord(u"searchable", u"Helvetica", 10, 10, 260),
  };
  runs[0].font.color[2] = 255;  // red
  // The colour bytes are stored blue, green, red. 10, 20, 30 therefore becomes 0x1E140A, with red
  // 30 = 0x1E on top. Pure red above maps to colour index 1, while this mixed colour has to stay a
  // true colour.
  runs[1].font.color[0] = 10, runs[1].font.color[1] = 20, runs[1].font.color[2] = 30;
  // The invisible run is the last one, so leaving it out does not shift the indices used below.
  runs[7].invisible = true;
  int32_t counted = 0;
  auto k = walk(runs, 8, &counted);
  EXPECT_EQ(counted, 7) << "the invisible run is no text of the drawing";
  ASSERT_EQ(k->results().createdEntities().size(), 7u);
  EXPECT_TRUE(KyPdfToKrtProbe::pathEntities(*k).empty()) << "texts are never clipped";
  // A style name is "PDF", the family and then the style words. The six-letter tag before a plus
  // sign is dropped, but "+Plus" has no tag and keeps its sign. The font "Bold" parses to an empty
  // family, so its full name stands in and the style word follows: "PDF Bold Bold".
  const char16_t* styles[] = {u"PDF Helvetica Bold", u"PDF Times New Roman", u"PDF Arial Bold Italic",
                              u"PDF +Plus",          u"PDF Bold Bold",       u"PDF Helvetica"};
  // Stops before the seventh text, which shares the Helvetica style and is there for its contents
  // only.
  for (size_t i = 0; i < 6; ++i) {
    VxDbMText* t = mtext(*k, i);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(styleName(t->textStyle()), VxString(styles[i])) << i;
    EXPECT_EQ(t->attachment(), VxDbMText::kMiddleLeft);
    EXPECT_EQ(t->layer(), VxString(u"PDF_") + text(kMsgLayerText));
  }
  EXPECT_EQ(mtext(*k, 0)->colorIndex(), 1);
  EXPECT_TRUE(mtext(*k, 1)->color().isByColor());
  EXPECT_EQ(mtext(*k, 1)->color().trueColor(), 0x1E140Au);
  // A backslash starts a formatting code in MText, so a literal one has to be doubled to show up
  // as text.
  EXPECT_EQ(mtext(*k, 5)->contents(), VxString(u"C:\\\\temp"));
  EXPECT_EQ(mtext(*k, 6)->contents(), VxString(u"file flat \\{x\\}"))
      << "ligatures spelled out, braces escaped";
  // Location is the middle of the left edge; the size is corrected by the fixed font factor.
  EXPECT_NEAR(mtext(*k, 0)->location().x, 10, 1e-9);
  // The left edge runs from y = 20 to y = 30, so its middle is 25.
  EXPECT_NEAR(mtext(*k, 0)->location().y, 25, 1e-9);
  EXPECT_NEAR(mtext(*k, 0)->textHeight(), 12 * 0.72, 1e-9);
  EXPECT_NEAR(mtext(*k, 0)->rotation(), 0, 1e-9);

  VxDbObjectPointer<VxDbTextStyleTableRecord> bold(mtext(*k, 0)->textStyle(), VxDb::kForRead);
  ASSERT_TRUE(bold);
  VxString typeface;
  // Each flag starts opposite to the expected value, so a call that fills in nothing cannot pass.
  bool isBold = false, isItalic = true;
  int charset = 0, pitch = -1, family = -1;
  ASSERT_EQ(bold->font(typeface, isBold, isItalic, charset, pitch, family), Vexo::eOk);
  EXPECT_EQ(typeface, VxString(u"Helvetica"));
  EXPECT_TRUE(isBold);
  EXPECT_FALSE(isItalic);
  EXPECT_EQ(charset, 1);
  EXPECT_EQ(bold->xScale(), 1.0);
  // A text size of 0 fixes no height in the style. The height is set on each MText, which lets
  // runs of different sizes share one style.
  EXPECT_EQ(bold->textSize(), 0.0);
}

// The second name differs only by its subset tag, so both runs must end up with the same style id
// and not just with equal names.
TEST_F(TextWalkTest, OneStyleServesEveryRunOfTheSameFont) {
  auto k =
      walk({textRecord(u"a", u"Helvetica", 10, 10, 20), textRecord(u"b", u"XYZABC+Helvetica", 10, 10, 40)});
  ASSERT_EQ(k->results().createdEntities().size(), 2u);
  EXPECT_EQ(mtext(*k, 0)->textStyle(), mtext(*k, 1)->textStyle());
}

// The characters <, > and | are not allowed in symbol names. The test asks only for a valid name
// that still contains "Weird", and leaves open what replaces them.
TEST_F(TextWalkTest, AFontNameTheHostRefusesInAStyleNameStillGivesItsText) {
  auto k = walk({textRecord(u"odd", u"Weird<Font>|1", 10, 10, 20)});
  ASSERT_EQ(k->results().createdEntities().size(), 1u);
  const VxString style = styleName(mtext(*k, 0)->textStyle());
  EXPECT_TRUE(vxdbIsValidSymbolName(style)) << style.toUtf8();
  EXPECT_NE(style.str().find(u"Weird"), std::u16string::npos) << style.toUtf8();
}

// The first run has size 0, so its height comes from the box: q0 (50, 20) to q2 (50, 30) is 10,
// and 10 * 0.15 * 0.72 = 1.08. The second has its baseline from q1 (300, 50) to q0 (300, 90),
// which is a quarter turn. Its left edge joins (300, 50) and (290, 50), so the middle lies at x =
// 295.
TEST_F(TextWalkTest, SizeZeroFallsBackToTheBoxAndTurnedRunsKeepTheirAngle) {
  Fake::FakeTextRecord turned = textRecord(u"Up", u"Courier", 10, 0, 0);
  // Turned a quarter: the baseline runs up from (300, 50).
  const double q[8] = {300, 90, 300, 50, 290, 90, 290, 50};
  std::copy(q, q + 8, turned.quad);
  auto k = walk({textRecord(u"Zero", u"Helvetica", 0, 10, 20, 40, 10), turned});
  ASSERT_EQ(k->results().createdEntities().size(), 2u);
  const double boxLength = std::hypot(0.0, 10.0);  // q0 to q2
  EXPECT_NEAR(mtext(*k, 0)->textHeight(), boxLength * 0.15 * 0.72, 1e-9);
  EXPECT_NEAR(mtext(*k, 1)->rotation(), M_PI / 2, 1e-9);
  EXPECT_NEAR(mtext(*k, 1)->location().x, 295, 1e-9);
}

// Counting and making are separate steps. Of the three runs, the one at (500, 500) lies off the
// page and is not counted. The one without a font name is counted but makes no entity, which gives
// 2 counted and 1 made. With filter 2 the count stays 2 and nothing is made.
TEST_F(TextWalkTest, FiltersCountOrDropRuns) {
  struct Case {
    const char* what;
    int filter;
    size_t made;
    int32_t counted;
  } cases[] = {{"texts made", 8, 1, 2}, {"PDFIMPORTFILTER 2 counts only", 2, 0, 2}};
  for (const Case& c : cases) {
    int32_t counted = -1;

    auto k =
        walk({textRecord(u"in", u"Helvetica", 10, 10, 20), textRecord(u"outside", u"Helvetica", 10, 500, 500),
              textRecord(u"nofont", u"", 10, 10, 40)},
             c.filter, &counted);
    EXPECT_EQ(k->results().createdEntities().size(), c.made)
        << c.what << ": a run without font name is dropped";
    EXPECT_EQ(counted, c.counted) << c.what << ": the run outside the crop box is not counted";
  }
}

// The converter is built by hand because the transform and the boundary have to be set before the
// walk, which the helper does not allow.
TEST_F(TextWalkTest, SubAreaWindowDecidesInsteadOfTheCropBox) {
  Fake::FakeDocumentRecord doc;
  Fake::FakePageRecord page;
  page.mediaBox = page.cropBox = VxPdf::PDFRect(0, 0, 400, 300);
  page.texts = {textRecord(u"in", u"Helvetica", 10, 10, 20), textRecord(u"out", u"Helvetica", 10, 200, 200),
                textRecord(u"past the crop box", u"Helvetica", 10, 410, 20)};
  doc.pages = {page};
  engine.addDocument(u"/fake/window.pdf", doc);
  auto document = engine.openPDFDocument(u"/fake/window.pdf", std::u16string());
  KyPdfToKrt k(document.get(), KyPdfToKrt::ImportOptions{6, 8}, texts());
  k.setDrawingTransform(VxGeMatrix3d::translation(VxGeVector3d(100, 0, 0)));
  // The corners are in drawing space. With the shift of 100 undone, the window covers x 0 to 500
  // and y 0 to 50 on the page. It takes in the run at x = 410, although the crop box ends at 400,
  // and leaves out the one at (200, 200), although the crop box holds it.
  k.setSubAreaBoundary({VxGePoint3d(100, 0, 0), VxGePoint3d(600, 50, 0)});
  std::unique_ptr<VxPdf::PDFPage> p;
  document->getPage(p, 1);
  EXPECT_EQ(k.ProcessTextContent(p.get()), 2);
  ASSERT_EQ(k.results().createdEntities().size(), 2u);
  EXPECT_NEAR(mtext(k, 0)->location().x, 110, 1e-9) << "placed in drawing space";
}

// The break has to be scheduled before the walk starts. With 2, the walk stops after the first of
// three runs, and the entity made up to then stays in the results.
TEST_F(TextWalkTest, UserBreakStopsTheWalkAndCancels) {
  vxedScheduleUserBreak(2);
  int32_t counted = 0;
  auto k = walk({textRecord(u"a", u"Helvetica", 10, 10, 20), textRecord(u"b", u"Helvetica", 10, 10, 40),
                 textRecord(u"c", u"Helvetica", 10, 10, 60)},
                8, &counted);
  EXPECT_TRUE(k->cancelled());
  EXPECT_EQ(counted, 1);
  EXPECT_EQ(k->results().createdEntities().size(), 1u);
}

TEST_F(ImportFixture, TextFixtureRunsKeepPlacementFontAndContents) {
  // Declared first so that the engine outlives the document and the page opened through it.
  EngineScope engine;
  ASSERT_TRUE(engine.ok);
  // An empty list means that no family is installed, so the style names follow the PDF's own font
  // names on any machine. This differs from nullopt, which removes the injected list.
  setInstalledFontFamilies(std::vector<VxString>{});
  auto doc = VxPdf::openPDFDocument(vxUtf8ToUtf16(fixture("text.pdf")), std::u16string());
  ASSERT_TRUE(doc);
  auto k = std::make_unique<KyPdfToKrt>(doc.get(), KyPdfToKrt::ImportOptions{6, 8}, texts());
  std::unique_ptr<VxPdf::PDFPage> page;
  doc->getPage(page, 1);
  ASSERT_TRUE(page);
  setPageMatrix(*page, *k);
  EXPECT_EQ(k->ProcessTextContent(page.get()), 5);
  ASSERT_EQ(k->results().createdEntities().size(), 5u);
  struct Expected {
    const char16_t *contents, *style;
    double x, rotation, height;
  } expected[] = {
      {u"Hello World", u"PDF Helvetica", 20, 0, 12},     {u"Bold Times", u"PDF Times Bold", 20, 0, 20},
      {u"Up", u"PDF Courier Italic", 300, M_PI / 2, 10}, {u"Thirty", u"PDF Helvetica", 100, M_PI / 6, 16},
      {u"C:\\\\temp", u"PDF Helvetica", 20, 0, 16},
  };
  for (size_t i = 0; i < 5; ++i) {
    auto* t = dynamic_cast<VxDbMText*>(k->results().createdEntities()[i].get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->contents(), VxString(expected[i].contents)) << i;
    VxDbObjectPointer<VxDbTextStyleTableRecord> style(t->textStyle(), VxDb::kForRead);
    ASSERT_TRUE(style);
    EXPECT_EQ(style->getName(), VxString(expected[i].style)) << i;
    EXPECT_NEAR(t->rotation(), expected[i].rotation, 1e-6) << i;
    // The factor applies to real documents too: size 12 gives a height of 8.64.
    EXPECT_NEAR(t->textHeight(), expected[i].height * 0.72, 1e-6) << i;
    // The location is the middle of the left edge. In an unturned run that edge is vertical and
    // shares its x with the start of the baseline. In a turned run the middle moves sideways by
    // part of the box height, so x is not compared there.
    if (expected[i].rotation == 0) {
      EXPECT_NEAR(t->location().x, expected[i].x, 0.5) << i;
    }
  }
  auto* red = dynamic_cast<VxDbMText*>(k->results().createdEntities()[1].get());
  EXPECT_EQ(red->colorIndex(), 1);
  page.reset();
  setInstalledFontFamilies(std::nullopt);
}

}  // namespace
