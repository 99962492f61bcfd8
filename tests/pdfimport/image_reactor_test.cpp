// The definition reactor of each imported raster image: the definition lists the reactor, the
// reactor is owned by the image and the image names it, in the drawing and after the drawing
// was saved and opened again.
#include "dxf/vxdxf_file.h"
#include "import_test_support.h"

namespace {

using namespace ImportTest;

class ImageReactorTest : public ImportFixture {
protected:
  void SetUp() override {
    ImportFixture::SetUp();
    dir = fs::temp_directory_path() / ("pdfimport-image-reactors-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    ImportFixture::TearDown();
  }
  fs::path dir;
};

// Every image of model space is tied to its definition by a reactor of its own; returns the
// number of images.
size_t checkImageReactors(VxDbDatabase& db, const char* when) {
  size_t images = 0;
  VxDbObjectPointer<VxDbBlockTableRecord> ms(db.modelSpaceId(), VxDb::kForRead);
  for (VxDbObjectId id : ms->entityIds()) {
    VxDbObjectPointer<VxDbRasterImage> image(id, VxDb::kForRead);
    if (!image) continue;
    ++images;
    VxDbObjectPointer<VxDbRasterImageDefReactor> reactor(image->reactorId(), VxDb::kForRead);
    EXPECT_TRUE(reactor) << when;
    if (reactor) {
      EXPECT_EQ(reactor->ownerId(), id) << when;
    }
    VxDbObjectPointer<VxDbRasterImageDef> definition(image->imageDefId(), VxDb::kForRead);
    EXPECT_TRUE(definition) << when;
    if (definition) {
      EXPECT_EQ(definition->persistentReactors(), std::vector<VxDbObjectId>{image->reactorId()}) << when;
    }
  }
  return images;
}

TEST_F(ImageReactorTest, EachDefinitionListsTheReactorOfItsImageAlsoAfterReopening) {
  EngineScope engine;
  ASSERT_TRUE(engine.ok);
  fs::copy_file(fixture("images.pdf"), dir / "images.pdf");
  auto doc = VxPdf::openPDFDocument(vxUtf8ToUtf16((dir / "images.pdf").string()), std::u16string());
  ASSERT_TRUE(doc);
  auto k = std::make_unique<KyPdfToKrt>(doc.get(), KyPdfToKrt::ImportOptions{6, 0}, texts());
  ASSERT_TRUE(k->translateToKrt(1));
  EXPECT_EQ(checkImageReactors(*db, "imported"), 3u);

  const fs::path dxf = dir / "images.dxf";
  ASSERT_EQ(db->saveAs(VxString::fromUtf8(dxf.string())), Vexo::eOk);
  const std::string check =
      "/usr/bin/python3 " VX_TEST_SOURCE_DIR "/tests/platform/dxf/check_reactors.py '" + dxf.string() + "'";
  EXPECT_EQ(std::system(check.c_str()), 0);
  VxDbDatabase back(false, true);
  VxString error;
  ASSERT_EQ(vxdxfReadFile(&back, VxString::fromUtf8(dxf.string()), &error), Vexo::eOk) << error.toUtf8();
  EXPECT_EQ(checkImageReactors(back, "reopened"), 3u);
}

}  // namespace
