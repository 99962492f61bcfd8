// The drawing's visibility switch: which layers it hides, the reactors and the cursor badge of
// hidden-drawing mode, the events that bring the drawing back, the sinks, and the zoom to a
// markup rectangle.
#include <gtest/gtest.h>

#include "ed/vxed_editor.h"
#include "gs/vxgs_display.h"
#include "markup_test_support.h"
#include "rx/vxdb_host_services.h"
#include "vxtvq/vxtvq_markup.h"
#include "vxtvq_markup_manager.h"

using namespace markup_test;

namespace {

// Records what it is told; may call the switch again from inside the notification.
struct RecordingSink : VxTvqMarkupEventSink {
  // The calls in the order they arrived, so a test can check both how many notifications came and
  // which state and database each carried.
  std::vector<std::pair<bool, VxDbDatabase*>> heard;
  // Result of the nested switch. It starts as eOk, so a refusal seen by a test must come from a
  // nested call that really ran.
  Vexo::ErrorStatus reentered = Vexo::eOk;
  bool reenter = false;
  void visibilityChanged(bool visible, VxDbDatabase* db) override {
    heard.emplace_back(visible, db);
    // The nested call asks for the opposite state on the same database. The notification is
    // recorded first, so it counts even when the nested call is refused.
    if (reenter) reentered = SetVexoVisibility(!visible, db);
  }
};

// Adds a closed layer to the drawing and returns its id, which the tests use to ask about the
// layer's display. The table stays open for write until the function returns.
VxDbObjectId addLayer(VxDbDatabase& db, const char16_t* name, bool off, bool frozen) {
  VxDbObjectPointer<VxDbLayerTable> table(db.layerTableId(), VxDb::kForWrite);
  auto layer = std::make_unique<VxDbLayerTableRecord>();
  layer->setName(name);
  layer->setIsOff(off);
  (void)layer->setIsFrozen(frozen);
  // The record is passed on through a pointer of the base record type. The raw pointer is taken
  // before the add, because the layer still has to be closed afterwards and the smart pointer may
  // no longer hold it.
  std::unique_ptr<VxDbSymbolTableRecord> record = std::move(layer);
  VxDbSymbolTableRecord* raw = record.get();
  VxDbObjectId id;
  table->add(id, record);
  raw->close();
  return id;
}

// Gives each test a fresh working database and a sink linked into the event source's list. The
// list outlives the test, so the fixture has to leave it as it found it.
class MarkupVisibilityTest : public testing::Test {
protected:
  void SetUp() override {
    m_db = std::make_unique<VxDbDatabase>();
    vxdbHostApplicationServices()->setWorkingDatabase(m_db.get());
    m_source = getVxTvqMarkupEventSource();
    ASSERT_NE(m_source, nullptr);
    // The old head is saved in the sink before the head is replaced; the other way round, the
    // sinks already in the list would be lost. The count is kept in step by hand.
    m_sink.next = m_source->first;
    m_source->first = &m_sink;
    ++m_source->count;
  }
  // Shows the drawing first, while the database and the sink still exist. The unlinking assumes
  // that the fixture's sink is still the head of the list: a sink linked in front of it would be
  // dropped too.
  void TearDown() override {
    (void)SetVexoVisibility(true, m_db.get());
    m_source->first = m_sink.next;
    --m_source->count;
    vxdbHostApplicationServices()->setWorkingDatabase(nullptr);
  }
  VxTvqMarkupManager& manager() { return VxTvqMarkupManager::instance(); }

  std::unique_ptr<VxDbDatabase> m_db;
  VxTvqMarkupEventSource* m_source = nullptr;
  RecordingSink m_sink;
};

}  // namespace

TEST_F(MarkupVisibilityTest, HidingLeavesOffAndFrozenLayersAloneAndShowingBringsTheRestBack) {
  const VxDbObjectId shown = addLayer(*m_db, u"Walls", false, false),
                     off = addLayer(*m_db, u"Off", true, false),
                     frozen = addLayer(*m_db, u"Frozen", false, true);
  ASSERT_EQ(SetVexoVisibility(false, m_db.get()), Vexo::eOk);
  EXPECT_FALSE(vxgsLayerDisplayVisible(shown));
  EXPECT_FALSE(vxgsLayerDisplayVisible(m_db->layerZero()));
  // The query reports what the switch has hidden, not whether a layer is off or frozen. These two
  // were not displayed before, so the switch leaves them out and they still answer true.
  EXPECT_TRUE(vxgsLayerDisplayVisible(off));
  EXPECT_TRUE(vxgsLayerDisplayVisible(frozen));
  ASSERT_EQ(SetVexoVisibility(true, m_db.get()), Vexo::eOk);
  EXPECT_TRUE(vxgsLayerDisplayVisible(shown));
  ASSERT_EQ(m_sink.heard.size(), 2u);
  EXPECT_EQ(m_sink.heard[0], std::make_pair(false, m_db.get()));
  EXPECT_EQ(m_sink.heard[1].first, true);
}

