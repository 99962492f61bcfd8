// The layer list a PDF underlay sheet offers (page layers and the two pseudo layers), the
// unique naming of its own layers, and the mostly-raster test, over the fake engine.
#include "pdf_sheet_layers.h"

#include <gtest/gtest.h>

#include "pdf/fake/pdf_fake.h"

namespace Fake = VxPdf::Fake;

namespace {

// A document that answers every question of the one it wraps, except that it has no
// visibility object.
class NoVisibilityDoc : public VxPdf::PDFDoc {
public:
  explicit NoVisibilityDoc(VxPdf::PDFDoc& doc) : m_doc(doc) {}
  std::uint32_t pageCount() const override { return m_doc.pageCount(); }
  std::unique_ptr<VxPdf::PDFPage> insertPage(int n, const VxPdf::PDFRect& box) override {
    return m_doc.insertPage(n, box);
  }
  bool removePage(int n) override { return m_doc.removePage(n); }
  void getPage(std::unique_ptr<VxPdf::PDFPage>& page, int n) override { m_doc.getPage(page, n); }
  void getPageLabel(std::optional<std::u16string>& label, int n) const override {
    m_doc.getPageLabel(label, n);
  }
  std::u16string creator() const override { return m_doc.creator(); }
  std::u16string producer() const override { return m_doc.producer(); }
  std::u16string filePath() const override { return m_doc.filePath(); }
  void getLayers(std::vector<std::unique_ptr<VxPdf::PDFLayer>>& layers) const override {
    m_doc.getLayers(layers);
  }
  // The caller's pointer is cleared, not just left alone, so an object it held from an earlier
  // call cannot pass for this document's answer.
  void getVisibility(std::unique_ptr<VxPdf::PDFLayerVisibility>& visibility) const override {
    visibility.reset();
  }

private:
  // Not owned: the wrapped document must outlive this one, because each forwarded call goes
  // straight to it.
  VxPdf::PDFDoc& m_doc;
};

class PdfSheetLayers : public ::testing::Test {
protected:
  Fake::FakePDFEngine engine;
  int docs = 0;

  std::unique_ptr<VxPdf::PDFDoc> open(Fake::FakeDocumentRecord rec) {
    // The counter gives each document of a test its own path, /fake/a.pdf, then /fake/b.pdf and so
    // on, so the table rows below never open a record registered for an earlier row.
    const std::u16string path = u"/fake/" + std::u16string(1, char16_t(u'a' + docs++)) + u".pdf";
    engine.addDocument(path, std::move(rec));
    return engine.openPDFDocument(path, std::u16string());
  }
};

// Flattens the entries to strings such as "L2 off", so that one comparison covers name, state and
// order, and a failure prints readably.
std::vector<std::string> names(std::vector<PdfSheetLayerEntry> entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.name.toUtf8() + (e.on ? " on" : " off"));
  return out;
}

