// DXF files: an independent reader accepts what we write, our reader reads it back to an
// equal drawing, and damaged files give clear errors and leave the database as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "dxf/vxdxf_file.h"
#include "region/vxdb_region.h"
#include "sample_drawing.h"

namespace fs = std::filesystem;

namespace {

// Tests the DXF writer and reader against each other and against Python scripts that create, check
// or compare files. The usual path is to build or read a drawing, write it, read the result into a
// second database and compare the written texts, with a look at single objects where equal text
// would not show that they were modelled. Damage tests change a good text, by fixed cases or by
// random edits, and then look at the error and at what the database holds. The fixture supplies a
// temporary directory; tests that work purely in memory do without it.
class DxfTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vxdxf_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// This text is the tests' measure of equality: two drawings count as equal when they are written
// as the same string. That covers handles and order as well as values.
std::string text(VxDbDatabase& db) {
  std::string out;
  EXPECT_EQ(vxdxfWriteString(&db, out), Vexo::eOk);
  return out;
}

TEST_F(DxfTest, EzdxfReadsTheSampleDrawingWithoutAuditErrors) {
  VxDbDatabase db;
  buildSampleDrawing(db, (dir / "image.png").string());
  fs::path file = dir / "sample.dxf";
  ASSERT_EQ(db.saveAs(VxString::fromUtf8(file.string())), Vexo::eOk);
  std::string cmd = "/usr/bin/python3 " VX_TEST_SOURCE_DIR "/tests/platform/dxf/check_dxf.py '" +
                    file.string() + "' sample";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

TEST_F(DxfTest, ReadingBackGivesAnEqualDrawing) {
  VxDbDatabase db;
  buildSampleDrawing(db, (dir / "image.png").string());
  fs::path file = dir / "sample.dxf";
  ASSERT_EQ(db.saveAs(VxString::fromUtf8(file.string())), Vexo::eOk);
  VxDbDatabase back(false, true);
  VxString error;
  ASSERT_EQ(vxdxfReadFile(&back, VxString::fromUtf8(file.string()), &error), Vexo::eOk) << error.toUtf8();
  // A value lost by the writer would be absent from both texts and go unnoticed here, which is why
  // single values are checked below.
  EXPECT_EQ(text(back), text(db));
  // And the objects are there as objects: the polyline keeps its widths and bulges.
  VxDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(vxdbOpenObject(ms, back.modelSpaceId(), VxDb::kForRead), Vexo::eOk);
  std::vector<VxDbObjectId> ids = ms->entityIds();
  EXPECT_EQ(Vexo::eOk, ms->close());
  // The sample appends 13 entities to model space before the draw-order step and 4 classic ones
  // after it. The paper space line and the entities inside the glyph block do not count. This is
  // an ASSERT because the next line indexes the list.
  ASSERT_EQ(ids.size(), 17u);
  // Index 1 is the closed polyline with four vertices, the second entity the sample appends.
  VxDbObjectPointer<VxDbPolyline> pl(ids[1], VxDb::kForRead);
  ASSERT_TRUE(pl);
  double b = 0, sw = 0, ew = 0;
  EXPECT_EQ(Vexo::eOk, pl->getBulgeAt(0, b));
  EXPECT_EQ(Vexo::eOk, pl->getWidthsAt(1, sw, ew));
  // Reals can be compared exactly, since the writer gives enough digits to restore the same
  // double.
  EXPECT_EQ(b, 0.5);
  EXPECT_EQ(ew, 0.3);
  EXPECT_EQ(pl->layer(), VxString(u"0"));
}

TEST_F(DxfTest, ReadsDrawingsWrittenByAnotherProgram) {
  for (const char* version : {"R2000", "R2013", "R2018"}) {
    fs::path file = dir / (std::string("ezdxf_") + version + ".dxf");
    std::string cmd = "/usr/bin/python3 " VX_TEST_SOURCE_DIR "/tests/platform/dxf/make_ezdxf_drawing.py '" +
                      file.string() + "' " + version;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << version;
    VxDbDatabase db(false, true);
    VxString error;
    ASSERT_EQ(vxdxfReadFile(&db, VxString::fromUtf8(file.string()), &error), Vexo::eOk)
        << version << ": " << error.toUtf8();
    VxDbObjectPointer<VxDbBlockTableRecord> ms(db.modelSpaceId(), VxDb::kForRead);
    std::vector<std::string> kinds;
    // The class name is read through the stub without opening the entity. The names are sorted so
    // that the comparison below does not depend on the order in the file.
    for (VxDbObjectId id : ms->entityIds()) kinds.push_back(id.stub()->object->className());
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<std::string>{"VxDbArc", "VxDbBlockReference", "VxDbCircle", "VxDbEllipse",
                                               "VxDbHatch", "VxDbLine", "VxDbMText", "VxDbPolyline",
                                               "VxDbSolid", "VxDbSpline"}))
        << version;
    // Unlike the list of kinds, this depends on order: the first entity in the file has to be the
    // line.
    VxDbObjectPointer<VxDbLine> line(ms->entityIds()[0], VxDb::kForRead);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->layer(), VxString(u"L1"));
    EXPECT_EQ(line->colorIndex(), 3);
    // The fit-point spline passes through its fit points.
    for (VxDbObjectId id : ms->entityIds())
      if (auto sp = VxDbSpline::cast(id.stub()->object.get())) {
        VxGePoint3d p;
        double end = 0;
        EXPECT_EQ(Vexo::eOk, sp->getEndParam(end));
        // Parameter 1.0 must land on the inner fit point (1, 2, 0) and the end parameter on the
        // last one, (4, 0, 0). The points are computed from the curve, hence a tolerance and not
        // an exact comparison.
        EXPECT_EQ(Vexo::eOk, sp->getPointAtParam(1.0, p));
        EXPECT_TRUE(p.isEqualTo(VxGePoint3d(1, 2, 0), VxGeTol(1e-9, 1e-9))) << version;
        EXPECT_EQ(Vexo::eOk, sp->getPointAtParam(end, p));
        EXPECT_TRUE(p.isEqualTo(VxGePoint3d(4, 0, 0), VxGeTol(1e-9, 1e-9))) << version;
      }
    // The drawing is also written out again and checked, so reading another program's file has to
    // leave a database that can be saved.
    fs::path back = dir / (std::string("back_") + version + ".dxf");
    ASSERT_EQ(db.saveAs(VxString::fromUtf8(back.string())), Vexo::eOk);
    std::string check =
        "/usr/bin/python3 " VX_TEST_SOURCE_DIR "/tests/platform/dxf/check_dxf.py '" + back.string() + "'";
    EXPECT_EQ(std::system(check.c_str()), 0) << version;
  }
}