TEST_F(MarkupVisibilityTest, HidingTwiceWatchesOnceAndShowsOneBadge) {
  // The editor and the cursor badges are shared with whatever ran before, so the test compares
  // against counts taken at the start instead of fixed numbers.
  const size_t editorReactors = vxedEditor()->reactorCount();
  const size_t badges = vxedSupplementalCursorImageCount();
  ASSERT_EQ(SetVexoVisibility(false, m_db.get()), Vexo::eOk);
  ASSERT_EQ(SetVexoVisibility(false, m_db.get()), Vexo::eOk);
  ASSERT_NE(manager().databaseReactor, nullptr);
  EXPECT_EQ(manager().databaseReactor->databases().size(), 1u);
  EXPECT_EQ(vxedEditor()->reactorCount(), editorReactors + 1);
  EXPECT_TRUE(manager().documentReactorAdded);
  EXPECT_EQ(vxedSupplementalCursorImageCount(), badges + 1);
  EXPECT_EQ(vxDocManager()->curDocument()->inputPointManager()->monitorCount(), 1u);
  ASSERT_EQ(SetVexoVisibility(true, m_db.get()), Vexo::eOk);
  // The reactor object survives the return to visible; only its list of watched databases is
  // emptied.
  EXPECT_EQ(manager().databaseReactor->databases().size(), 0u);
  EXPECT_EQ(vxedEditor()->reactorCount(), editorReactors);
  EXPECT_FALSE(manager().documentReactorAdded);
  EXPECT_EQ(vxedSupplementalCursorImageCount(), badges);
  EXPECT_EQ(vxDocManager()->curDocument()->inputPointManager()->monitorCount(), 0u);
}

TEST_F(MarkupVisibilityTest, EventsThatBringTheDrawingBack) {
  const VxDbObjectId walls = addLayer(*m_db, u"Walls", false, false);
  struct Case {
    const char* what;
    std::function<void(VxDbDatabase&)> event;
    // Whether the event must end hidden mode. It also decides whether the sink must have been
    // told.
    bool showsAgain;
  } cases[] = {
      {"command zoom", [](VxDbDatabase&) { vxedEditor()->fireCommandWillStart(u"zoom"); }, false},
      {"command PaN", [](VxDbDatabase&) { vxedEditor()->fireCommandWillStart(u"PaN"); }, false},
      {"command LINE", [](VxDbDatabase&) { vxedEditor()->fireCommandWillStart(u"LINE"); }, true},
      {"a database notification without an object",
       [](VxDbDatabase& db) { VxTvqMarkupManager::instance().databaseReactor->objectModified(&db, nullptr); },
       false},
      {"an object appended to the drawing",
       [](VxDbDatabase& db) {
         // The block and the new entity are both closed by the time the event returns, so the
         // checks run with nothing left open.
         VxDbObjectPointer<VxDbBlockTableRecord> space(db.modelSpaceId(), VxDb::kForWrite);
         VxDbEntity* line = new VxDbSolid(VxGePoint3d(0, 0, 0), VxGePoint3d(1, 0, 0), VxGePoint3d(0, 1, 0));
         space->appendVxDbEntity(line);
         line->close();
       },
       true},
      {"the document becoming current", [](VxDbDatabase&) { vxDocManager()->workingDatabaseChanged(); },
       true},
  };
  // Each case starts hidden and ends visible, so no case depends on the one before. The sink's
  // list is cleared after the hiding, which leaves only what the event itself caused.
  for (const Case& c : cases) {
    ASSERT_EQ(SetVexoVisibility(false, m_db.get()), Vexo::eOk) << c.what;
    m_sink.heard.clear();
    c.event(*m_db);
    EXPECT_EQ(vxgsLayerDisplayVisible(walls), c.showsAgain) << c.what;
    if (c.showsAgain) {
      ASSERT_FALSE(m_sink.heard.empty()) << c.what;
      // Only the last notification is compared, so an event may cause more than one as long as the
      // drawing ends up visible.
      EXPECT_EQ(m_sink.heard.back(), std::make_pair(true, m_db.get())) << c.what;
    } else {
      EXPECT_TRUE(m_sink.heard.empty()) << c.what;
    }
    // After an event that already showed the drawing, this call also checks that showing a visible
    // drawing succeeds.
    ASSERT_EQ(SetVexoVisibility(true, m_db.get()), Vexo::eOk);
  }
}

