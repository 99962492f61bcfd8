// The join passes (tight polyline join, looser polyline-and-arc join with a tolerance relative to
// the distance from the origin, arcs turned into polylines, closing ends snapped) and the block
// pass (name from the PDF file, made unique, result moved into one inserted block).
#include <typeinfo>

#include "import_test_support.h"
#include "pdf/fake/pdf_fake.h"

namespace {

using namespace ImportTest;
namespace Fake = VxPdf::Fake;

// Runs the join passes and the block pass directly on small sets of curves. Tests normally adopt
// the curves, append them to the database, call a pass and then look at the ids that are still
// live, since joined or moved entities are erased but stay in the lists. The block tests also need
// a PDF document, because the block takes its name from the document's path; a fake engine
// supplies one.
class JoinBlockTest : public ImportFixture {
protected:
  static std::unique_ptr<VxDbPolyline> polyline(std::initializer_list<VxGePoint2d> points,
                                                uint16_t color = 7) {
    auto p = std::make_unique<VxDbPolyline>();
    // Using the current vertex count as the index appends the points in the order given.
    for (const VxGePoint2d& pt : points) EXPECT_EQ(Vexo::eOk, p->addVertexAt(p->numVerts(), pt));
    EXPECT_EQ(Vexo::eOk, p->setColorIndex(color));
    return p;
  }
  // The order of the ids is kept, so a test can name a survivor by its position.
  static std::vector<VxDbObjectId> live(const std::vector<VxDbObjectId>& ids) {
    std::vector<VxDbObjectId> out;
    for (VxDbObjectId id : ids)
      if (!id.isErased()) out.push_back(id);
    return out;
  }
  static unsigned vertexCount(VxDbObjectId id) {
    VxDbObjectPointer<VxDbPolyline> p(id, VxDb::kForRead);
    // An id that cannot be opened gives 0, which fails the comparison in the test instead of using
    // a null object.
    return p ? p->numVerts() : 0;
  }
  // One empty page is enough: the block tests adopt their entities by hand and take only the path
  // from the document.
  std::unique_ptr<VxPdf::PDFDoc> document(const std::u16string& path) {
    Fake::FakeDocumentRecord record;
    record.pages.emplace_back();
    engine.addDocument(path, std::move(record));
    return engine.openPDFDocument(path, std::u16string());
  }
  // As a fixture member the engine outlives the documents that the test bodies hold as locals.
  Fake::FakePDFEngine engine;
};

TEST_F(JoinBlockTest, FirstPassJoinsExactEndsOnlyAndTheSecondThePreciseGap) {
  auto k = converter();
  k->results().adopt(polyline({{0, 0}, {0.2, 0}}), 0);
  k->results().adopt(polyline({{0.2, 0}, {0.2, 0.2}}), 0);
  k->results().adopt(polyline({{0.2, 0.2}, {0.4, 0.2}}), 0);
  // Near the origin, scale x 1e-3 apart: too far for the first pass, close enough for the second.
  k->results().adopt(polyline({{0, 0.5}, {0.3, 0.5}}), 0);
  k->results().adopt(polyline({{0.301, 0.5}, {0.6, 0.5}}), 0);
  k->appendToTargetSpace();
  k->joinPass();
  std::vector<VxDbObjectId> left = live(k->results().ids(KyPdfResultKind::kPolyline));
  // Of five polylines the first three share end points exactly and become one with the vertices
  // (0,0), (0.2,0), (0.2,0.2), (0.4,0.2). The other two, 0.001 apart, are left alone.
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(vertexCount(left[0]), 4u) << "three end-to-end polylines become one";
  k->joinPassTwoLists();
  left = live(k->results().ids(KyPdfResultKind::kPolyline));
  ASSERT_EQ(left.size(), 2u);
  // Closing the gap turns the two facing ends into one vertex, so 2 + 2 vertices become 3.
  EXPECT_EQ(vertexCount(left[1]), 3u);
}

TEST_F(JoinBlockTest, SecondPassToleranceStaysAbsoluteFarFromTheOrigin) {
  // joinTol 0.04: at x = 500 the join gets 0.04 / 500, which the relative join scales back.
  struct Case {
    double gap;
    size_t left;
  } cases[] = {{0.03, 1}, {0.05, 2}, {1.0, 2}};
  // Without the division the relative join would allow 0.04 * 500 = 20 and close all three gaps;
  // the case with gap 1.0 would catch that. With it the limit is 0.04 again, so 0.03 joins and
  // 0.05 does not.
  for (const Case& c : cases) {
    // The database keeps the polylines of earlier cases, but a new converter lists only its own
    // two, so the count is per case.
    auto k = converter();
    k->results().adopt(polyline({{490, 10}, {500, 10}}), 0);
    k->results().adopt(polyline({{500 + c.gap, 10}, {510, 10}}), 0);
    k->appendToTargetSpace();
    k->joinPassTwoLists();
    EXPECT_EQ(live(k->results().ids(KyPdfResultKind::kPolyline)).size(), c.left) << "gap " << c.gap;
  }
}

TEST_F(JoinBlockTest, ArcLeadingAChainBecomesThePolylineOfTheJoin) {
  auto k = converter();
  // The arc runs from (1,0) to (0,1), exactly where the polyline begins.
  auto arc = std::make_unique<VxDbArc>(VxGePoint3d(0, 0, 0), 1.0, 0.0, M_PI / 2);
  EXPECT_EQ(Vexo::eOk, arc->setColorIndex(7));
  // The arc leads the chain: the pass lists polylines first, so both are filed as arcs.
  std::unique_ptr<VxDbEntity> first = std::move(arc), second = polyline({{0, 1}, {-2, 1}});
  VxDbObjectId arcId, lineId;
  ASSERT_EQ(postToCurrentSpace(db.get(), first, arcId), Vexo::eOk);
  ASSERT_EQ(postToCurrentSpace(db.get(), second, lineId), Vexo::eOk);
  k->results().file(KyPdfResultKind::kArc, arcId, std::nullopt);
  k->results().file(KyPdfResultKind::kArc, lineId, std::nullopt);
  k->joinPassTwoLists();
  EXPECT_TRUE(arcId.isErased()) << "the arc is replaced";
  // An arc cannot hold further segments, so a new polyline takes its place and is filed under
  // kOther, not in the arc list.
  ASSERT_EQ(k->results().ids(KyPdfResultKind::kOther).size(), 1u);
  VxDbObjectPointer<VxDbPolyline> joined(k->results().ids(KyPdfResultKind::kOther)[0], VxDb::kForRead);
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->numVerts(), 3u);
  double bulge = 0;
  EXPECT_EQ(Vexo::eOk, joined->getBulgeAt(0, bulge));
  // A bulge is the tangent of a quarter of the arc's angle: 90 degrees give tan(22.5 degrees),
  // about 0.414.
  EXPECT_NEAR(bulge, std::tan(M_PI / 8), 1e-9) << "the arc survives as a bulge";
  EXPECT_TRUE(k->results().ids(KyPdfResultKind::kArc)[0].isErased()) << "the polyline was joined into it";
}