TEST_F(DxfTest, OpenThenSaveKeepsEveryEntityAndObject) {
  fs::path file = dir / "every.dxf";
  std::string make = "/usr/bin/python3 " VX_TEST_SOURCE_DIR "/tests/platform/dxf/make_ezdxf_every_kind.py '" +
                     file.string() + "'";
  ASSERT_EQ(std::system(make.c_str()), 0);
  VxDbDatabase db(false, true);
  VxString error;
  ASSERT_EQ(vxdxfReadFile(&db, VxString::fromUtf8(file.string()), &error), Vexo::eOk) << error.toUtf8();
  // Text, points and vertex polylines are modelled; the kinds the database does not model are kept.
  VxDbObjectPointer<VxDbBlockTableRecord> ms(db.modelSpaceId(), VxDb::kForRead);
  std::map<std::string, int> kinds;
  for (VxDbObjectId id : ms->entityIds()) {
    VxDbObject* o = id.stub()->object.get();
    auto raw = VxDbRawEntity::cast(o);
    // The prefix keeps an entity held as read apart from a modelled one: a polyline of a kind that
    // is not modelled counts as "raw POLYLINE", the others under their class names.
    ++kinds[raw ? "raw " + raw->kind() : std::string(o->className())];
  }
  // Comparing the whole map catches a lost entity, an extra one, and one that moved between
  // modelled and kept.
  EXPECT_EQ(kinds, (std::map<std::string, int>{
                       {"VxDbLine", 1},       {"VxDbPolyline", 1},       {"VxDbCircle", 1},
                       {"VxDbArc", 1},        {"VxDbEllipse", 1},        {"VxDbSpline", 1},
                       {"VxDbMText", 1},      {"VxDbHatch", 1},          {"VxDbSolid", 1},
                       {"VxDbText", 2},       {"VxDbPoint", 1},          {"VxDb2dPolyline", 1},
                       {"VxDb3dPolyline", 1}, {"VxDbBlockReference", 1}, {"raw 3DFACE", 1},
                       {"raw LEADER", 1},     {"raw XLINE", 1},          {"raw RAY", 1},
                       {"raw TRACE", 1},      {"raw DIMENSION", 1},      {"raw MLINE", 1},
                       {"raw POLYLINE", 1},   {"raw WIPEOUT", 1},        {"raw MESH", 1},
                       {"raw INSERT", 1}}));
  for (VxDbObjectId id : ms->entityIds()) {
    if (auto pl = VxDb2dPolyline::cast(id.stub()->object.get())) {
      ASSERT_EQ(pl->numVerts(), 3u);
      EXPECT_EQ(pl->vertices()[0], (VxDb2dPolyline::Vertex{VxGePoint2d(0, 0), 0.5, 0.1, 0.2, 0}));
      EXPECT_EQ(pl->elevation(), 2.5);
      EXPECT_TRUE(pl->isClosed());
      double end = 0;
      VxGePoint3d p;
      ASSERT_EQ(pl->getEndParam(end), Vexo::eOk);
      // A closed polyline of three vertices has three segments, so its parameter runs from 0 to 3.
      // Parameter 1.0 is then the second vertex, (1, 0), raised to the elevation of 2.5.
      EXPECT_EQ(end, 3.0);
      ASSERT_EQ(pl->getPointAtParam(1.0, p), Vexo::eOk);
      EXPECT_TRUE(p.isEqualTo(VxGePoint3d(1, 0, 2.5)));
    } else if (auto tx = VxDbText::cast(id.stub()->object.get());
               tx && tx->textString() == VxString(u"Hello")) {
      EXPECT_TRUE(tx->position().isEqualTo(VxGePoint3d(1, 2, 0)));
      // The expected angle is 30 degrees given in radians: DXF text stores degrees, the database
      // works in radians.
      EXPECT_DOUBLE_EQ(tx->rotation(), 30 * M_PI / 180);
      EXPECT_EQ(tx->height(), 2.5);
      EXPECT_EQ(tx->layer(), VxString(u"T"));
      VxDbObjectPointer<VxDbTextStyleTableRecord> style(tx->textStyle(), VxDb::kForRead);
      EXPECT_EQ(style->getName(), VxString(u"OpenSans"));
    }
  }
  // Model space is closed before the drawing is saved.
  ms.reset();
  fs::path saved = dir / "saved.dxf";
  ASSERT_EQ(db.saveAs(VxString::fromUtf8(saved.string())), Vexo::eOk);
  // The script is given the original and the saved file, so the comparison does not rest on our
  // own reader.
  std::string compare = "/usr/bin/python3 " VX_TEST_SOURCE_DIR "/tests/platform/dxf/compare_dxf.py '" +
                        file.string() + "' '" + saved.string() + "'";
  EXPECT_EQ(std::system(compare.c_str()), 0);
  // What was kept is kept again, unchanged, by the next round.
  VxDbDatabase again(false, true);
  ASSERT_EQ(vxdxfReadFile(&again, VxString::fromUtf8(saved.string()), &error), Vexo::eOk) << error.toUtf8();
  EXPECT_EQ(text(again), text(db));
}

