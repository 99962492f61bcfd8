// Persistent reactors in DXF files: written as the reactor group right after an object's
// handle, read back into the objects' reactor lists with their handles, erased or missing
// reactors left out; images keep the reactor their definition lists, also from another
// program's file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dxf/vxdxf_file.h"
#include "sample_drawing.h"

namespace fs = std::filesystem;

namespace {

// Checks from three sides that reactor lists survive a file: a Python script reads the saved file,
// the written text is searched for exact groups, and the file or text is read into another
// database. Objects are matched across databases by handle, since an id belongs to the database it
// came from. The fixture gives a test its own directory and removes it at the end; the free
// functions build the objects and turn handles into the form the script is given. Objects opened
// in a test are closed, by scope or by reset(), before the drawing is saved.
class DxfReactorTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Process id and test name keep runs that go on at the same time out of each other's
    // directories.
    dir = fs::temp_directory_path() / ("vxdxf_reactor_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Saves the drawing and runs the independent check with its expectations.
  std::string saveAndCheck(VxDbDatabase& db, const std::string& name, const std::string& expectations = "") {
    fs::path file = dir / name;
    EXPECT_EQ(db.saveAs(VxString::fromUtf8(file.string())), Vexo::eOk);
    // The expectations are items of the form handle=reactor,reactor with blanks between them, and
    // nothing after the equals sign where no reactor should be left. They are not quoted, so the
    // shell passes them as separate arguments.
    std::string cmd = "/usr/bin/python3 " VX_TEST_SOURCE_DIR "/tests/platform/dxf/check_reactors.py '" +
                      file.string() + "' " + expectations;
    EXPECT_EQ(std::system(cmd.c_str()), 0) << name;
    return file.string();
  }
  fs::path dir;
};

std::string text(VxDbDatabase& db) {
  std::string out;
  EXPECT_EQ(vxdxfWriteString(&db, out), Vexo::eOk);
  return out;
}

// Gives the handle as DXF text has it, in upper-case hexadecimal without leading zeros: 171
// becomes "AB".
std::string hex(VxDbObjectId id) {
  std::ostringstream s;
  s << std::uppercase << std::hex << id.handle();
  return s.str();
}

VxDbObjectId addLine(VxDbDatabase& db) {
  VxDbObjectPointer<VxDbBlockTableRecord> ms(db.modelSpaceId(), VxDb::kForWrite);
  auto line = std::make_unique<VxDbLine>(VxGePoint3d(0, 0, 0), VxGePoint3d(1, 1, 0));
  VxDbEntity* raw = line.get();
  // appendVxDbEntity works on a unique_ptr of the base type, so the line moves into one; raw was
  // taken before that, to close the line afterwards.
  std::unique_ptr<VxDbEntity> e(std::move(line));
  VxDbObjectId id;
  EXPECT_EQ(ms->appendVxDbEntity(id, e), Vexo::eOk);
  EXPECT_EQ(raw->close(), Vexo::eOk);
  return id;
}

// A dictionary in the named objects dictionary: an object every file holds.
VxDbObjectId addDictionary(VxDbDatabase& db, const char16_t* key) {
  VxDbObjectPointer<VxDbDictionary> nod(db.namedObjectsDictionaryId(), VxDb::kForWrite);
  std::unique_ptr<VxDbObject> d = std::make_unique<VxDbDictionary>();
  VxDbObject* raw = d.get();
  VxDbObjectId id;
  EXPECT_EQ(nod->setAt(key, d, id), Vexo::eOk);
  EXPECT_EQ(raw->close(), Vexo::eOk);
  return id;
}

// The reactors are added in the order given, which the tests rely on. A failed ASSERT leaves this
// function but not the test that called it.
void addReactors(VxDbObjectId id, std::initializer_list<VxDbObjectId> reactors) {
  VxDbObjectPointer<VxDbObject> obj(id, VxDb::kForWrite);
  ASSERT_TRUE(obj);
  for (VxDbObjectId r : reactors) ASSERT_EQ(obj->addPersistentReactor(r), Vexo::eOk);
}

// Looks the object up by handle, so the same call works on the drawing written and on the one read
// back. An object that cannot be opened gives an empty list, the same result as an object without
// reactors.
std::vector<VxDbHandle> reactorHandles(VxDbDatabase& db, VxDbHandle h) {
  std::vector<VxDbHandle> out;
  VxDbObjectPointer<VxDbObject> obj(db.getVxDbObjectId(h), VxDb::kForRead);
  if (obj)
    for (VxDbObjectId r : obj->persistentReactors()) out.push_back(r.handle());
  return out;
}

// The first image of model space.
VxDbObjectId firstImage(VxDbDatabase& db) {
  VxDbObjectPointer<VxDbBlockTableRecord> ms(db.modelSpaceId(), VxDb::kForRead);
  for (VxDbObjectId id : ms->entityIds())
    if (VxDbRasterImage::cast(id.stub()->object.get())) return id;
  return {};
}

TEST_F(DxfReactorTest, ReactorHandlesSurviveASaveAndReopen) {
  VxDbDatabase db;
  buildSampleDrawing(db, (dir / "image.png").string());
  VxDbObjectId line = addLine(db), first = addDictionary(db, u"FIRST"), second = addDictionary(db, u"SECOND");
  // The dictionary made second is listed first, so a writer or reader that sorted by handle would
  // be caught.
  addReactors(line, {second, first});
  VxDbObjectId image = firstImage(db);
  ASSERT_FALSE(image.isNull());
  VxDbObjectPointer<VxDbRasterImage> im(image, VxDb::kForRead);
  const VxDbObjectId definition = im->imageDefId(), reactor = im->reactorId(),
                     imageDictionary = VxDbRasterImageDef::imageDictionary(&db);
  // The ids above are copies, so the image can be closed here, before the save.
  im.reset();
  // The definition lists the dictionary that owns it, then its own reactors.
  std::string file =
      saveAndCheck(db, "saved.dxf",
                   hex(line) + "=" + hex(second) + "," + hex(first) + " " + hex(definition) + "=" +
                       hex(imageDictionary) + "," + hex(reactor) + " " + hex(reactor) + "=");
  const std::string written = text(db);
  // The 330 after the closing brace is the owner's group, so the match also shows that the reactor
  // group ends before the owner is written.
  EXPECT_NE(written.find("LINE\n5\n" + hex(line) + "\n102\n{ACAD_REACTORS\n330\n" + hex(second) + "\n330\n" +
                         hex(first) + "\n102\n}\n330\n"),
            std::string::npos);

  VxDbDatabase back(false, true);
  VxString error;
  ASSERT_EQ(vxdxfReadFile(&back, VxString::fromUtf8(file), &error), Vexo::eOk) << error.toUtf8();
  EXPECT_EQ(reactorHandles(back, line.handle()), (std::vector<VxDbHandle>{second.handle(), first.handle()}));
  EXPECT_EQ(reactorHandles(back, definition.handle()), std::vector<VxDbHandle>{reactor.handle()})
      << "the owning dictionary is no reactor of the definition's own";
  VxDbObjectPointer<VxDbRasterImage> imageBack(back.getVxDbObjectId(image.handle()), VxDb::kForRead);
  ASSERT_TRUE(imageBack);
  EXPECT_EQ(imageBack->reactorId().handle(), reactor.handle());
  VxDbObjectPointer<VxDbRasterImageDefReactor> reactorBack(imageBack->reactorId(), VxDb::kForRead);
  ASSERT_TRUE(reactorBack);
  EXPECT_EQ(reactorBack->ownerId(), imageBack->objectId());
  // Both objects are closed before the drawing is written again. Equal text also requires that
  // handles come back unchanged, since the text contains them.
  reactorBack.reset();
  imageBack.reset();
  EXPECT_EQ(text(back), written) << "the next save writes the same file";
}

TEST_F(DxfReactorTest, ErasedAndMissingReactorsAreLeftOut) {
  VxDbDatabase db;
  buildSampleDrawing(db, (dir / "image.png").string());
  // One line keeps a second reactor and the other loses its only one, which covers both a
  // shortened list and an emptied one.
  VxDbObjectId both = addLine(db), alone = addLine(db);
  VxDbObjectId gone = addDictionary(db, u"GONE"), kept = addDictionary(db, u"KEPT");
  addReactors(both, {gone, kept});
  addReactors(alone, {gone});
  {
    // The dictionary is erased after the lines have listed it, and the end of the scope closes it
    // before the save.
    VxDbObjectPointer<VxDbObject> d(gone, VxDb::kForWrite);
    ASSERT_EQ(d->erase(), Vexo::eOk);
  }
  // An image whose reactor was erased: the writer gives it one that its definition lists.
  VxDbObjectId image = firstImage(db);
  VxDbObjectId reactor;
  {
    VxDbObjectPointer<VxDbRasterImage> im(image, VxDb::kForRead);
    reactor = im->reactorId();
  }
  {
    VxDbObjectPointer<VxDbObject> r(reactor, VxDb::kForWrite);
    ASSERT_EQ(r->erase(), Vexo::eOk);
  }
  std::string file = saveAndCheck(db, "erased.dxf", hex(both) + "=" + hex(kept) + " " + hex(alone) + "=");

  // A reactor handle that names nothing in the file is dropped when read.
  std::string damaged = text(db);
  const std::string group = "\n102\n{ACAD_REACTORS\n330\n" + hex(kept) + "\n";
  // Without this check a changed file layout would make replace() throw on a position of npos
  // instead of giving a plain failure.
  ASSERT_NE(damaged.find(group), std::string::npos);
  damaged.replace(damaged.find(group), group.size(),
                  "\n102\n{ACAD_REACTORS\n330\n7AB00\n330\n" + hex(kept) + "\n");
  VxDbDatabase back(false, true);
  VxString error;
  ASSERT_EQ(vxdxfReadString(&back, damaged, &error), Vexo::eOk) << error.toUtf8();
  EXPECT_EQ(reactorHandles(back, both.handle()), std::vector<VxDbHandle>{kept.handle()});
  // Saving once more shows that the dropped handle does not come back and that the other reactor
  // is still there.
  saveAndCheck(back, "read.dxf", hex(both) + "=" + hex(kept));
}

TEST_F(DxfReactorTest, AnotherProgramsImageKeepsItsReactor) {
  fs::path file = dir / "ezdxf_image.dxf";
  std::ofstream(dir / "make.py") << "import sys, ezdxf\n"
                                    "doc = ezdxf.new('R2013')\n"
                                    "d = doc.add_image_def('pic.png', size_in_pixel=(64, 32))\n"
                                    "doc.modelspace().add_image(d, insert=(1, 2), size_in_units=(6.4, 3.2))\n"
                                    "doc.saveas(sys.argv[1])\n";
  // The script needs Python with ezdxf; if either is absent the test fails here and is not
  // skipped.
  ASSERT_EQ(
      std::system(("/usr/bin/python3 '" + (dir / "make.py").string() + "' '" + file.string() + "'").c_str()),
      0);
  VxDbDatabase db(false, true);
  VxString error;
  ASSERT_EQ(vxdxfReadFile(&db, VxString::fromUtf8(file.string()), &error), Vexo::eOk) << error.toUtf8();
  VxDbObjectId image = firstImage(db);
  ASSERT_FALSE(image.isNull());
  VxDbObjectPointer<VxDbRasterImage> im(image, VxDb::kForRead);
  ASSERT_FALSE(im->reactorId().isNull());
  VxDbObjectPointer<VxDbRasterImageDef> def(im->imageDefId(), VxDb::kForRead);
  ASSERT_TRUE(def);
  // The definition must list this reactor and nothing else: comparing the whole vector also
  // catches a duplicate or an extra owner entry.
  EXPECT_EQ(def->persistentReactors(), std::vector<VxDbObjectId>{im->reactorId()});
  VxDbObjectPointer<VxDbRasterImageDefReactor> reactor(im->reactorId(), VxDb::kForRead);
  ASSERT_TRUE(reactor);
  EXPECT_EQ(reactor->ownerId(), image);
  // The handle is turned into text while the image is still open; the next line closes all three
  // objects ahead of the save.
  const std::string expected = hex(im->reactorId());
  reactor.reset(), def.reset(), im.reset();
  const std::string saved = saveAndCheck(db, "saved.dxf");
  std::ifstream in(saved);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(content.find("IMAGEDEF_REACTOR\n5\n" + expected + "\n"), std::string::npos)
      << "the image's reactor keeps its handle";
}

}  // namespace