TEST_F(MarkupVisibilityTest, RefusalsAndReentry) {
  m_sink.heard.clear();
  EXPECT_EQ(SetVexoVisibility(false, nullptr), Vexo::eMissingPrerequisite);
  EXPECT_TRUE(m_sink.heard.empty());
  // A sink that switches again from its notification is refused instead of recursing.
  m_sink.reenter = true;
  EXPECT_EQ(SetVexoVisibility(false, m_db.get()), Vexo::eOk);
  // The outer call still succeeds. The refused inner call sends no notification, so the sink hears
  // one and not two.
  EXPECT_EQ(m_sink.reentered, Vexo::eStateMismatch);
  EXPECT_EQ(m_sink.heard.size(), 1u);
  m_sink.reenter = false;
  // Without sinks nobody is told, and the list is still there.
  m_source->first = m_sink.next;
  --m_source->count;
  const std::int32_t others = m_source->count;
  m_sink.heard.clear();
  EXPECT_EQ(SetVexoVisibility(true, m_db.get()), Vexo::eOk);
  EXPECT_TRUE(m_sink.heard.empty());
  EXPECT_EQ(getVxTvqMarkupEventSource(), m_source);
  EXPECT_EQ(m_source->count, others);
  // The sink is linked again because TearDown unlinks it; otherwise the count would be lowered
  // twice for one sink.
  m_sink.next = m_source->first;
  m_source->first = &m_sink;
  ++m_source->count;
}

TEST_F(MarkupVisibilityTest, ZoomCentresTheRectangleWhicheverWayRoundTheCornersCome) {
  vxedSetViewportWindowSize(kWidth, kHeight);
  const double lowerLeft[3] = {10, 20, 0}, upperRight[3] = {50, 40, 0}, upperLeft[3] = {10, 40, 0},
               lowerRight[3] = {50, 20, 0};
  // The same rectangle given by both diagonals in both directions. Its centre is (10 + 50) / 2 =
  // 30 by (20 + 40) / 2 = 30, and its size is 40 by 20.
  const std::pair<const double*, const double*> orders[] = {
      {lowerLeft, upperRight}, {upperRight, lowerLeft}, {upperLeft, lowerRight}, {lowerRight, upperLeft}};
  for (const auto& [a, b] : orders) {
    ASSERT_EQ(TvqMarkupZoom(a, b), Vexo::eOk);
    VxEdView view;
    ASSERT_EQ(vxedGetCurrentView(view), Vexo::eOk);
    EXPECT_NEAR(view.centerPoint.x, 30, 1e-9);
    EXPECT_NEAR(view.centerPoint.y, 30, 1e-9);
    EXPECT_NEAR(view.width, 40, 1e-9);
    EXPECT_NEAR(view.height, 20, 1e-9);
  }
  // A rectangle without extent and a missing corner are both refused.
  EXPECT_EQ(TvqMarkupZoom(lowerLeft, lowerLeft), Vexo::eInvalidInput);
  EXPECT_EQ(TvqMarkupZoom(nullptr, lowerLeft), Vexo::eInvalidInput);
}

TEST_F(MarkupVisibilityTest, ADrawingThatGoesWhileHiddenLeavesNoHiddenLayersBehind) {
  // A second database, apart from the fixture's, so that it can be destroyed while hidden and
  // TearDown still has a live one to show.
  auto drawing = std::make_unique<VxDbDatabase>();
  const VxDbObjectId walls = addLayer(*drawing, u"Walls", false, false);
  ASSERT_EQ(SetVexoVisibility(false, drawing.get()), Vexo::eOk);
  ASSERT_FALSE(vxgsLayerDisplayVisible(walls));
  drawing.reset();
  // The id is used here only to look up the display state; the layer it named is gone. The hidden
  // mark and the watch on the database must have gone with it.
  EXPECT_TRUE(vxgsLayerDisplayVisible(walls));
  EXPECT_EQ(VxTvqMarkupManager::instance().databaseReactor->databases().size(), 0u);
}