TEST_F(DxfTest, KeptEntitiesSaveTheirChangedProperties) {
  VxDbDatabase db(false, true);
  VxString error;
  ASSERT_EQ(vxdxfReadFile(&db,
                          VxString::fromUtf8(VX_TEST_SOURCE_DIR
                                             "/tests/platform/dxf/fuzz/corpus/classic_and_kept_kinds.dxf"),
                          &error),
            Vexo::eOk)
      << error.toUtf8();
  // Finds the first kept 3DFACE, or null. The pointer is to an object the database owns, so it is
  // good only while that database lives, and it is used here without opening the entity.
  auto face = [](VxDbDatabase& d) -> VxDbRawEntity* {
    VxDbObjectPointer<VxDbBlockTableRecord> ms(d.modelSpaceId(), VxDb::kForRead);
    for (VxDbObjectId id : ms->entityIds())
      if (auto raw = VxDbRawEntity::cast(id.stub()->object.get()); raw && raw->kind() == "3DFACE") return raw;
    return nullptr;
  };
  VxDbRawEntity* read = face(db);
  ASSERT_NE(read, nullptr);
  const std::string before = text(db);
  // Reading must not count as a change by itself, or untouched entities would look edited.
  EXPECT_FALSE(read->propertiesChanged());
  {
    // The scope closes the entity before the save below.
    VxDbObjectPointer<VxDbRawEntity> edit(read->objectId(), VxDb::kForWrite);
    ASSERT_EQ(edit->setColorIndex(3), Vexo::eOk);
    ASSERT_EQ(edit->setLineWeight(VxDb::kLnWt050), Vexo::eOk);
  }
  fs::path saved = dir / "edited.dxf";
  ASSERT_EQ(db.saveAs(VxString::fromUtf8(saved.string())), Vexo::eOk);
  VxDbDatabase back(false, true);
  ASSERT_EQ(vxdxfReadFile(&back, VxString::fromUtf8(saved.string()), &error), Vexo::eOk) << error.toUtf8();
  VxDbRawEntity* again = face(back);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->colorIndex(), 3);
  EXPECT_EQ(again->lineWeight(), VxDb::kLnWt050);
  EXPECT_EQ(again->layer(), read->layer());
  // Everything but the properties is as read: the corners are there, once each.
  auto corners = [](const VxDbRawEntity* e) {
    int n = 0;
    // Codes 10 to 13 hold the x values of a face's four corners, so a record with each corner once
    // gives 4. Properties written next to a second copy of the geometry would give more.
    for (const VxDbRawGroup& g : e->record().groups) n += g.code >= 10 && g.code <= 13;
    return n;
  };
  EXPECT_EQ(corners(again), 4);
  EXPECT_EQ(corners(again), corners(read));
  EXPECT_NE(text(back), before);
  std::string check =
      "/usr/bin/python3 " VX_TEST_SOURCE_DIR "/tests/platform/dxf/check_dxf.py '" + saved.string() + "'";
  EXPECT_EQ(std::system(check.c_str()), 0);
}

