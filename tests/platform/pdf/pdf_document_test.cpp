// Documents of the MuPDF engine: matrices and rectangles, opening with passwords, damaged files,
// page counts, labels, boxes, rotation, user unit, measures, layers and extras.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "pdf_test_support.h"

using namespace PdfTest;
using VxPdf::PDFMatrix;
using VxPdf::PDFRect;

// A product acts on a point from right to left. Moving first takes (1, 1) to (11, 21), and scaling
// gives (22, 63). Scaling first gives (2, 3), and moving gives (12, 23).
TEST(PdfMatrix, ProductAppliesTheRightOperandFirst) {
  const PDFMatrix scale = PDFMatrix::scale(2, 3);
  const PDFMatrix move = PDFMatrix::translate(10, 20);
  double x = 1, y = 1;
  (scale * move).Mult(x, y);  // move first, then scale
  EXPECT_DOUBLE_EQ(x, 22);
  EXPECT_DOUBLE_EQ(y, 63);
  x = 1, y = 1;
  (move * scale).Mult(x, y);
  EXPECT_DOUBLE_EQ(x, 12);
  EXPECT_DOUBLE_EQ(y, 23);

  // A quarter turn with a shift: a matrix with no turn would not show a mistake in the
  // off-diagonal terms of the inverse.
  const PDFMatrix m(0, -1, 1, 0, 5, 7);
  const PDFMatrix id = m * m.Inverse();
  EXPECT_NEAR(id.a, 1, 1e-12);
  EXPECT_NEAR(id.b, 0, 1e-12);
  EXPECT_NEAR(id.e, 0, 1e-12);
  EXPECT_NEAR(id.f, 0, 1e-12);
  // The determinant is 0, so there is no inverse. The result is a default matrix, not a division
  // by zero, and callers get no other sign of it.
  EXPECT_EQ(PDFMatrix(0, 0, 0, 0, 1, 1).Inverse(), PDFMatrix());
}

TEST(PdfRect, IntersectsCountsTouching) {
  const PDFRect r(0, 0, 10, 10);
  // The two rectangles share just the corner point (10, 10), and that is enough.
  EXPECT_TRUE(r.intersects(PDFRect(10, 10, 20, 20)));
  EXPECT_TRUE(r.intersects(PDFRect(2, 2, 3, 3)));
  EXPECT_FALSE(r.intersects(PDFRect(10.5, 0, 20, 10)));
  // A gap of 0.1 already separates them, so no tolerance is applied.
  EXPECT_FALSE(r.intersects(PDFRect(0, -5, 10, -0.1)));
  EXPECT_EQ(r.getRight(), 10);
}

// The fixture writer writes well-formed files (an independent checker agrees).
TEST(PdfDocument, FixturesPassQpdfCheck) {
  for (const char* name : {"paths.pdf", "text.pdf", "images.pdf", "layers.pdf", "boxes.pdf", "labels.pdf",
                           "annots.pdf", "no-pages.pdf", "encrypted-user.pdf", "encrypted-owner.pdf"}) {
    // The exit status is the whole result, as the output is thrown away; qpdf must therefore be on
    // the path. The file without pages passes here as well-formed, although the engine refuses to
    // open it further down.
    const std::string cmd = "qpdf --check --password=owner456 '" + fixture(name) + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << name;
  }
}