TEST_F(JoinBlockTest, JoinedRingGetsItsLastVertexOnItsFirst) {
  auto k = converter();
  k->results().adopt(polyline({{0, 0}, {10, 0}, {10, 10}}), 0);
  // The halves meet at (10,10). The free end stops about 0.014 from the start, within the join
  // tolerance of 0.04 but not on it.
  k->results().adopt(polyline({{10, 10}, {0, 10}, {0.01, 0.01}}), 0);
  k->appendToTargetSpace();
  k->joinPassTwoLists();
  const std::vector<VxDbObjectId> left = live(k->results().ids(KyPdfResultKind::kPolyline));
  ASSERT_EQ(left.size(), 1u);
  VxDbObjectPointer<VxDbPolyline> ring(left[0], VxDb::kForRead);
  VxGePoint2d first, last;
  EXPECT_EQ(Vexo::eOk, ring->getPointAt(0, first));
  EXPECT_EQ(Vexo::eOk, ring->getPointAt(ring->numVerts() - 1, last));
  // Compared exactly on purpose: the last vertex must receive the first one's coordinates, not
  // merely lie within tolerance. The ring still has no closed flag, so both vertices remain.
  EXPECT_EQ(first.x, last.x);
  EXPECT_EQ(first.y, last.y);
  EXPECT_FALSE(ring->isClosed());
}

TEST_F(JoinBlockTest, CurvesOfDifferentColoursStaySeparate) {
  auto k = converter();
  // The ends coincide at (1,0), so neither pass has a gap to object to and colour alone keeps the
  // two apart.
  k->results().adopt(polyline({{0, 0}, {1, 0}}, 1), 0);
  k->results().adopt(polyline({{1, 0}, {2, 0}}, 5), 0);
  k->appendToTargetSpace();
  k->joinPass();
  k->joinPassTwoLists();
  EXPECT_EQ(live(k->results().ids(KyPdfResultKind::kPolyline)).size(), 2u);
}