TEST_F(DxfTest, WritingNeverLeavesABrokenFile) {
  VxDbDatabase db;
  // The parent directory does not exist, so the file cannot be created. The empty directory
  // afterwards shows that neither a partial file, a temporary one nor the directory "missing" was
  // left behind.
  EXPECT_EQ(db.saveAs(VxString::fromUtf8((dir / "missing" / "x.dxf").string())), Vexo::eFileNotWritten);
  EXPECT_TRUE(fs::is_empty(dir));
}

// A block of the given name and comment added to the drawing.
void addCommentedBlock(VxDbDatabase& db, const char16_t* name, const std::u16string& comment) {
  VxDbObjectPointer<VxDbBlockTable> t(db.blockTableId(), VxDb::kForWrite);
  auto rec = std::make_unique<VxDbBlockTableRecord>();
  EXPECT_EQ(Vexo::eOk, rec->setName(name));
  EXPECT_EQ(Vexo::eOk, rec->setComments(VxString(comment)));
  // The record moves into a pointer of the base type that add works on, and raw is kept to close
  // it afterwards.
  std::unique_ptr<VxDbSymbolTableRecord> r(rec.release());
  VxDbSymbolTableRecord* raw = r.get();
  VxDbObjectId id;
  ASSERT_EQ(t->add(id, r), Vexo::eOk);
  EXPECT_EQ(Vexo::eOk, raw->close());
}

// An entity appended to the drawing's model space.
void addToModelSpace(VxDbDatabase& db, std::unique_ptr<VxDbEntity> e) {
  VxDbBlockTableRecord* ms = nullptr;
  EXPECT_EQ(Vexo::eOk, vxdbOpenObject(ms, db.modelSpaceId(), VxDb::kForWrite));
  VxDbObjectId id;
  EXPECT_EQ(Vexo::eOk, ms->appendVxDbEntity(id, e));
  EXPECT_EQ(Vexo::eOk, ms->close());
}

// The one entity of the model space of a drawing read back.
VxDbObjectId onlyEntity(VxDbDatabase& back) {
  VxDbObjectPointer<VxDbBlockTableRecord> bms(back.modelSpaceId(), VxDb::kForRead);
  EXPECT_EQ(bms->entityIds().size(), 1u);
  // A wrong count is reported but does not stop the test. An empty model space gives a null id, so
  // the caller has to check that it could open the entity.
  return bms->entityIds().empty() ? VxDbObjectId() : bms->entityIds()[0];
}