TEST_F(PdfSheetLayers, PageLayersAndPseudoLayersMakeTheList) {
  // In "pseudo_name_taken" the page shows no layers, yet the document owns "Extras" and "Extras
  // 1", so the pseudo layer becomes "Extras 2": names are made unique against the document, not
  // the page. The content pseudo layer is expected only when there are extras and no page layers.
  const struct {
    const char* name;
    std::vector<std::u16string> documentLayers;
    std::vector<bool> defaults;
    // Indices into documentLayers; defaults runs parallel to documentLayers too, not to this list.
    std::vector<int> pageLayers;
    std::vector<std::u16string> extras;
    std::vector<std::string> want;
  } rows[] = {
      {"three_layers_no_extras",
       {u"L1", u"L2", u"L3"},
       {true, false, true},
       {0, 1, 2},
       {},
       {"L1 on", "L2 off", "L3 on"}},
      {"extras_without_layers", {}, {}, {}, {u"Square"}, {"Extras on", "Content on"}},
      {"extras_and_two_layers",
       {u"L1", u"L2"},
       {false, true},
       {0, 1},
       {u"Stamp"},
       {"Extras on", "L1 off", "L2 on"}},
      {"pseudo_name_taken", {u"Extras", u"Extras 1"}, {}, {}, {u"Square"}, {"Extras 2 on", "Content on"}},
      {"no_layers_no_extras", {}, {}, {}, {}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Fake::FakeDocumentRecord rec;
    rec.layerNames = row.documentLayers;
    rec.layerDefaults = row.defaults;
    rec.pages.resize(1);
    rec.pages[0].layers = row.pageLayers;
    rec.pages[0].extras = row.extras;
    auto doc = open(rec);
    ASSERT_TRUE(doc);
    std::unique_ptr<VxPdf::PDFPage> page;
    doc->getPage(page, 1);
    std::vector<std::unique_ptr<VxPdf::PDFLayer>> pageLayers;
    page->getLayers(pageLayers);

    PdfSheetLayerTable table(u"Extras", u"Content");
    // The table is given only whether there are extras and how many layers the page has. The
    // layers themselves are handed to each layerAt call, so they must be the same list that was
    // counted here.
    table.setPage(page->extrasCount() != 0, pageLayers.size());
    ASSERT_EQ(table.layerCount(), row.want.size());
    std::vector<PdfSheetLayerEntry> entries;
    for (int i = 0; i < static_cast<int>(table.layerCount()); ++i) {
      PdfSheetLayerEntry e;
      EXPECT_EQ(table.layerAt(i, *doc, pageLayers, e), Vexo::eOk) << i;
      entries.push_back(e);
    }
    EXPECT_EQ(names(entries), row.want);
    // One index below the range and one just past it are both refused. For the row with an empty
    // list the second of them is index 0.
    PdfSheetLayerEntry e;
    EXPECT_EQ(table.layerAt(-1, *doc, pageLayers, e), Vexo::eIndexOutOfRange);
    EXPECT_EQ(table.layerAt(static_cast<int>(table.layerCount()), *doc, pageLayers, e),
              Vexo::eIndexOutOfRange);
  }
}

TEST_F(PdfSheetLayers, APageLayerWithoutVisibilityObjectIsNotAnswered) {
  Fake::FakeDocumentRecord rec;
  rec.layerNames = {u"L1"};
  rec.pages.resize(1);
  rec.pages[0].layers = {0};
  rec.pages[0].extras = {u"Square"};
  auto doc = open(rec);
  ASSERT_TRUE(doc);
  // The page and its layers still come from the real document; only the table's questions to the
  // document go through the wrapper.
  NoVisibilityDoc bare(*doc);
  std::unique_ptr<VxPdf::PDFPage> page;
  doc->getPage(page, 1);
  std::vector<std::unique_ptr<VxPdf::PDFLayer>> pageLayers;
  page->getLayers(pageLayers);
  PdfSheetLayerTable table(u"Extras", u"Content");
  table.setPage(true, pageLayers.size());
  PdfSheetLayerEntry e;
  EXPECT_EQ(table.layerAt(0, bare, pageLayers, e), Vexo::eOk);  // the pseudo layer needs none
  // Index 0 is the extras pseudo layer, so index 1 is the page's L1, whose state has to come from
  // the missing visibility object.
  EXPECT_EQ(table.layerAt(1, bare, pageLayers, e), Vexo::eSheetNotOpened);
}

TEST_F(PdfSheetLayers, UniqueNamesSkipEveryDocumentLayerName) {
  // "taken_twice" lists the numbered name before the plain one, so the result must not depend on
  // the order of the document's layers: both the plain name and suffix 1 are taken, which leaves
  // suffix 2.
  const struct {
    const char* name;
    std::vector<std::u16string> layers;
    std::u16string in, want;
  } rows[] = {
      {"free", {u"A"}, u"__DrawLayer", u"__DrawLayer"},
      {"taken", {u"__DrawLayer"}, u"__DrawLayer", u"__DrawLayer 1"},
      {"taken_twice", {u"__DrawLayer 1", u"__DrawLayer"}, u"__DrawLayer", u"__DrawLayer 2"},
      {"no_layers", {}, u"X", u"X"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Fake::FakeDocumentRecord rec;
    rec.layerNames = row.layers;
    rec.pages.resize(1);
    auto doc = open(rec);
    ASSERT_TRUE(doc);
    // The name is passed in and changed in place; a free name must come back as it was.
    VxString name = row.in;
    makeUniqueLayerName(*doc, name);
    EXPECT_EQ(name.str(), row.want);
  }
}

TEST_F(PdfSheetLayers, MostlyRasterFromTheImageBoxesAgainstTheCropBox) {
  // Each box starts at the origin, so two images in a row lie on top of each other.
  auto image = [](double w, double h, bool excluded = false) {
    Fake::FakeImageRecord i;
    i.bounds = VxPdf::PDFRect(0, 0, w, h);
    i.excluded = excluded;
    return i;
  };
  Fake::FakeImageRecord unbounded;
  // The limit is inclusive: 60 x 100 of a 100 x 100 crop box is 0.6 and counts as mostly raster,
  // 59.99 x 100 is 0.5999 and does not. The two images of 30 x 100 cover the same spot and still
  // reach 0.6, so areas are added up, not merged. A crop box without area must give false instead
  // of a ratio.
  const struct {
    const char* name;
    VxPdf::PDFRect crop;
    std::vector<Fake::FakeImageRecord> images;
    bool want;
  } rows[] = {
      {"exactly_six_tenths", {0, 0, 100, 100}, {image(60, 100)}, true},
      {"just_below", {0, 0, 100, 100}, {image(59.99, 100)}, false},
      {"two_images_sum", {0, 0, 100, 100}, {image(30, 100), image(30, 100)}, true},
      {"excluded_not_counted", {0, 0, 100, 100}, {image(100, 100, true)}, false},
      {"no_bounds_not_counted", {0, 0, 100, 100}, {unbounded}, false},
      {"no_images", {0, 0, 100, 100}, {}, false},
      {"empty_crop_box", {0, 0, 0, 100}, {image(10, 10)}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Fake::FakeDocumentRecord rec;
    rec.pages.resize(1);
    rec.pages[0].cropBox = row.crop;
    rec.pages[0].images = row.images;
    auto doc = open(rec);
    ASSERT_TRUE(doc);
    std::unique_ptr<VxPdf::PDFPage> page;
    doc->getPage(page, 1);
    EXPECT_EQ(isMostlyRasterPage(*page), row.want);
  }
}

}  // namespace
