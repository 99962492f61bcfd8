// Appending in one pass: the target space, the result lists by kind and their order, purging of
// erased ids, the extents, and the user break polled about every n/500 entities.
#include "import_test_support.h"

namespace {

using namespace ImportTest;

class AppendTest : public ImportFixture {
protected:
  // Each line spans x to x + 1 and 0 to 1 in y, so calls with different x give entities that can
  // be told apart. It is returned as the base type because that is what adopt takes over.
  static std::unique_ptr<VxDbEntity> line(double x) {
    return std::make_unique<VxDbLine>(VxGePoint3d(x, 0, 0), VxGePoint3d(x + 1, 1, 0));
  }
};

TEST_F(AppendTest, EveryKindLandsInItsListAndTheCurrentSpace) {
  auto k = converter();
  k->results().adopt(std::make_unique<VxDbMText>(), 0);
  k->results().adopt(std::make_unique<VxDbPolyline>(), 0);
  // Adopting moved the polyline into the results, so it is reached again as the last created
  // entity. The cast holds only while nothing else is adopted in between.
  EXPECT_EQ(Vexo::eOk, static_cast<VxDbPolyline*>(k->results().createdEntities().back().get())
                           ->addVertexAt(0, VxGePoint2d(0, 0)));
  EXPECT_EQ(Vexo::eOk, static_cast<VxDbPolyline*>(k->results().createdEntities().back().get())
                           ->addVertexAt(1, VxGePoint2d(5, 5)));
  k->results().adopt(std::make_unique<VxDbArc>(VxGePoint3d(0, 0, 0), 2.0, 0.0, 1.0), 0);
  // This circle alone decides the largest x checked below: 20 + 2 = 22, against 5 for the
  // polyline, 4 for the line and at most 2 for the arc.
  k->results().adopt(std::make_unique<VxDbCircle>(VxGePoint3d(20, 0, 0), VxGeVector3d::kZAxis, 2.0), 0);
  k->results().adopt(line(3), 0);
  k->appendToTargetSpace();
  EXPECT_TRUE(k->results().createdEntities().empty());
  EXPECT_EQ(modelSpace().size(), 5u);
  EXPECT_EQ(k->results().ids(KyPdfResultKind::kMText).size(), 1u);
  EXPECT_EQ(k->results().ids(KyPdfResultKind::kPolyline).size(), 1u);
  EXPECT_EQ(k->results().ids(KyPdfResultKind::kArc).size(), 1u);
  EXPECT_EQ(k->results().ids(KyPdfResultKind::kCircle).size(), 1u);
  EXPECT_EQ(k->results().ids(KyPdfResultKind::kOther).size(), 1u) << "lines go to the other list";

  std::vector<VxDbObjectId> plain, block;
  k->collectResultIds(plain, false);
  ASSERT_EQ(plain.size(), 5u);
  EXPECT_EQ(plain[0], k->results().ids(KyPdfResultKind::kMText)[0]);
  EXPECT_EQ(plain[4], k->results().ids(KyPdfResultKind::kOther)[0]);

  VxDbExtents e;
  k->resultExtents(e);
  EXPECT_NEAR(e.maxPoint().x, 22, 1e-9);

  {
    // The inner scope ends the write access before the results are read again.
    VxDbObjectPointer<VxDbEntity> mtext(k->results().ids(KyPdfResultKind::kMText)[0], VxDb::kForWrite);
    EXPECT_EQ(Vexo::eOk, mtext->erase());
  }
  // The vector still holds five ids here. A size of 4 afterwards shows that the call replaces the
  // content; adding to it would give 9.
  k->collectResultIds(plain, false);
  EXPECT_EQ(plain.size(), 4u) << "an erased entity is no longer returned";
}

TEST_F(AppendTest, ImagesComeFirstInBlockOrderAndErasedResultsGiveThePage) {
  auto k = converter();
  k->results().adopt(line(0), 0);
  k->appendToTargetSpace();
  const VxDbObjectId line0 = k->results().ids(KyPdfResultKind::kOther)[0];
  k->results().adopt(line(1), 0);
  k->appendToTargetSpace();
  // The lists grow over several appends: the second line lands at index 1, behind the id of the
  // first pass.
  const VxDbObjectId line1 = k->results().ids(KyPdfResultKind::kOther)[1];
  // The same id now stands in two lists, and a line can play the image because filing goes by the
  // given kind. Duplicates are kept, so the block order is line1, line0, line1.
  k->results().file(KyPdfResultKind::kRasterImage, line1, std::nullopt);
  std::vector<VxDbObjectId> block;
  k->collectResultIds(block, true);
  ASSERT_EQ(block.size(), 3u);
  EXPECT_EQ(block[0], line1) << "images come first";
  EXPECT_EQ(block[2], line1) << "and the other list comes last";
  {
    VxDbObjectPointer<VxDbEntity> e(line1, VxDb::kForWrite);
    EXPECT_EQ(Vexo::eOk, e->erase());
  }
  // Erasing the one entity drops both of its entries, which takes the result from three ids to
  // one.
  k->collectResultIds(block, true);
  ASSERT_EQ(block.size(), 1u);
  EXPECT_EQ(block[0], line0);
  k->setPageExtents(VxDbExtents(VxGePoint3d(0, 0, 0), VxGePoint3d(300, 200, 0)));
  {
    VxDbObjectPointer<VxDbEntity> e(block[0], VxDb::kForWrite);
    EXPECT_EQ(Vexo::eOk, e->erase());
  }
  VxDbExtents extents;
  // With every result erased no entity can supply extents, so the page's box is returned.
  k->resultExtents(extents);
  EXPECT_EQ(extents.maxPoint(), VxGePoint3d(300, 200, 0));
}

TEST_F(AppendTest, PaperSpaceOnlyWithTileModeZeroAndTheLayoutViewport) {
  struct Case {
    short tilemode, cvport;
    bool paper;
  } cases[] = {{1, 2, false}, {0, 1, true}, {0, 2, false}};
  for (const Case& c : cases) {
    setShort(u"TILEMODE", c.tilemode);
    setShort(u"CVPORT", c.cvport);
    // A fresh converter for each case keeps the list at one id, so index 0 is this case's line.
    auto k = converter();
    k->results().adopt(line(0), 0);
    k->appendToTargetSpace();
    ASSERT_EQ(k->results().ids(KyPdfResultKind::kOther).size(), 1u);
    VxDbObjectPointer<VxDbEntity> e(k->results().ids(KyPdfResultKind::kOther)[0], VxDb::kForRead);
    EXPECT_EQ(e->ownerId() == db->paperSpaceId(), c.paper);
  }
}

TEST_F(AppendTest, UserBreakIsPolledEveryStepAndKeepsWhatWasAppended) {
  // A break polled before index i leaves i entities appended. With 499 entities the step is 499 /
  // 500 = 0 in integers, so the first poll comes before index 1 and 498 entities stay behind.
  struct Case {
    int entities, breakAtPoll;
    size_t appended;
  } cases[] = {
      {499, 1, 1},   // polled before every entity but the first
      {1000, 1, 3},  // first poll before index 3 (threshold 2)
      {1000, 2, 5},  // then before index 5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entities);
    // A new database for each case keeps the model space count from adding up. The assignment
    // destroys the previous one, so the working database must be set again at once.
    db = std::make_unique<VxDbDatabase>();
    vxdbHostApplicationServices()->setWorkingDatabase(db.get());
    auto k = converter();
    for (int i = 0; i < c.entities; ++i) k->results().adopt(line(i), 0);
    vxedScheduleUserBreak(c.breakAtPoll);
    k->appendToTargetSpace();
    EXPECT_TRUE(k->cancelled());
    EXPECT_EQ(modelSpace().size(), c.appended);
    EXPECT_EQ(k->results().createdEntities().size(), static_cast<size_t>(c.entities) - c.appended);
  }
}

TEST_F(AppendTest, ATargetSpaceThatCannotBeOpenedIsAFailureNotASuccess) {
  VxDbDatabase empty(false);
  vxdbHostApplicationServices()->setWorkingDatabase(&empty);
  auto k = converter();
  k->results().adopt(line(0), 0);
  EXPECT_FALSE(k->appendToTargetSpace());
  EXPECT_EQ(k->results().createdEntities().size(), 1u) << "kept, and deleted with the converter";
  EXPECT_TRUE(k->results().ids(KyPdfResultKind::kOther).empty());
  // The same converter succeeds on the second try, so the target space is looked up at each
  // append. The switch back must also come before the local database goes out of scope.
  vxdbHostApplicationServices()->setWorkingDatabase(db.get());
  EXPECT_TRUE(k->appendToTargetSpace());
  EXPECT_EQ(k->results().ids(KyPdfResultKind::kOther).size(), 1u);
}

TEST_F(AppendTest, NothingToAppendStartsNoMeter) {
  // Clears any meter left over from earlier, so the check below speaks for this append alone.
  vxedRestoreStatusBar();
  auto k = converter();
  k->appendToTargetSpace();
  EXPECT_FALSE(vxedProgressMeterActive());
}

TEST_F(AppendTest, MovedToTheBottomOfTheDrawOrder) {
  auto k = converter();
  for (int i = 0; i < 3; ++i) k->results().adopt(line(i), 0);
  k->appendToTargetSpace();
  // The last line is moved because it would otherwise not be first; moving index 0 would prove
  // nothing.
  moveToBottomOfDrawOrder(db.get(), {k->results().ids(KyPdfResultKind::kOther)[2]});
  VxDbObjectPointer<VxDbBlockTableRecord> space(db->modelSpaceId(), VxDb::kForRead);
  VxDbObjectPointer<VxDbDictionary> dict(space->extensionDictionary(), VxDb::kForRead);
  ASSERT_TRUE(dict);
  VxDbObjectId sortId;
  ASSERT_EQ(dict->getAt(u"VEXO_SORTENTS", sortId), Vexo::eOk);
  VxDbObjectPointer<VxDbSortentsTable> sort(sortId, VxDb::kForRead);
  std::vector<VxDbObjectId> order;
  ASSERT_EQ(sort->getFullDrawOrder(order), Vexo::eOk);
  // The full order lists all three lines although only one was moved, and its first entry is the
  // bottom.
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], k->results().ids(KyPdfResultKind::kOther)[2]);
}

}  // namespace