TEST(DxfText, OutsideStringsCannotBreakTheLineFramingAndReadBackUnchanged) {
  // A control character becomes a caret and the character 64 places higher: line feed, 10, becomes
  // ^J, since J is 74. A real caret gets a blank after it, so that it cannot be taken for the
  // start of such a pair.
  EXPECT_EQ(vxdxfSafeText(u"a\nb\rc\td^e"), "a^Jb^Mc^Id^ e");
  // With the second argument true a line feed becomes the paragraph code \P of multiline text,
  // while a tab still takes the caret form.
  EXPECT_EQ(vxdxfSafeText(u"a\nb\tc", true), "a\\Pb^Ic");
  // A caret before a character that forms no known pair, or at the very end, stays as it is.
  EXPECT_EQ(vxdxfUnescapeText("a^Jb^ c^zd^"), VxString(u"a\nb^c^zd^"));
  // A block comment of every control character (a glyph block of code 1 to 31) and text
  // made to look like DXF framing survive a round trip as they were.
  VxDbDatabase db;
  std::u16string nasty;
  for (char16_t c = 1; c < 0x20; ++c) nasty += c;
  // The tail looks like the end of a DXF file, and its ^J is two ordinary characters that must not
  // come back as a line feed. The string now holds two real line feeds, code 10 from the loop and
  // the one before EOF.
  nasty += u"0\nEOF^J";
  addCommentedBlock(db, u"000a", nasty);
  auto mt = std::make_unique<VxDbMText>();
  EXPECT_EQ(Vexo::eOk, mt->setContents(VxString(nasty)));
  addToModelSpace(db, std::move(mt));
  std::string out = text(db);
  VxDbDatabase back(false);
  VxString error;
  ASSERT_EQ(vxdxfReadString(&back, out, &error), Vexo::eOk) << error.toUtf8();
  VxDbObjectPointer<VxDbBlockTableRecord> glyph(back.blockId(u"000a"), VxDb::kForRead);
  ASSERT_TRUE(glyph);
  EXPECT_EQ(glyph->comments(), VxString(nasty));
  VxDbObjectPointer<VxDbMText> text(onlyEntity(back), VxDb::kForRead);
  ASSERT_TRUE(text);
  std::u16string want = nasty;
  // Multiline text stores line feeds as \P, so they do not come back as they were. The same line
  // stands twice because the first call replaces the first line feed and the second call then
  // finds the other.
  want.replace(want.find(u'\n'), 1, u"\\P");
  want.replace(want.find(u'\n'), 1, u"\\P");
  EXPECT_EQ(text->contents(), VxString(want));
}

TEST(DxfText, LongValuesAndLongPolylinesAreWrittenWhole) {
  // A value longer than the writer's blocks and a polyline of many blocks' worth of groups.
  VxDbDatabase db;
  std::u16string comment;
  for (int i = 0; i < 100000; ++i) comment += static_cast<char16_t>(u'a' + i % 26);
  addCommentedBlock(db, u"long", comment);
  auto pl = std::make_unique<VxDbPolyline>();
  for (unsigned k = 0; k < 20000; ++k)
    EXPECT_EQ(Vexo::eOk, pl->addVertexAt(k, {k * 0.1, std::sin(k * 0.01)}, k % 3 ? 0.0 : 1.0 / (k + 3)));
  addToModelSpace(db, std::move(pl));
  std::string out = text(db);
  VxDbDatabase back(false);
  VxString error;
  ASSERT_EQ(vxdxfReadString(&back, out, &error), Vexo::eOk) << error.toUtf8();
  VxDbObjectPointer<VxDbBlockTableRecord> block(back.blockId(u"long"), VxDb::kForRead);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->comments(), VxString(comment));
  VxDbObjectPointer<VxDbPolyline> line(onlyEntity(back), VxDb::kForRead);
  ASSERT_TRUE(line);
  ASSERT_EQ(line->numVerts(), 20000u);
  // Steps of 997 give 21 samples spread over the whole line. As 997 leaves a remainder of 1 when
  // divided by 3, the samples fall on vertices with and without a bulge.
  for (unsigned k = 0; k < 20000; k += 997) {
    VxGePoint2d p;
    double b = 0;
    EXPECT_EQ(Vexo::eOk, line->getPointAt(k, p));
    EXPECT_EQ(Vexo::eOk, line->getBulgeAt(k, b));
    EXPECT_EQ(p.x, k * 0.1) << k;  // reals are written in their shortest exact form
    EXPECT_EQ(p.y, std::sin(k * 0.01)) << k;
    EXPECT_EQ(b, k % 3 ? 0.0 : 1.0 / (k + 3)) << k;
  }
  // And the text of the drawing read back is the text written.
  EXPECT_EQ(text(back), out);
}

