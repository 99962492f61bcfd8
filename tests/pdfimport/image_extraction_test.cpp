// Raster image extraction: where the image folder is (PDFIMPORTIMAGEPATH rules as a table), the
// read-only question, and the project's images.pdf through the MuPDF engine: unique PNG files,
// one definition and one placed raster image per extracted image.
#include <fstream>

#include "dxf/vxdxf_file.h"
#include "ed/vxed_input.h"
#include "import_test_support.h"
#include "pdf/fake/pdf_fake.h"
#include "pdf_import_messages.h"

namespace {

using namespace ImportTest;
namespace Fake = VxPdf::Fake;

// Each test works in a folder named after the process and the test, so tests running side by side
// do not touch each other's files. HOME points into it, which keeps the Documents cases away from
// the user's real folder.
class ImageTest : public ImportFixture {
protected:
  void SetUp() override {
    ImportFixture::SetUp();
    dir = fs::temp_directory_path() / ("pdfimport-images-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier process with the same id may have left, since leftover PNG files
    // would change the names the extraction picks.
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    // getenv gives null for an unset variable, and a std::string must not be built from null, so
    // an unset HOME is kept as an empty string.
    savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", (dir / "home").c_str(), 1);
    ::unsetenv("XDG_DOCUMENTS_DIR");
  }
  // Answers a test did not use up are dropped here, so they cannot reach the prompts of the next
  // test.
  void TearDown() override {
    VxEdInput::current().setText("");
    ::setenv("HOME", savedHome.c_str(), 1);
    fs::remove_all(dir);
    ImportFixture::TearDown();
  }
  // A failed ASSERT leaves only this helper, not the test that called it; the failure is still
  // recorded.
  static void setImagePath(const char16_t* path) {
    const resbuf rb = vxrbString(path);
    ASSERT_EQ(vxedSetVar(u"PDFIMPORTIMAGEPATH", &rb), VXED_NORMAL);
  }
  static VxString u16(const fs::path& p) { return VxString::fromUtf8(p.string()); }
  fs::path dir;
  std::string savedHome;
};

// Only the path is worked out here: the pdf folder of these cases is never created. A single slash
// or backslash means the Documents folder under HOME, not the root of the file system, while a
// longer absolute path is taken as it is.
TEST_F(ImageTest, ImagePathResolvesAgainstThePdfFolder) {
  const VxString pdf = u16(dir / "pdf");
  struct Case {
    const char* what;
    const char16_t* setting;
    fs::path expected;
  } cases[] = {
      {"empty: the PDF's folder", u"", dir / "pdf"},
      {"relative: below it", u"images", dir / "pdf" / "images"},
      {"dot: the PDF's folder", u"./", dir / "pdf"},
      {"backslashes separate too", u"a\\b", dir / "pdf" / "a" / "b"},
      {"absolute: alone", u"/elsewhere/png", "/elsewhere/png"},
      {"slash alone: Documents", u"/", dir / "home" / "Documents"},
      {"backslash alone: Documents", u"\\", dir / "home" / "Documents"},
  };
  for (const Case& c : cases) EXPECT_EQ(resolveImageBaseFolder(pdf, c.setting), u16(c.expected)) << c.what;
}

TEST_F(ImageTest, ImageFolderIsCreatedOrFallsBack) {
  fs::create_directories(dir / "pdf");
  // A plain file blocks the folder name for every user, root included, which permissions would not
  // do. Creating "taken" therefore fails and the "PDF Images" folder is used.
  std::ofstream(dir / "pdf" / "taken") << "a file where the folder should be";
  const VxString png = u16(dir / "pdf" / "plan.png");
  struct Case {
    const char* what;
    const char16_t* setting;
    fs::path expected;
  } cases[] = {
      {"unset: next to the PDF", u"", dir / "pdf" / "plan.png"},
      {"dot: next to the PDF", u".", dir / "pdf" / "plan.png"},
      {"a missing subfolder is made", u"sub/deeper", dir / "pdf" / "sub" / "deeper" / "plan.png"},
      {"not creatable: PDF Images", u"taken", dir / "pdf" / "PDF Images" / "plan.png"},
  };
  for (const Case& c : cases) {
    setImagePath(c.setting);
    // The call takes the full path of the wanted image and gives back the same file name in the
    // chosen folder. It also creates that folder, which the next check relies on.
    EXPECT_EQ(ensurePdfImagesFolder(png), u16(c.expected)) << c.what;
    EXPECT_TRUE(fs::is_directory(c.expected.parent_path())) << c.what;
  }
}

// A document whose folder cannot be written (a folder of /proc refuses every writer, root too).
class ReadOnlyFolderTest : public ImageTest {
protected:
  // The converter returned here points to the document held in the pdf member. The next call
  // replaces that document, so the converter must be gone by then; the loop below drops it at the
  // end of each round.
  std::unique_ptr<KyPdfToKrt> convert(int filter, const char* answer, bool& converted) {
    Fake::FakeDocumentRecord doc;
    Fake::FakePageRecord page;
    Fake::FakeImageRecord image;
    image.bounds = VxPdf::PDFRect(10, 10, 50, 50);
    image.matrix = VxPdf::PDFMatrix(40, 0, 0, 40, 10, 10);
    image.pixels = {1, 1, 3, {255, 0, 0}};
    page.images = {image};
    doc.pages = {page};
    engine.addDocument(u"/proc/self/plan.pdf", doc);
    pdf = engine.openPDFDocument(u"/proc/self/plan.pdf", std::u16string());
    // The question comes up inside translateToKrt, so the answer has to be waiting before that
    // call.
    VxEdInput::current().setText(answer);
    auto k = std::make_unique<KyPdfToKrt>(pdf.get(), KyPdfToKrt::ImportOptions{6, filter}, texts());
    converted = k->translateToKrt(1);
    return k;
  }
  Fake::FakePDFEngine engine;
  // Declared after the engine, so it is destroyed before the engine that opened it.
  std::unique_ptr<VxPdf::PDFDoc> pdf;
};

TEST_F(ReadOnlyFolderTest, TheAnswerDecidesBetweenNoImagesAndCancelling) {
  // The last case has the same unwritable folder but filter 8, so the empty input is never read
  // and the page converts. skipImages stays false there because it records the answer "Continue",
  // not the filter.
  struct Case {
    const char* what;
    int filter;
    const char* answer;
    bool converted, skipImages;
  } cases[] = {
      {"Continue goes on without images", 0, "Continue\n", true, true},
      {"Cancel cancels the page", 0, "Cancel\n", false, false},
      {"ended input cancels", 0, "", false, false},
      {"images excluded: no question", 8, "", true, false},
  };
  for (const Case& c : cases) {
    bool converted = false;
    auto k = convert(c.filter, c.answer, converted);
    EXPECT_EQ(converted, c.converted) << c.what;
    EXPECT_EQ(k->cancelled(), !c.converted) << c.what;
    EXPECT_EQ(KyPdfToKrtProbe::skipImages(*k), c.skipImages) << c.what;
    EXPECT_TRUE(k->results().ids(KyPdfResultKind::kRasterImage).empty()) << c.what;
    if (c.converted) {
      EXPECT_TRUE(k->hadImages()) << c.what << ": a skipped image still counts as seen";
    }
  }
}

TEST_F(ImageTest, ImagesPdfGivesUniquePngsDefinitionsAndPlacedImages) {
  EngineScope engine;
  ASSERT_TRUE(engine.ok);
  fs::create_directories(dir / "pdf");
  fs::copy_file(fixture("images.pdf"), dir / "pdf" / "images.pdf");
  fs::create_directories(dir / "pdf" / "png");
  // This file takes the first name the extraction would choose, so numbering begins at
  // images(1).png. Its text is 26 bytes long, and the size check below uses that to show it was
  // not overwritten.
  std::ofstream(dir / "pdf" / "png" / "images.png") << "an older file of that name";
  setImagePath(u"png");
  auto doc = VxPdf::openPDFDocument(vxUtf8ToUtf16((dir / "pdf" / "images.pdf").string()), std::u16string());
  ASSERT_TRUE(doc);
  auto k = std::make_unique<KyPdfToKrt>(doc.get(), KyPdfToKrt::ImportOptions{6, 0}, texts());
  {
    // The page is needed only to set the converter's matrix and is released at the end of the
    // block, well before the document.
    std::unique_ptr<VxPdf::PDFPage> page;
    doc->getPage(page, 1);
    ASSERT_TRUE(page);
    setPageMatrix(*page, *k);
  }
  // The shift by 1000 shows that images go through the drawing transform too: the first one,
  // placed at x 10 on the page, must start at x 1010.
  k->setDrawingTransform(VxGeMatrix3d::translation(VxGeVector3d(1000, 0, 0)));
  ASSERT_TRUE(k->translateToKrt(1));
  EXPECT_TRUE(k->hadImages());
  ASSERT_EQ(k->results().ids(KyPdfResultKind::kRasterImage).size(), 3u)
      << "the stencil mask is counted but not extracted";

  const fs::path png = dir / "pdf" / "png";
  for (const char* name : {"images(1).png", "images(2).png", "images(3).png"})
    EXPECT_TRUE(fs::is_regular_file(png / name)) << name;
  EXPECT_EQ(fs::file_size(png / "images.png"), 26u) << "the older file stays";

  VxDbObjectPointer<VxDbDictionary> dictionary(VxDbRasterImageDef::imageDictionary(db.get()), VxDb::kForRead);
  ASSERT_TRUE(dictionary);
  EXPECT_EQ(dictionary->numEntries(), 3);
  EXPECT_TRUE(dictionary->has(u"images(1).png"));

  // Each image covers its placement on the page: (x, y, width, height) of its cm operator.
  const double placement[3][4] = {{10, 10, 80, 40}, {100, 10, 60, 60}, {170, 10, 50, 50}};
  // Pixel counts are independent of the placed size. The first image is 4 by 2 pixels on 80 by 40
  // units, and u must be the whole width of 80, not the 20 units of one pixel.
  const double pixels[3][2] = {{4, 2}, {3, 3}, {2, 2}};
  for (size_t i = 0; i < 3; ++i) {
    VxDbObjectPointer<VxDbRasterImage> image(k->results().ids(KyPdfResultKind::kRasterImage)[i],
                                             VxDb::kForRead);
    ASSERT_TRUE(image) << i;
    VxGePoint3d origin;
    VxGeVector3d u, v;
    image->getOrientation(origin, u, v);
    EXPECT_NEAR(origin.x, 1000 + placement[i][0], 1e-9) << i;
    EXPECT_NEAR(origin.y, placement[i][1], 1e-9) << i;
    EXPECT_NEAR(u.x, placement[i][2], 1e-9) << i;
    EXPECT_NEAR(u.y, 0, 1e-9) << i;
    EXPECT_NEAR(v.y, placement[i][3], 1e-9) << i;
    EXPECT_EQ(image->imageSize().x, pixels[i][0]) << i;
    EXPECT_EQ(image->imageSize().y, pixels[i][1]) << i;
    EXPECT_EQ(image->layer(), VxString(u"PDF_") + text(kMsgLayerImages)) << i;
    EXPECT_FALSE(image->reactorId().isNull()) << i;
    VxDbObjectPointer<VxDbRasterImageDef> definition(image->imageDefId(), VxDb::kForRead);
    ASSERT_TRUE(definition) << i;
    EXPECT_TRUE(definition->isLoaded()) << i;
    // Compares the files themselves and not the spelling of their paths. The loop counts from 0
    // but the file numbers start at 1, hence i + 1.
    EXPECT_TRUE(fs::equivalent(definition->sourceFileName().toUtf8(),
                               png / ("images(" + std::to_string(i + 1) + ").png")))
        << i;
  }
  // appendToTargetSpace() is not called in this test, yet the images are already in model space.
  EXPECT_EQ(modelSpace().size(), 3u) << "raster images are posted as soon as they are made";
  const fs::path dxf = dir / "images.dxf";
  ASSERT_EQ(vxdxfWriteFile(db.get(), u16(dxf)), Vexo::eOk);
  // The checker runs as a separate process, and its exit code 0 means the drawing passed. The
  // quotes keep a temporary path with spaces in one piece.
  const std::string check =
      "/usr/bin/python3 " VX_TEST_SOURCE_DIR "/tests/platform/dxf/check_dxf.py '" + dxf.string() + "' any";
  EXPECT_EQ(std::system(check.c_str()), 0) << "the drawing with its images passes the independent check";
}

// Importing again after an extracted file was deleted: the new files take names that neither
// a file nor an image of the drawing has, so every image comes in and the old ones keep theirs.
TEST_F(ImageTest, ReimportAfterADeletedFileTakesFreeNames) {
  EngineScope engine;
  ASSERT_TRUE(engine.ok);
  fs::copy_file(fixture("images.pdf"), dir / "images.pdf");
  auto doc = VxPdf::openPDFDocument(vxUtf8ToUtf16((dir / "images.pdf").string()), std::u16string());
  ASSERT_TRUE(doc);
  auto first = std::make_unique<KyPdfToKrt>(doc.get(), KyPdfToKrt::ImportOptions{6, 0}, texts());
  ASSERT_TRUE(first->translateToKrt(1));
  ASSERT_EQ(first->results().ids(KyPdfResultKind::kRasterImage).size(), 3u);
  // The name is now free on disk, but the drawing's image dictionary still holds it as a key. A
  // choice made by looking at files alone would take it again and collide with the old definition.
  ASSERT_TRUE(fs::remove(dir / "images.png"));
  auto second = std::make_unique<KyPdfToKrt>(doc.get(), KyPdfToKrt::ImportOptions{6, 0}, texts());
  ASSERT_TRUE(second->translateToKrt(1));
  ASSERT_EQ(second->results().ids(KyPdfResultKind::kRasterImage).size(), 3u);
  // The count alone does not tell a placed image from a null id, so each id is checked.
  for (VxDbObjectId id : second->results().ids(KyPdfResultKind::kRasterImage))
    EXPECT_FALSE(id.isNull()) << "every image came in";
  EXPECT_FALSE(fs::exists(dir / "images.png")) << "the first image's name stays its own";
  VxDbObjectPointer<VxDbDictionary> dictionary(VxDbRasterImageDef::imageDictionary(db.get()), VxDb::kForRead);
  ASSERT_TRUE(dictionary);
  // Three definitions from the first import and three from the second, all under different keys.
  EXPECT_EQ(dictionary->numEntries(), 6);
}

// An image whose pixels would not fit in memory is left out and counted as such, before
// anything is decoded.
TEST_F(ImageTest, AnImageTooLargeForMemoryIsCountedAsNotFitted) {
  Fake::FakePDFEngine engine;
  Fake::FakeDocumentRecord record;
  Fake::FakePageRecord page;
  page.mediaBox = page.cropBox = VxPdf::PDFRect(0, 0, 300, 200);
  Fake::FakeImageRecord huge;
  // 40000 by 40000 is 1.6 billion pixels, or 4.8 billion bytes at three bytes each. The pixel data
  // stays empty, so the record costs nothing and the decision has to come from width and height.
  huge.pixels.width = 40000;
  huge.pixels.height = 40000;
  huge.bounds = VxPdf::PDFRect(10, 10, 100, 100);
  page.images.push_back(huge);
  record.pages = {page};
  const std::u16string path = u16(dir / "huge.pdf").str();
  engine.addDocument(path, record);
  auto doc = engine.openPDFDocument(path, std::u16string());
  ASSERT_TRUE(doc);
  auto k = std::make_unique<KyPdfToKrt>(doc.get(), KyPdfToKrt::ImportOptions{6, 0}, texts());
  // Leaving the image out does not fail the page, and the image still counts as seen.
  ASSERT_TRUE(k->translateToKrt(1));
  EXPECT_EQ(k->imagesNotFitted(), 1);
  EXPECT_TRUE(k->results().ids(KyPdfResultKind::kRasterImage).empty());
  EXPECT_TRUE(k->hadImages());
}

// A PDF whose file name holds a backslash (an ordinary character of a name here) gets its
// images beside it, named after it.
TEST_F(ImageTest, ABackslashInThePdfsNameKeepsItsImages) {
  EngineScope engine;
  ASSERT_TRUE(engine.ok);
  // The name on disk holds one backslash. In PDFIMPORTIMAGEPATH that character separates folders,
  // but here it must not, or the image would be sought as rev.png in a folder named plan.
  const fs::path pdf = dir / "plan\\rev.pdf";
  fs::copy_file(fixture("images.pdf"), pdf);
  auto doc = VxPdf::openPDFDocument(vxUtf8ToUtf16(pdf.string()), std::u16string());
  ASSERT_TRUE(doc);
  auto k = std::make_unique<KyPdfToKrt>(doc.get(), KyPdfToKrt::ImportOptions{6, 0}, texts());
  ASSERT_TRUE(k->translateToKrt(1));
  ASSERT_EQ(k->results().ids(KyPdfResultKind::kRasterImage).size(), 3u);
  for (VxDbObjectId id : k->results().ids(KyPdfResultKind::kRasterImage)) EXPECT_FALSE(id.isNull());
  EXPECT_TRUE(fs::is_regular_file(dir / "plan\\rev.png"));
}

TEST_F(ImageTest, AnExistingDictionaryKeyLeavesThatImageOut) {
  fs::create_directories(dir);
  EngineScope engine;
  ASSERT_TRUE(engine.ok);
  fs::copy_file(fixture("images.pdf"), dir / "images.pdf");
  auto doc = VxPdf::openPDFDocument(vxUtf8ToUtf16((dir / "images.pdf").string()), std::u16string());
  ASSERT_TRUE(doc);
  auto k = std::make_unique<KyPdfToKrt>(doc.get(), KyPdfToKrt::ImportOptions{6, 0}, texts());
  ASSERT_TRUE(k->translateToKrt(1));
  ASSERT_EQ(k->results().ids(KyPdfResultKind::kRasterImage).size(), 3u);
  // The files were named uniquely, so a second definition under the first key is refused.
  VxDbObjectId id;
  // The file exists, so the refusal comes from the key alone, and the id stays null. In the call
  // after it the key is free and the file is what is missing, which gives the other error.
  EXPECT_EQ(createRasterImageDefinition(u16(dir / "images.png"), u"images.png", id),
            Vexo::eDuplicateRecordName);
  EXPECT_TRUE(id.isNull());
  EXPECT_EQ(createRasterImageDefinition(u16(dir / "missing.png"), u"missing.png", id), Vexo::eCannotOpenFile);
}

}  // namespace