TEST(PdfDocument, PasswordOutcomes) {
  EngineScope engine;
  // The columns opens and fullPermissions are separate because a document may be readable and
  // still restricted: encrypted-owner.pdf opens without a password but grants full permissions
  // only to "owner456".
  struct Case {
    const char* file;
    const char* password;
    bool opens;
    bool fullPermissions;
  } cases[] = {
      // encrypted-user.pdf grants every permission to its user password; encrypted-owner.pdf none.
      {"encrypted-user.pdf", "", false, false},        {"encrypted-user.pdf", "wrong", false, false},
      {"encrypted-user.pdf", "user123", true, true},   {"encrypted-user.pdf", "owner456", true, true},
      {"encrypted-owner.pdf", "", true, false},        {"encrypted-owner.pdf", "wrong", true, false},
      {"encrypted-owner.pdf", "owner456", true, true}, {"paths.pdf", "", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " / " + c.password);
    bool readable = false, full = false, tried = false;
    // The handler is called while the document is being opened, and may try a password before the
    // outcome is settled. The flags start as false, so a callback that never ran would fail the
    // cases that should open.
    auto doc = VxPdf::openPDFDocument(u16(fixture(c.file)), [&](VxPdf::PDFSecurityHandler& h) {
      // With an empty password nothing is tried, which shows the state the file has by itself. A
      // wrong password takes nothing away: encrypted-owner.pdf stays readable after "wrong".
      if (*c.password) tried = h.tryPassword(u16(c.password));
      readable = h.isReadable();
      full = h.hasFullPermissions();
    });
    EXPECT_EQ(doc != nullptr, c.opens);
    EXPECT_EQ(readable, c.opens);
    EXPECT_EQ(full, c.fullPermissions);
    if (doc) {
      EXPECT_EQ(doc->pageCount(), 5u);
      // The content decrypts: the walk of page 1 finds its seven paths.
      int paths = 0;
      auto p = page(*doc, 1);
      ASSERT_TRUE(p);
      // Returning true keeps the walk going, so all the paths are counted. The empty second
      // callback leaves images out.
      EXPECT_TRUE(p->processElements({[&](VxPdf::PDFPath*) { return ++paths, true; }, {}}, nullptr));
      EXPECT_EQ(paths, 7);
    } else {
      EXPECT_FALSE(VxPdf::mupdfEngine().lastError().empty());
    }
    (void)tried;
  }
  // The password overload tries the one password.
  EXPECT_TRUE(open(fixture("encrypted-user.pdf"), "user123"));
  EXPECT_FALSE(open(fixture("encrypted-user.pdf"), "nope"));
}

TEST(PdfDocument, RealPasswordProtectedFile) {
  EngineScope engine;
  const std::string path = realPdf("libreoffice-writer-password.pdf");
  EXPECT_FALSE(open(path));
  // One letter too many must fail; a password that merely starts correctly is not accepted.
  EXPECT_FALSE(open(path, "permissionpasswordx"));
  auto user = open(path, "openpassword");
  ASSERT_TRUE(user);
  EXPECT_GT(user->pageCount(), 0u);
  // The permission password opens the file by itself, without the open password.
  EXPECT_TRUE(open(path, "permissionpassword"));
}