// Damaged files: each gives eInvalidInput with a message and leaves the database alone.
struct Damage {
  const char* name;
  // Takes the text of a good drawing and returns the damaged one.
  std::function<std::string(const std::string&)> change;
  // A part of the error message that has to appear, so that a case cannot pass because some other
  // error came first.
  const char* message;
};

TEST_F(DxfTest, DamagedFilesGiveClearErrorsAndChangeNothing) {
  VxDbDatabase source;
  buildSampleDrawing(source, "image.png");
  std::string good = text(source);
  // Changes the first match and nothing else. If the pattern is not found the text stays good, the
  // read succeeds and the case fails, so a pattern that no longer fits the sample does not go
  // unnoticed.
  auto replace = [](std::string s, const std::string& from, const std::string& to) {
    size_t at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
  };
  // The patterns rest on values of the sample drawing: the 4 of a polyline's vertex count, the 2
  // loops of the hatch, the 8 knots of the spline, and the block reference at x = 100. Changing
  // these values there means changing the cases here. Huge counts must be refused by a check and
  // not be taken as a size to allocate.
  const Damage cases[] = {
      {"truncated in the middle",
       [](const std::string& s) { return s.substr(0, s.find("0\nENDSEC\n0\nSECTION\n2\nOBJECTS")); },
       "no ENDSEC"},
      {"truncated inside a pair",
       [](const std::string& s) { return s.substr(0, s.find("AcDbPolyline") + 5); }, "no ENDBLK"},
      {"no EOF", [](const std::string& s) { return s.substr(0, s.rfind("EOF")); }, "ends in the middle"},
      {"no EOF after the last section", [](const std::string& s) { return s.substr(0, s.rfind("0\nEOF")); },
       "without EOF"},
      {"group code is not a number", [&](const std::string& s) { return replace(s, "\n90\n", "\nX0\n"); },
       "group code"},
      {"number is not a number",
       [&](const std::string& s) { return replace(s, "\n40\n2.5\n", "\n40\n2,5x\n"); }, "number"},
      {"huge vertex count",
       [&](const std::string& s) { return replace(s, "\n90\n4\n", "\n90\n999999999999\n"); }, "vertex count"},
      {"vertex count too small", [&](const std::string& s) { return replace(s, "\n90\n4\n", "\n90\n3\n"); },
       "vertices"},
      {"huge hatch loop count",
       [&](const std::string& s) { return replace(s, "\n91\n2\n", "\n91\n2147483647\n"); }, "loop count"},
      {"control character in a layer name",
       [&](const std::string& s) { return replace(s, "\n2\nLocked\n", std::string("\n2\nLo\x01ked\n")); },
       "invalid name"},
      {"duplicate handle",
       [&](const std::string& s) { return replace(s, "\nLINE\n5\n", "\nLINE\n5\n1\n5\n"); }, "twice"},
      {"handle at the top of its range",
       [&](const std::string& s) { return replace(s, "\nLINE\n5\n", "\nLINE\n5\nFFFFFFFFFFFFFFFF\n5\n"); },
       "out of range"},
      {"missing block",
       [&](const std::string& s) { return replace(s, "\n2\nGlyph 0041\n10\n100", "\n2\nNope\n10\n100"); },
       "missing block"},
      {"spline knots do not agree",
       [&](const std::string& s) { return replace(s, "\n72\n8\n", "\n72\n9\n"); }, "spline"},
      {"vertices without their end",
       [&](const std::string& s) { return replace(s, "\nSEQEND\n", "\nENDBLK\n"); }, "no SEQEND"},
      {"a vertex on its own", [&](const std::string& s) { return replace(s, "\nPOLYLINE\n", "\nVERTEX\n"); },
       "without the entity"},
      {"a vertex that is not a number",
       [&](const std::string& s) { return replace(s, "\nAcDb2dVertex\n10\n", "\nAcDb2dVertex\n10\nx"); },
       "number"},
      {"empty file", [](const std::string&) { return std::string(); }, "EOF"},
      {"binary noise", [](const std::string&) { return std::string("\x00\xff\x12\n\n\n", 6); }, "group code"},
  };
  for (const Damage& c : cases) {
    // Each case starts from a database that already holds a drawing, so the comparison at the end
    // shows that a failed read keeps the old contents, not merely that it adds nothing.
    VxDbDatabase db;
    buildSampleDrawing(db, "image.png");
    std::string before = text(db);
    VxString error;
    EXPECT_EQ(vxdxfReadString(&db, c.change(good), &error), Vexo::eInvalidInput) << c.name;
    EXPECT_NE(error.toUtf8().find(c.message), std::string::npos) << c.name << ": " << error.toUtf8();
    EXPECT_EQ(text(db), before) << c.name;
  }
}