TEST_F(JoinBlockTest, ResultMovesIntoABlockNamedAfterTheFileMadeUnique) {
  struct Case {
    std::u16string path;
    const char16_t* name;
  } cases[] = {
      {u"/data/plans/plan.rev.pdf", u"plan.rev"},
      {u"C:\\work\\plan.rev.pdf", u"plan.rev1"},
      {u"plan.rev.pdf", u"plan.rev2"},
      {u"/x/a<b.pdf", u"a$b"},
  };
  for (const Case& c : cases) {
    auto pdf = document(c.path);
    ASSERT_TRUE(pdf);
    // The block bit, 1, is not in mode 6; the pass is called directly here.
    auto k = std::make_unique<KyPdfToKrt>(pdf.get(), KyPdfToKrt::ImportOptions{6, 8}, texts());
    k->setBlockInsertionPoint(VxGePoint3d(100, 50, 0));
    k->results().adopt(polyline({{0, 0}, {1, 1}}), 0);
    k->results().adopt(std::make_unique<VxDbCircle>(VxGePoint3d(3, 3, 0), VxGeVector3d::kZAxis, 1.0), 0);
    k->appendToTargetSpace();
    // The source ids are noted before the pass, which leaves copies in the block and erases the
    // originals.
    const std::vector<VxDbObjectId> sources = {k->results().ids(KyPdfResultKind::kPolyline)[0],
                                               k->results().ids(KyPdfResultKind::kCircle)[0]};
    k->createBlockFromImport(db.get());
    const VxDbObjectId block = db->blockId(VxString(c.name));
    ASSERT_FALSE(block.isNull()) << VxString(c.name).toUtf8();
    VxDbObjectPointer<VxDbBlockTableRecord> record(block, VxDb::kForRead);
    EXPECT_EQ(record->entityIds().size(), 2u);
    for (VxDbObjectId id : sources) EXPECT_TRUE(id.isErased());
    // The reference is the only entry under kOther, so later steps can find the block through the
    // result lists.
    ASSERT_EQ(k->results().ids(KyPdfResultKind::kOther).size(), 1u);
    VxDbObjectPointer<VxDbBlockReference> ref(k->results().ids(KyPdfResultKind::kOther)[0], VxDb::kForRead);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->blockTableRecord(), block);
    EXPECT_TRUE(ref->position().isEqualTo(VxGePoint3d(100, 50, 0)));
  }
}

TEST_F(JoinBlockTest, BlockPassWithoutResultOrWithABreakAddsNoReference) {
  auto pdf = document(u"/d/empty.pdf");
  auto k = std::make_unique<KyPdfToKrt>(pdf.get(), KyPdfToKrt::ImportOptions{6, 8}, texts());
  // With empty result lists the pass leaves the database without a block, so no empty definition
  // is created.
  k->createBlockFromImport(db.get());
  EXPECT_TRUE(db->blockId(VxString(u"empty")).isNull());

  k->results().adopt(polyline({{0, 0}, {1, 1}}), 0);
  k->appendToTargetSpace();
  // The first poll comes at the start of the pass, before anything is copied.
  vxedScheduleUserBreak(1);
  k->createBlockFromImport(db.get());
  EXPECT_TRUE(k->cancelled());
  EXPECT_TRUE(db->blockId(VxString(u"empty")).isNull());
  EXPECT_FALSE(k->results().ids(KyPdfResultKind::kPolyline)[0].isErased()) << "the source entities stay";
}

// A break after the block was filled undoes the pass whole: no block, no reference, every
// source entity as it was, so no geometry is left twice.
TEST_F(JoinBlockTest, BreakDuringThePassUndoesItWhole) {
  auto pdf = document(u"/d/many.pdf");
  for (int breakAt : {2, 3}) {
    SCOPED_TRACE(breakAt == 2 ? "after the clone" : "while erasing the sources");
    // Each round gets its own database, as the sources of the first round would otherwise be
    // counted in the second. The new one must be made the working database again because the old
    // one is gone.
    db = std::make_unique<VxDbDatabase>();
    vxdbHostApplicationServices()->setWorkingDatabase(db.get());
    auto k = std::make_unique<KyPdfToKrt>(pdf.get(), KyPdfToKrt::ImportOptions{6, 8}, texts());
    // Sixty sources make the pass poll while it is erasing. A break at poll 3 comes when indices 0
    // to 2 are already erased, so the undo has to bring those back as well.
    for (int i = 0; i < 60; ++i) k->results().adopt(polyline({{0, 2.0 * i}, {1, 2.0 * i}}), 0);
    k->appendToTargetSpace();
    const size_t before = modelSpace().size();
    // Polls: at the start, after the clone, then before index 3 (60 / 25 = 2 per step).
    vxedScheduleUserBreak(breakAt);
    k->createBlockFromImport(db.get());
    vxedScheduleUserBreak(0);
    EXPECT_TRUE(k->cancelled());
    EXPECT_TRUE(db->blockId(VxString(u"many")).isNull());
    size_t live = 0;
    for (VxDbObjectId id : modelSpace()) live += !id.isErased();
    EXPECT_EQ(live, before) << "the sources only, no reference";
    for (VxDbObjectId id : k->results().ids(KyPdfResultKind::kPolyline)) EXPECT_FALSE(id.isErased());
  }
}

}  // namespace