TEST(PdfDocument, DamagedFilesFailClearly) {
  EngineScope engine;
  for (const char* name : {"truncated.pdf", "empty.pdf", "garbage.pdf", "no-pages.pdf", "missing.pdf"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(open(fixture(name)));
    // The message must be there for a file that is missing as well as for one that is broken, so
    // callers can show a reason in both cases.
    EXPECT_FALSE(VxPdf::mupdfEngine().lastError().empty());
  }
  EXPECT_FALSE(VxPdf::openPDFDocument(u"", u""));
  // Cut short and with bytes overwritten: every variant either fails to open or answers every
  // call without crashing (the sanitizer builds run this too).
  const auto dir = std::filesystem::temp_directory_path() / ("vxpdf-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string cut = (dir / "cut.pdf").string();
  for (const std::string& src :
       {fixture("images.pdf"), fixture("layers.pdf"), realPdf("habibi-rotated.pdf")}) {
    std::ifstream in(src, std::ios::binary);
    // The extra brackets around the first iterator keep this from being read as the declaration of
    // a function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << src;
    // Forty variants of each file, with the damage moving from the start towards the end. For 4000
    // bytes, step 1 cuts the file to 100 bytes, step 2 overwrites 16 bytes at 200, and step 39
    // cuts it to 3900.
    for (size_t step = 0; step < 40; ++step) {
      std::string variant = bytes;
      const size_t pos = bytes.size() * step / 40;
      if (step % 2)
        variant.resize(pos);  // truncated
      else
        variant.replace(pos, std::min<size_t>(16, bytes.size() - pos), 16, '#');  // damaged
      // The stream is a temporary, so the file is written out and closed before it is opened
      // below.
      std::ofstream(cut, std::ios::binary)
          .write(variant.data(), static_cast<std::streamsize>(variant.size()));
      // Declared inside the loop, so the document is gone before the next variant overwrites its
      // file.
      auto doc = open(cut);
      if (!doc) continue;
      // The count comes from a damaged file and may include pages that cannot be loaded; those are
      // skipped.
      for (std::uint32_t i = 1; i <= doc->pageCount(); ++i) {
        auto p = page(*doc, static_cast<int>(i));
        if (!p) continue;
        p->processElements({[](VxPdf::PDFPath*) { return true; },
                            [](VxPdf::PDFImage* img) {
                              // Asking for the pixels forces the image data to be decoded, which a
                              // walk over the elements alone need not do.
                              VxPdf::PDFImagePixels px;
                              img->getPixels(px);
                              return true;
                            }},
                           nullptr);
        p->processTextContent([](VxPdf::PDFText*, int) { return true; });
        // One 32-bit value for each pixel of a 64 by 64 picture. At a scale of 0.2 that holds 320
        // points each way, and larger pages have to be clipped to the buffer.
        std::vector<std::uint32_t> px(64 * 64, 0xFFFFFFFFu);
        p->render(px.data(), 64, 64, PDFMatrix::scale(0.2, 0.2), true, false, false, nullptr, {}, {});
      }
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(PdfDocument, ThreadInitialisationCountsAndDocumentsOutliveTerminate) {
  // The engine is set up per thread, and calls to Initialize are counted. This first check holds
  // only if earlier tests on the thread have balanced their calls.
  EXPECT_FALSE(open(fixture("paths.pdf")));  // not initialised on this thread
  ASSERT_TRUE(VxPdf::Initialize(u""));
  ASSERT_TRUE(VxPdf::Initialize(u""));
  VxPdf::Terminate();
  // Two calls to Initialize less one to Terminate leave a count of 1, so opening still works.
  auto doc = open(fixture("paths.pdf"));  // still initialised once
  ASSERT_TRUE(doc);
  VxPdf::Terminate();
  // At zero no new document can be opened, while the one opened above goes on answering.
  EXPECT_FALSE(open(fixture("paths.pdf")));
  // A document keeps its thread's context until it goes.
  auto p = page(*doc, 1);
  ASSERT_TRUE(p);
  int paths = 0;
  EXPECT_TRUE(p->processElements({[&](VxPdf::PDFPath*) { return ++paths, true; }, {}}, nullptr));
  EXPECT_EQ(paths, 7);
  VxPdf::Terminate();  // one too many: nothing happens
}

TEST(PdfDocument, PageLabelsAndInformation) {
  EngineScope engine;
  auto doc = open(fixture("labels.pdf"));
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->pageCount(), 6u);
  // The labels change style along the way: roman numbers, then plain numbers that start again at
  // 1, then a prefix with letters. A label therefore cannot be worked out from the page number.
  const char* expected[] = {"i", "ii", "1", "2", "App-A", "App-B"};
  for (int i = 1; i <= 6; ++i) {
    std::optional<std::u16string> label;
    doc->getPageLabel(label, i);
    ASSERT_TRUE(label) << i;
    EXPECT_EQ(u8(*label), expected[i - 1]);
  }
  std::optional<std::u16string> none;
  // Page 7 is one past the end. The result stays empty, and nothing is thrown.
  doc->getPageLabel(none, 7);
  EXPECT_FALSE(none);
  EXPECT_EQ(doc->creator(), u"VxTools pdfwriter");
  EXPECT_EQ(doc->producer(), u"VxTools fixtures");
  EXPECT_EQ(doc->filePath(), u16(fixture("labels.pdf")));
  auto plain = open(fixture("paths.pdf"));
  // A document that defines no labels gives none, not the page number as text; a caller wanting a
  // number must supply it.
  plain->getPageLabel(none, 1);
  EXPECT_FALSE(none);
  std::unique_ptr<VxPdf::PDFPage> missing;
  // Pages count from 1, so 0 is as much out of range as 7, and both leave the pointer null.
  doc->getPage(missing, 0);
  EXPECT_FALSE(missing);
  doc->getPage(missing, 7);
  EXPECT_FALSE(missing);
}

TEST(PdfDocument, BoxesRotationUserUnitAndMeasures) {
  EngineScope engine;
  auto doc = open(fixture("boxes.pdf"));
  ASSERT_TRUE(doc);
  // Rotation is in quarter turns, and the size is given as height, then width. Page 1 is 280 - 20
  // = 260 wide and 190 - 10 = 180 high. Page 2 is turned once, so its 300 by 200 box becomes 300
  // high and 200 wide. Page 4 has a user unit of 2, yet its size stays unscaled.
  struct Case {
    int page;
    PDFRect crop;
    int rotation;
    double userUnit;
    double height, width;
  } cases[] = {
      {1, PDFRect(20, 10, 280, 190), 0, 1, 180, 260}, {2, PDFRect(0, 0, 300, 200), 1, 1, 300, 200},
      {3, PDFRect(0, 0, 300, 200), 3, 1, 300, 200},   {4, PDFRect(0, 0, 300, 200), 0, 2, 200, 300},
      {6, PDFRect(0, 0, 150, 200), 2, 1, 200, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    auto p = page(*doc, c.page);
    ASSERT_TRUE(p);
    PDFRect crop, media;
    p->getCropBox(crop);
    p->getMediaBox(media);
    EXPECT_EQ(crop, c.crop);
    EXPECT_EQ(media, PDFRect(0, 0, 300, 200));
    EXPECT_EQ(p->rotation(), c.rotation);
    EXPECT_EQ(p->userUnit(), c.userUnit);
    EXPECT_EQ(p->size(), std::make_pair(c.height, c.width));
    // The page matrix puts the rotated crop box at the origin, in points.
    for (bool yDown : {false, true}) {
      PDFMatrix m;
      p->getPageMatrix(m, yDown);
      // All four corners are sent through the matrix, because after a turn the lowest x may come
      // from the top or the right edge of the box.
      double xs[2] = {crop.getLeft(), crop.getRight()}, ys[2] = {crop.getBottom(), crop.getTop()};
      double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
      for (double x : xs)
        for (double y : ys) {
          // Mult changes its arguments in place, so it works on copies; x is needed again for the
          // second corner.
          double px = x, py = y;
          m.Mult(px, py);
          minX = std::min(minX, px), maxX = std::max(maxX, px), minY = std::min(minY, py),
          maxY = std::max(maxY, py);
        }
      EXPECT_NEAR(minX, 0, 1e-9);
      EXPECT_NEAR(minY, 0, 1e-9);
      EXPECT_NEAR(maxX, c.width, 1e-9);
      EXPECT_NEAR(maxY, c.height, 1e-9);
    }
  }
  // Rotation 90 turns the page clockwise: the user-space origin lands at the top left (y up).
  auto rotated = page(*doc, 2);
  PDFMatrix m;
  rotated->getPageMatrix(m, false);
  double x = 0, y = 0;
  // Page 2 is 300 high after its turn, so the corner (0, 0) moves to (0, 300).
  m.Mult(x, y);
  EXPECT_NEAR(x, 0, 1e-9);
  EXPECT_NEAR(y, 300, 1e-9);

  std::vector<VxPdf::PDFMeasure> measures;
  page(*doc, 5)->getMeasures(measures);
  ASSERT_EQ(measures.size(), 1u);
  EXPECT_TRUE(measures[0].valid);
  EXPECT_NEAR(measures[0].scale, 0.0138889, 1e-6);
  EXPECT_EQ(measures[0].name, u"Plan");
  EXPECT_EQ(measures[0].bbox, PDFRect(0, 0, 300, 200));
  EXPECT_FALSE(measures[0].hasYScale);
  // The vector still holds the measure of page 5. It must come back empty, so the call replaces
  // the contents and does not add to them.
  page(*doc, 1)->getMeasures(measures);
  EXPECT_TRUE(measures.empty());
}

TEST(PdfDocument, LayersAndVisibility) {
  EngineScope engine;
  auto doc = open(fixture("layers.pdf"));
  ASSERT_TRUE(doc);
  std::vector<std::unique_ptr<VxPdf::PDFLayer>> layers;
  doc->getLayers(layers);
  ASSERT_EQ(layers.size(), 2u);
  std::u16string a, b;
  layers[0]->getName(a);
  layers[1]->getName(b);
  EXPECT_EQ(a, u"Visible Layer");
  EXPECT_EQ(b, u"Hidden Layer");
  std::unique_ptr<VxPdf::PDFLayerVisibility> vis;
  doc->getVisibility(vis);
  ASSERT_TRUE(vis);
  // The visibility object starts from the state the document itself sets, where one layer is on
  // and the other off.
  EXPECT_TRUE(vis->isVisible(*layers[0]));
  EXPECT_FALSE(vis->isVisible(*layers[1]));
  // The change is read back through the same visibility object.
  vis->setVisible(*layers[1], true);
  EXPECT_TRUE(vis->isVisible(*layers[1]));
  std::vector<std::unique_ptr<VxPdf::PDFLayer>> pageLayers;
  page(*doc, 1)->getLayers(pageLayers);
  EXPECT_EQ(pageLayers.size(), 2u);
  auto plain = open(fixture("paths.pdf"));
  // As with the measures, the two layers left in the vector must be cleared for a document that
  // has none.
  plain->getLayers(layers);
  EXPECT_TRUE(layers.empty());
}

TEST(PdfDocument, ExtrasAreCountedReadAndAddedToAnotherPage) {
  EngineScope engine;
  auto doc = open(fixture("annots.pdf"));
  ASSERT_TRUE(doc);
  auto first = page(*doc, 1);
  auto second = page(*doc, 2);
  EXPECT_EQ(first->extrasCount(), 2);
  EXPECT_EQ(second->extrasCount(), 0);
  // Extras count from 0, unlike pages: the two on this page are 0 and 1, and asking for 2 gives
  // null.
  auto square = first->getExtra(0);
  ASSERT_TRUE(square);
  EXPECT_EQ(square->subtype(), u"Square");
  EXPECT_EQ(square->rect(), PDFRect(20, 20, 80, 60));
  EXPECT_FALSE(first->getExtra(2));
  // A temporary page after the last holds copies of the extras, and goes away again.
  PDFRect media;
  first->getMediaBox(media);
  // The document has two pages, so inserting at 3 appends and leaves the numbers of the others
  // unchanged.
  auto temp = doc->insertPage(3, media);
  ASSERT_TRUE(temp);
  EXPECT_EQ(doc->pageCount(), 3u);
  for (int i = 0; i < first->extrasCount(); ++i) EXPECT_TRUE(temp->addExtra(*first->getExtra(i)));
  EXPECT_EQ(temp->extrasCount(), 2);
  EXPECT_EQ(temp->getExtra(1)->subtype(), u"Stamp");
  // The page object is let go before its page is taken out of the document, so it never refers to
  // a removed page.
  temp.reset();
  EXPECT_TRUE(doc->removePage(3));
  EXPECT_EQ(doc->pageCount(), 2u);
  // Page 3 no longer exists, so a second removal returns false.
  EXPECT_FALSE(doc->removePage(3));
}

// Every real PDF opens (the protected one with its password), and each page answers sensibly.
TEST(PdfDocument, RealFiles) {
  EngineScope engine;
  struct Case {
    const char* file;
    const char* password;
    std::uint32_t pages;
  } cases[] = {
      {"GeoTopo-komprimiert.pdf", "", 117},
      {"libreoffice-writer-password.pdf", "openpassword", 1},
      {"habibi-rotated.pdf", "", 4},
      {"inline-image.pdf", "", 1},
      {"imagemagick-CCITTFaxDecode.pdf", "", 1},
      {"imagemagick-lzw.pdf", "", 1},
      {"imagemagick-images.pdf", "", 6},
      {"cmyk-image.pdf", "", 1},
      {"grayscale-image.pdf", "", 1},
      {"pdflatex-image.pdf", "", 1},
      {"google-doc-document.pdf", "", 1},
  };
  // The page counts are exact, while the page boxes and rotations are only checked for sensible
  // ranges, as they differ from file to file.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto doc = open(realPdf(c.file), c.password);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->pageCount(), c.pages);
    for (std::uint32_t i = 1; i <= doc->pageCount(); ++i) {
      auto p = page(*doc, static_cast<int>(i));
      ASSERT_TRUE(p);
      PDFRect crop, media;
      p->getCropBox(crop);
      p->getMediaBox(media);
      EXPECT_GT(crop.width(), 0);
      EXPECT_GT(crop.height(), 0);
      EXPECT_GE(p->rotation(), 0);
      EXPECT_LE(p->rotation(), 3);
    }
  }
  // The first three pages have roman numbers and plain numbering starts at page 4, so page 117 is
  // labelled 117 - 3 = 114.
  struct Label {
    const char* file;
    int page;
    const char* label;  // null: none
  } labels[] = {{"GeoTopo-komprimiert.pdf", 1, "i"}, {"GeoTopo-komprimiert.pdf", 3, "iii"},
                {"GeoTopo-komprimiert.pdf", 4, "1"}, {"GeoTopo-komprimiert.pdf", 117, "114"},
                {"pdflatex-image.pdf", 1, nullptr},  {"cmyk-image.pdf", 1, nullptr}};
  for (const Label& l : labels) {
    SCOPED_TRACE(std::string(l.file) + " " + std::to_string(l.page));
    std::optional<std::u16string> label;
    open(realPdf(l.file))->getPageLabel(label, l.page);
    // Compares presence on both sides in one check, and stops the test here on a mismatch, before
    // an empty label could be read.
    ASSERT_EQ(label.has_value(), l.label != nullptr);
    if (l.label) {
      EXPECT_EQ(u8(*label), l.label);
    }
  }
  auto habibi = open(realPdf("habibi-rotated.pdf"));
  // Quarter turns by page: the four pages cover all four values, with the upright one last.
  const int rotations[] = {1, 2, 3, 0};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(page(*habibi, i)->rotation(), rotations[i - 1]);
  auto grey = open(realPdf("grayscale-image.pdf"));
  PDFRect crop;
  page(*grey, 1)->getCropBox(crop);
  EXPECT_DOUBLE_EQ(crop.width(), 243);
  // The half point must survive: box sizes are not rounded to whole points.
  EXPECT_DOUBLE_EQ(crop.height(), 337.5);
}