TEST_F(DxfTest, HugeNormalsKeepTheirDirection) {
  // A normal too long to square is still a direction: it is normalised, never written as zero.
  VxDbDatabase db;
  // Squaring 1e308 overflows to infinity, and dividing by an infinite length would give a zero
  // vector. The true direction has x = z = sqrt(0.5), about 0.707.
  auto circle = std::make_unique<VxDbCircle>(VxGePoint3d(1, 2, 3), VxGeVector3d(1e308, 0, 1e308), 2.0);
  EXPECT_NEAR(circle->normal().x, std::sqrt(0.5), 1e-12);
  VxDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(vxdbOpenObject(ms, db.modelSpaceId(), VxDb::kForWrite), Vexo::eOk);
  VxDbObjectId id;
  std::unique_ptr<VxDbEntity> e(circle.release());
  ASSERT_EQ(ms->appendVxDbEntity(id, e), Vexo::eOk);
  EXPECT_EQ(Vexo::eOk, ms->close());
  std::string written = text(db);
  size_t at = written.find("\n210\n");
  ASSERT_NE(at, std::string::npos);
  // Looks at the start of the first normal in the text: a value of 0 straight after code 210 would
  // mean that its x part was lost.
  EXPECT_EQ(written.substr(at, 30).find("\n210\n0\n"), std::string::npos) << written.substr(at, 30);
  // Read with the normal made huge in the file: the same circle comes back.
  std::string huge = std::regex_replace(written, std::regex("\n210\n[^\n]*\n220\n[^\n]*\n230\n[^\n]*\n"),
                                        "\n210\n1e308\n220\n0\n230\n1e308\n");
  // Makes sure the pattern matched; otherwise the test would go on with the unchanged text and
  // prove nothing.
  ASSERT_NE(huge, written);
  VxDbDatabase back;
  VxString error;
  ASSERT_EQ(vxdxfReadString(&back, huge, &error), Vexo::eOk) << error.toUtf8();
  VxDbBlockTableRecord* space = VxDbBlockTableRecord::cast(back.modelSpaceId().stub()->object.get());
  // back starts with the default drawing, and reading replaces its contents, so the circle must be
  // the one entity there.
  ASSERT_EQ(space->entityIds().size(), 1u);
  auto c = VxDbCircle::cast(space->entityIds()[0].stub()->object.get());
  ASSERT_NE(c, nullptr);
  EXPECT_NEAR(c->normal().x, std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(c->normal().z, std::sqrt(0.5), 1e-12);
  // DXF gives a circle's centre in a coordinate system derived from the normal, so a wrong
  // direction would move the centre too. The tolerance allows for rounding in the conversion.
  EXPECT_NEAR(c->center().distanceTo(VxGePoint3d(1, 2, 3)), 0, 1e-9);
}

TEST_F(DxfTest, MissingFileIsCannotOpen) {
  VxDbDatabase db;
  // A missing file has its own error code, different from the eInvalidInput of a damaged one.
  EXPECT_EQ(db.readDwgFile(VxString::fromUtf8((dir / "none.dxf").string())), Vexo::eCannotOpenFile);
}

}  // namespace

