// The scripted fake engine: records in, the engine interface out, calls logged.
#include "pdf/fake/pdf_fake.h"

#include <gtest/gtest.h>

using VxPdf::Fake::FakeDocumentRecord;
using VxPdf::Fake::FakePDFEngine;

namespace {

// Feeds in-memory document records to a scripted engine and checks that the engine interface hands
// them back and logs the calls made on it. twoPages builds the shared record: a turned first page
// with clips, paths, text, an extra and two layers, and an empty second page. Each test registers
// it under a path in its own engine, since a path that was not added does not open. The documents
// are then opened through the engine itself or, once it is set as the current one, through the
// free functions.
FakeDocumentRecord twoPages() {
  FakeDocumentRecord doc;
  doc.pages.resize(2);
  doc.pages[0].rotation = 1;
  doc.pages[0].cropBox = VxPdf::PDFRect(0, 0, 200, 100);
  VxPdf::Fake::FakePathRecord clip;
  clip.operators = {3};
  clip.coordinates = {0, 0, 10, 10};
  doc.pages[0].clipPaths.push_back(clip);
  VxPdf::Fake::FakePathRecord line;
  line.operators = {0, 1};
  line.coordinates = {0, 0, 5, 5};
  line.layer = u"A";
  line.clips = {0};
  doc.pages[0].paths = {line, line};
  doc.pages[0].texts.resize(1);
  doc.pages[0].texts[0].text = u"Hi";
  doc.pages[0].extras = {u"Square"};
  doc.labels[2] = u"ii";
  doc.layerNames = {u"A", u"B"};
  doc.layerDefaults = {true, false};
  doc.pages[0].layers = {0, 1};
  return doc;
}

}  // namespace

TEST(PdfFake, ServesRecordsThroughTheInterface) {
  FakePDFEngine engine;
  engine.addDocument(u"/a.pdf", twoPages());
  VxPdf::PDFEngine& e = engine;
  EXPECT_FALSE(e.openPDFDocument(u"/missing.pdf", u""));
  auto doc = e.openPDFDocument(u"/a.pdf", u"");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->pageCount(), 2u);
  std::optional<std::u16string> label;
  doc->getPageLabel(label, 2);
  EXPECT_EQ(label, u"ii");
  std::unique_ptr<VxPdf::PDFPage> page;
  doc->getPage(page, 1);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->rotation(), 1);
  // The pair is height first, then width: the crop box is 200 wide and 100 high, and the quarter
  // turn makes the page 200 high and 100 wide.
  EXPECT_EQ(page->size(), std::make_pair(200.0, 100.0));
  std::vector<const VxPdf::PDFPath*> clips;
  int paths = 0;
  EXPECT_TRUE(page->processElements({[&](VxPdf::PDFPath* p) {
                                       if (clips.empty())
                                         clips = p->clipPaths();
                                       else
                                         EXPECT_EQ(p->clipPaths(), clips);  // one object per clip
                                       return ++paths, true;
                                     },
                                     {}},
                                    nullptr));
  EXPECT_EQ(paths, 2);
  std::vector<std::uint32_t> px(4, 0);
  EXPECT_EQ(page->render(px.data(), 2, 2, VxPdf::PDFMatrix::scale(2, 2), false, false, true, nullptr, {}, {}),
            VxPdf::kRenderOk);
  // Index 3 is the last pixel of the 2 by 2 buffer, which started as zeros, so the fake has filled
  // it to the end.
  EXPECT_EQ(px[3], 0xFF808080u);
  std::unique_ptr<VxPdf::PDFLayerVisibility> vis;
  doc->getVisibility(vis);
  std::vector<std::unique_ptr<VxPdf::PDFLayer>> layers;
  page->getLayers(layers);
  ASSERT_EQ(layers.size(), 2u);
  // Layer B is off because layerDefaults holds false at index 1.
  EXPECT_FALSE(vis->isVisible(*layers[1]));
  auto temp = doc->insertPage(3, VxPdf::PDFRect(0, 0, 10, 10));
  ASSERT_TRUE(temp);
  EXPECT_TRUE(temp->addExtra(*page->getExtra(0)));
  EXPECT_EQ(temp->extrasCount(), 1);
  EXPECT_TRUE(doc->removePage(3));
  const auto log = engine.log();
  // The failed opening of the missing path is logged as well: one miss and one success make 2.
  EXPECT_EQ(log.opens, 2);
  EXPECT_EQ(log.renders, 1);
  EXPECT_TRUE(log.lastLeaveOutExtras);
  EXPECT_EQ(log.lastRenderMatrix, VxPdf::PDFMatrix::scale(2, 2));
  EXPECT_EQ(log.insertedPages, 1);
  EXPECT_EQ(log.removedPages, 1);
}

TEST(PdfFake, Passwords) {
  FakePDFEngine engine;
  FakeDocumentRecord doc = twoPages();
  doc.userPassword = u"user";
  doc.ownerPassword = u"owner";
  engine.addDocument(u"/p.pdf", doc);
  struct Case {
    const char16_t* password;
    bool opens;
    bool full;
  } cases[] = {{u"", false, false}, {u"bad", false, false}, {u"user", true, false}, {u"owner", true, true}};
  for (const Case& c : cases) {
    bool full = false;
    // The handler is used only inside the callback, so the permissions are copied out to full
    // there. They must be asked for after tryPassword, whose result they reflect.
    auto opened = engine.openPDFDocument(u"/p.pdf", [&](VxPdf::PDFSecurityHandler& h) {
      h.tryPassword(c.password);
      full = h.hasFullPermissions();
    });
    EXPECT_EQ(opened != nullptr, c.opens);
    EXPECT_EQ(full, c.full);
  }
  // One try per case, the refused and the empty password included.
  EXPECT_EQ(engine.log().triedPasswords.size(), 4u);
  engine.setConnectedPaper(true);
  EXPECT_TRUE(engine.isConnectedPaper());
  EXPECT_FALSE(engine.denyPWDProtectedPDF());
}

TEST(PdfFake, StandsInForTheFreeFunctions) {
  FakePDFEngine engine;
  engine.addDocument(u"/a.pdf", twoPages());
  engine.setDenyPasswordProtected(true);
  VxPdf::setCurrentEngine(&engine);
  EXPECT_TRUE(VxPdf::Initialize(u""));
  EXPECT_TRUE(VxPdf::denyPWDProtectedPDF());
  auto doc = VxPdf::openPDFDocument(u"/a.pdf", u"");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->pageCount(), 2u);
  VxPdf::Terminate();
  // The engine is a local object, so it is taken out of use before it goes away. Null brings back
  // the MuPDF engine, whose own deny setting is read next.
  VxPdf::setCurrentEngine(nullptr);
  EXPECT_FALSE(VxPdf::denyPWDProtectedPDF());
  EXPECT_EQ(&VxPdf::currentEngine(), &VxPdf::mupdfEngine());
  EXPECT_EQ(engine.log().initializes, 1);
  EXPECT_EQ(engine.log().terminates, 1);
}