namespace {

// Thousands of damaged copies of a real drawing (bytes changed, lines dropped or repeated,
// cut anywhere): the reader either reads them or reports an error, and never crashes, hangs
// or changes the database on failure.
TEST(DxfDamage, MutatedDrawingsNeverCrashTheReader) {
  VxDbDatabase source;
  buildSampleDrawing(source, "image.png");
  std::string ours;
  ASSERT_EQ(vxdxfWriteString(&source, ours), Vexo::eOk);
  // And a drawing of another program, with the kinds that are kept as read.
  std::ifstream in(VX_TEST_SOURCE_DIR "/tests/platform/dxf/fuzz/corpus/classic_and_kept_kinds.dxf",
                   std::ios::binary);
  std::string theirs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(theirs.empty());
  for (const std::string& good : {ours, theirs}) {
    // The fixed seed, set anew for each drawing, makes a failing run repeat exactly.
    uint64_t seed = 12345;
    auto rnd = [&](uint64_t n) {
      // The product wraps round, which unsigned arithmetic allows and this kind of generator
      // needs. The upper bits are used because the low ones repeat after short periods. For n = 0
      // the result is 0, which avoids a division by zero.
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      return n ? static_cast<size_t>((seed >> 33) % n) : 0;
    };
    const char noise[] = "0\n-1\n99999999999999999999\n1e308\nnan\n\x01\xff 5\n330\nZZ\n";
    int read = 0;
    for (int i = 0; i < 1500; ++i) {
      std::string s = good;
      int edits = 1 + static_cast<int>(rnd(4));
      for (int k = 0; k < edits; ++k) {
        size_t at = rnd(s.size());
        switch (rnd(4)) {
          case 0:
            // Overwrites one byte with a character from the noise: digits, signs, line feeds and
            // odd bytes that are likely to upset numbers and line framing. The 1 taken from sizeof
            // leaves out the closing null.
            s[at] = noise[rnd(sizeof noise - 1)];
            break;
          case 1:
            // Removes up to 63 bytes, often across a line end, which shifts the pairing of codes
            // and values after it.
            s.erase(at, rnd(64));
            break;
          case 2:
            // Repeats a piece of up to 199 bytes at another place, which can give duplicate
            // handles or nested sections. substr makes a copy, so inserting into the same string
            // is well defined.
            s.insert(at, s.substr(rnd(s.size()), rnd(200)));
            break;
          default:
            // Cuts the text off, as an interrupted copy would.
            s.resize(at);
            break;
        }
      }
      // The database starts without the default drawing, so after a failed read it must hold no
      // objects at all.
      VxDbDatabase db(false);
      VxString error;
      if (vxdxfReadString(&db, s, &error) == Vexo::eOk) {
        ++read;
        std::string again;
        EXPECT_EQ(vxdxfWriteString(&db, again), Vexo::eOk);
        // What is written can always be read again.
        VxDbDatabase back(false);
        EXPECT_EQ(vxdxfReadString(&back, again, &error), Vexo::eOk) << error.toUtf8();
      } else {
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(db.allObjectIds().empty());
      }
    }
    // If no copy were ever read, the success branch and its second round trip would never have
    // run.
    EXPECT_GT(read, 0);
  }
}

}  // namespace

namespace {

TEST(DxfRegions, RegionsAreWrittenAsTheirRingsUnderFreshHandles) {
  VxDbDatabase db;
  auto region = std::make_unique<VxDbRegion>();
  VxDbRegion::Area a;
  a.outer = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  a.holes = {{{1, 1}, {2, 1}, {2, 2}}};
  // Using the same area twice gives rings at equal positions, which must still be written as
  // separate entities.
  EXPECT_EQ(Vexo::eOk, region->setAreas({a, a}));
  VxDbObjectPointer<VxDbBlockTableRecord> ms(db.modelSpaceId(), VxDb::kForWrite);
  VxDbObjectId id;
  VxDbEntity* raw = region.get();
  std::unique_ptr<VxDbEntity> e(region.release());
  ASSERT_EQ(ms->appendVxDbEntity(id, e), Vexo::eOk);
  EXPECT_EQ(Vexo::eOk, raw->close());
  // Closes model space before the drawing is written.
  ms.reset();
  std::string out;
  ASSERT_EQ(vxdxfWriteString(&db, out), Vexo::eOk);
  VxDbDatabase back(false);
  VxString error;
  ASSERT_EQ(vxdxfReadString(&back, out, &error), Vexo::eOk) << error.toUtf8();
  VxDbObjectPointer<VxDbBlockTableRecord> bms(back.modelSpaceId(), VxDb::kForRead);
  EXPECT_EQ(bms->entityIds().size(), 4u);  // two areas of an outer ring and a hole
  // The header's handle seed lies above every handle in the file.
  size_t at = out.find("$HANDSEED\n5\n");
  // The marker "$HANDSEED\n5\n" is 12 characters long, so the value starts at at + 12 and runs to
  // the next line feed. Handles are hexadecimal, hence base 16.
  VxDbHandle seed = std::stoull(out.substr(at + 12, out.find('\n', at + 12) - at - 12), nullptr, 16);
  // One region became four entities, so the writer had to hand out handles the drawing did not
  // have. The seed is the next free handle and must lie strictly above these too, or a later
  // object could get one already in use.
  for (VxDbObjectId oid : back.allObjectIds()) EXPECT_LT(oid.handle(), seed);
}

}  // namespace
