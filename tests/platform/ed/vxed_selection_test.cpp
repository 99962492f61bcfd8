// Selection over a small drawing: window, crossing, polygons, picks, filters, the pick-first
// set, the interactive prompt with its keyword callback, and the entity pick.
#include "ed/vxed_selection.h"

#include <gtest/gtest.h>

#include "db/vxdb_curves.h"
#include "db/vxdb_database.h"
#include "ed/vxed_editor.h"
#include "ed/vxed_prompt.h"
#include "ed/vxed_view.h"
#include "ed_test_support.h"
#include "rx/vxdb_host_services.h"

namespace {

// Two lines, a closed square polyline and a circle in model space, and a line on a locked
// layer; the view shows them all.
class SelectionTest : public ::testing::Test {
protected:
  // The working database is set before anything is zoomed or appended. The append order line,
  // diagonal, square, circle, locked matters: the expected lists in the tests follow it, and the
  // last one appended is what "_L" has to find.
  void SetUp() override {
    VxRxVariablesDictionary::get()->resetToDefaults();
    vxdbHostApplicationServices()->setWorkingDatabase(&m_db);
    EXPECT_EQ(Vexo::eOk, vxedGetCurrentView(m_savedView));
    EXPECT_EQ(Vexo::eOk, vxedZoomWindow(VxGePoint3d(-10, -10, 0), VxGePoint3d(70, 50, 0)));
    line = append(std::make_unique<VxDbLine>(VxGePoint3d(0, 0, 0), VxGePoint3d(10, 0, 0)));
    diagonal = append(std::make_unique<VxDbLine>(VxGePoint3d(20, 20, 0), VxGePoint3d(30, 30, 0)));
    auto square = std::make_unique<VxDbPolyline>();
    const double corners[4][2] = {{40, 0}, {50, 0}, {50, 10}, {40, 10}};
    for (unsigned i = 0; i < 4; ++i)
      EXPECT_EQ(Vexo::eOk, square->addVertexAt(i, VxGePoint2d(corners[i][0], corners[i][1])));
    square->setClosed(true);
    this->square = append(std::move(square));
    circle = append(std::make_unique<VxDbCircle>(VxGePoint3d(5, 20, 0), VxGeVector3d(0, 0, 1), 2));

    // The layer is added before the line that names it. A raw pointer is kept because add() gets
    // the unique_ptr itself and the record still has to be closed afterwards.
    VxDbLayerTable* layers = nullptr;
    ASSERT_EQ(m_db.getLayerTable(layers, VxDb::kForWrite), Vexo::eOk);
    std::unique_ptr<VxDbSymbolTableRecord> record = std::make_unique<VxDbLayerTableRecord>();
    VxDbLayerTableRecord* layer = static_cast<VxDbLayerTableRecord*>(record.get());
    EXPECT_EQ(Vexo::eOk, layer->setName(u"LOCKED"));
    layer->setIsLocked(true);
    VxDbObjectId layerId;
    ASSERT_EQ(layers->add(layerId, record), Vexo::eOk);
    EXPECT_EQ(Vexo::eOk, layer->close());
    EXPECT_EQ(Vexo::eOk, layers->close());
    auto onLocked = std::make_unique<VxDbLine>(VxGePoint3d(0, 40, 0), VxGePoint3d(10, 40, 0));
    EXPECT_EQ(Vexo::eOk, onLocked->setLayer(u"LOCKED"));
    locked = append(std::move(onLocked));
  }
  // The view goes back while the database is still the working one. The pick-first set lives
  // outside the fixture and may hold ids from m_db, which is destroyed after this, so it is
  // emptied to keep them out of the next test.
  void TearDown() override {
    EXPECT_EQ(Vexo::eOk, vxedSetCurrentView(m_savedView));
    vxdbHostApplicationServices()->setWorkingDatabase(nullptr);
    vxedClearPickFirst();
  }

  // The raw pointer is taken first because the unique_ptr is handed over by reference, and the
  // entity still has to be closed through a pointer once it is in model space.
  VxDbObjectId append(std::unique_ptr<VxDbEntity> entity) {
    VxDbObjectPointer<VxDbBlockTableRecord> space(m_db.modelSpaceId(), VxDb::kForWrite);
    VxDbEntity* raw = entity.get();
    VxDbObjectId id;
    EXPECT_EQ(space->appendVxDbEntity(id, entity), Vexo::eOk);
    EXPECT_EQ(Vexo::eOk, raw->close());
    return id;
  }

  VxDbDatabase m_db;
  VxEdView m_savedView;
  VxDbObjectId line, diagonal, square, circle, locked;
};

// Gives the ids in the set's own order, so comparing them with a vector checks the order as well
// as the members.
std::vector<VxDbObjectId> idsOf(const VxEdSelectionSet& ss) {
  return ss.ids();
}

// A command function takes no arguments and returns nothing, so usePickFirst() leaves its count
// here for the test to read.
size_t g_pickFirstSeen = 0;
// Writes the count only when "_I" succeeds. Otherwise the old value stays, which is why the test
// sets it to 0 before running the command.
void usePickFirst() {
  VxEdSelectionSet ss;
  if (vxedSSGet(u"_I", nullptr, ss) == VXED_NORMAL) g_pickFirstSeen = ss.length();
}

TEST_F(SelectionTest, WindowCrossingAndPolygons) {
  // A window needs the whole entity inside, a crossing only a part of it. The box x 5..6 cuts the
  // line that runs from x 0 to 10, so "_W" misses it and "_C" takes it. The square counts as its
  // outline: the box 44..46 by 4..6 lies within it and touches no edge, while x 48..52 cuts the
  // edge at x 50. The last case includes the line on the locked layer, since locking alone does
  // not keep an entity out.
  struct Case {
    const char* name;
    const char16_t* mode;
    VxGePoint3d a, b;
    std::vector<VxDbObjectId> expected;
  } cases[] = {
      {"windowHoldsTheWholeLine", u"_W", {-1, -1, 0}, {11, 1, 0}, {line}},
      {"windowMissesAPartOfALine", u"_W", {5, -1, 0}, {6, 1, 0}, {}},
      {"crossingTakesAPartOfALine", u"_C", {5, -1, 0}, {6, 1, 0}, {line}},
      {"crossingInsideTheSquareOnlyMissesIt", u"_C", {44, 4, 0}, {46, 6, 0}, {}},
      {"crossingOverTheSquaresEdge", u"C", {48, 4, 0}, {52, 6, 0}, {square}},
      {"windowOverEverything", u"_W", {-5, -5, 0}, {60, 45, 0}, {line, diagonal, square, circle, locked}},
  };
  for (const Case& c : cases) {
    VxEdSelectionSet ss;
    int status = vxedSSGet(c.mode, c.a, c.b, nullptr, ss);
    // Finding nothing is reported as VXED_ERROR, not as a successful empty set.
    EXPECT_EQ(status, c.expected.empty() ? VXED_ERROR : VXED_NORMAL) << c.name;
    EXPECT_EQ(idsOf(ss), c.expected) << c.name;
  }
  // A crossing polygon (a triangle through the circle and over the diagonal's end).
  VxResBufList triangle = {vxrbPoint(0, 15, 0), vxrbPoint(25, 15, 0), vxrbPoint(5, 25, 0)};
  VxEdSelectionSet ss;
  // The circle lies wholly inside the triangle: its radius is 2 and its centre is about 2.24 from
  // the nearest edge. At x 20 the slanted edge is at y 17.5, below the diagonal's start at (20,
  // 20), so the diagonal stays out.
  EXPECT_EQ(vxedSSGet(u"_CP", triangle, nullptr, ss), VXED_NORMAL);
  EXPECT_EQ(idsOf(ss), std::vector<VxDbObjectId>{circle});
  // This polygon repeats its first point at the end, the triangle above does not; both forms are
  // accepted. The set is reused, and the result must replace the circle found before.
  VxResBufList around = {vxrbPoint(15, 15, 0), vxrbPoint(35, 15, 0), vxrbPoint(35, 35, 0),
                         vxrbPoint(15, 35, 0), vxrbPoint(15, 15, 0)};
  EXPECT_EQ(vxedSSGet(u"_WP", around, nullptr, ss), VXED_NORMAL);
  EXPECT_EQ(idsOf(ss), std::vector<VxDbObjectId>{diagonal});
  // Two points enclose no area, so a polygon needs at least three.
  VxResBufList twoPoints = {vxrbPoint(0, 0, 0), vxrbPoint(1, 1, 0)};
  EXPECT_EQ(vxedSSGet(u"_CP", twoPoints, nullptr, ss), VXED_ERROR);
}

TEST_F(SelectionTest, PicksFiltersLastAndAll) {
  VxEdSelectionSet ss;
  // A pick without a mode tolerates a small distance: 0.05 above the line still hits it, while (5,
  // 5) is 5 units from the nearest entity and misses.
  EXPECT_EQ(vxedSSGet(nullptr, VxGePoint3d(5, 0.05, 0), nullptr, ss), VXED_NORMAL);
  EXPECT_EQ(idsOf(ss), std::vector<VxDbObjectId>{line});
  EXPECT_EQ(vxedSSGet(nullptr, VxGePoint3d(5, 5, 0), nullptr, ss), VXED_ERROR);
  EXPECT_EQ(vxedSSGet(u"_L", nullptr, ss), VXED_NORMAL);
  EXPECT_EQ(idsOf(ss), std::vector<VxDbObjectId>{locked});

  // Group 0 holds the kind, 8 the layer and -4 the logical operators. Kind names ignore case, a
  // comma separates alternatives and * matches any text, so "*LINE" takes the polyline too but not
  // the circle. Results come in drawing order, not filter order: "circle,lwpolyline" gives the
  // square first.
  struct Case {
    const char* name;
    VxResBufList filter;
    std::vector<VxDbObjectId> expected;
  } cases[] = {
      {"kind", {vxrbGroup(0, u"CIRCLE")}, {circle}},
      {"kindList", {vxrbGroup(0, u"circle,lwpolyline")}, {square, circle}},
      {"wildcard", {vxrbGroup(0, u"*LINE")}, {line, diagonal, square, locked}},
      {"layer", {vxrbGroup(8, u"LOCKED")}, {locked}},
      {"andWithNot",
       {vxrbGroup(-4, u"<AND"), vxrbGroup(0, u"LINE"), vxrbGroup(-4, u"<NOT"), vxrbGroup(8, u"LOCKED"),
        vxrbGroup(-4, u"NOT>"), vxrbGroup(-4, u"AND>")},
       {line, diagonal}},
      {"or",
       {vxrbGroup(-4, u"<OR"), vxrbGroup(0, u"CIRCLE"), vxrbGroup(0, u"LWPOLYLINE"), vxrbGroup(-4, u"OR>")},
       {square, circle}},
      {"underlays", {vxrbGroup(-4, u"<AND"), vxrbGroup(0, u"PDFUNDERLAY"), vxrbGroup(-4, u"AND>")}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vxedSSGet(u"_X", &c.filter, ss), c.expected.empty() ? VXED_ERROR : VXED_NORMAL) << c.name;
    EXPECT_EQ(idsOf(ss), c.expected) << c.name;
  }
  // Captures the messages that the failing calls below write.
  ScriptedSession session("");
  VxResBufList unclosed = {vxrbGroup(-4, u"<AND"), vxrbGroup(0, u"LINE")};
  EXPECT_EQ(vxedSSGet(u"_X", &unclosed, ss), VXED_ERROR);
  // A group code the filter does not support makes the call fail; it is not skipped, which would
  // silently widen the selection.
  VxResBufList unknown = {vxrbGroup(62, u"1")};
  EXPECT_EQ(vxedSSGet(u"_X", &unknown, ss), VXED_ERROR);
  EXPECT_EQ(vxedSSGet(u"_Q", nullptr, ss), VXED_ERROR);
  EXPECT_NE(session.output().find("misses its closing \"AND>\""), std::string::npos) << session.output();
  EXPECT_NE(session.output().find("group code 62"), std::string::npos);
}

TEST_F(SelectionTest, PickFirstSetIsFilteredAndClearedAfterTheNextCommand) {
  VxEdSelectionSet ss;
  // No pick-first set exists yet, and that is an error as well.
  EXPECT_EQ(vxedSSGet(u"_I", nullptr, ss), VXED_ERROR);
  VxEdSelectionSet first;
  first.add(line);
  first.add(circle);
  vxedSSSetFirst(first);
  VxResBufList circles = {vxrbGroup(0, u"CIRCLE")};
  // The filter applies to the pick-first set too: of the line and the circle only the circle is
  // left.
  EXPECT_EQ(vxedSSGet(u"_I", &circles, ss), VXED_NORMAL);
  EXPECT_EQ(idsOf(ss), std::vector<VxDbObjectId>{circle});

  // SELECT makes the pick-first set; the command after it finds it; then it is gone.
  vxedAddHostCommands();
  VxEdCommand* select = vxedCommandStack()->lookupCmd(u"SELECT");
  ASSERT_NE(select, nullptr) << "SELECT is a host command";
  {
    // The blank line is the Enter that ends the selection. The pick-first set still holds the line
    // and the circle from above, yet the total is 1, so SELECT starts afresh and replaces it.
    ScriptedSession session("w -1,-1 11,1\n\n");
    EXPECT_EQ(vxedRunCommand(select), VxEdCommandOutcome::completed);
    EXPECT_NE(session.output().find("1 found, 1 total"), std::string::npos) << session.output();
  }
  EXPECT_EQ(idsOf(vxedPickFirst()), std::vector<VxDbObjectId>{line});
  ASSERT_EQ(
      vxedCommandStack()->addCommand(u"SELTEST", u"USEFIRST", u"USEFIRST", VXRX_CMD_USEPICKSET, usePickFirst),
      Vexo::eOk);
  // Reset here so that a 1 can only come from this run of the command.
  g_pickFirstSeen = 0;
  EXPECT_EQ(vxedRunCommand(vxedCommandStack()->lookupCmd(u"USEFIRST")), VxEdCommandOutcome::completed);
  EXPECT_EQ(g_pickFirstSeen, 1u);
  EXPECT_TRUE(vxedPickFirst().isEmpty());
  // The command stack is not part of the fixture, so the group has to be taken out by hand.
  EXPECT_EQ(Vexo::eOk, vxedCommandStack()->removeGroup(u"SELTEST"));
}

// Records the keywords as UTF-8, so they compare with plain string literals. The test types "se"
// and expects the full name "SEttings" here.
struct CountingCallback : VxEdPromptSelection::KeywordCallback {
  std::vector<std::string> keywords;
  void onKeyword(const VxString& name) override { keywords.push_back(name.toUtf8()); }
};

TEST_F(SelectionTest, InteractivePromptWithKeywordsAndRemoval) {
  // A space ends an answer just as a newline does. The first blank line closes the crossing
  // polygon's point list, not the selection; the last one ends the selection.
  ScriptedSession session("se c 4,-1 6,1 cp 0,15 25,15 5,25\n\nr 5,0 all\nlast\n\n");
  CountingCallback callback;
  VxEdPromptSelection prompt;
  prompt.setKeywords(u"SEttings _SEttings");
  prompt.setKeywordCallback(&callback);
  prompt.setMessageForAdding(u"Select curves");
  prompt.setMessageForRemoval(u"Remove curves");
  prompt.setRejectObjectsOnLockedLayers(true);
  VxEdSelectionResult result;
  // "se" runs the callback; a crossing adds the line, a crossing polygon the circle; in
  // removal mode the pick removes the line and "all" the circle ("all" skips the locked
  // line); "last" finds the circle again (the locked line is rejected), which is gone
  // already; Enter then ends an empty selection.
  EXPECT_EQ(prompt.getSelection(result), VXED_ERROR);
  EXPECT_EQ(callback.keywords, std::vector<std::string>{"SEttings"});
  std::string out = session.output();
  EXPECT_NE(out.find("Select curves [SEttings]: "), std::string::npos) << out;
  // The totals follow the script: the line makes 1, the circle 2, and removing the line brings it
  // back to 1.
  EXPECT_NE(out.find("1 found, 2 total"), std::string::npos) << out;
  EXPECT_NE(out.find("1 found, 1 removed, 1 total"), std::string::npos) << out;

  // The same prompt object serves again and starts from an empty set. Four of the five entities
  // come back, because locked layers are still rejected.
  ScriptedSession again("all\n\n");
  EXPECT_EQ(prompt.getSelection(result), VXED_NORMAL);
  EXPECT_EQ(idsOf(result.value()), (std::vector<VxDbObjectId>{line, diagonal, square, circle}));

  // Without the closing Enter the input runs out, which cancels the prompt even though "all" had
  // already found entities.
  ScriptedSession cancelled("all\n");
  EXPECT_EQ(prompt.getSelection(result), VXED_CANCEL);
}

TEST_F(SelectionTest, EntityPickStatusesAndErrno) {
  // An empty script means cancel, while a lone newline is an Enter and gives an error with ERRNO
  // 52. The keyword case runs right after the miss and expects 0, so the 7 left by the miss must
  // not linger.
  struct Case {
    const char* name;
    const char* script;
    int status;
    short errnoValue;
  } cases[] = {
      {"hit", "10,0.05\n", VXED_NORMAL, 0}, {"enter", "\n", VXED_ERROR, 52},
      {"miss", "100,100\n", VXED_ERROR, 7}, {"keyword", "file\n", VXED_KEYWORD, 0},
      {"cancel", "", VXED_CANCEL, 0},
  };
  for (const Case& c : cases) {
    ScriptedSession session(c.script);
    // Set again on each pass, ahead of the prompt that is to accept the keyword.
    vxedInitGet(0, u"File");
    VxDbObjectId id;
    double p[3];
    EXPECT_EQ(vxedEntSel(u"Select PDF underlay or [File]: ", id, p), c.status) << c.name;
    if (c.status == VXED_NORMAL) {
      EXPECT_EQ(id, line) << c.name;
    }
    resbuf err;
    vxedGetVar(u"ERRNO", &err);
    EXPECT_EQ(err.resval.rint, c.errnoValue) << c.name;
  }
}

TEST_F(SelectionTest, ZoomExtentsShowsTheWholeDrawing) {
  // Fixes the proportions at 4:3. The drawing is 50 by 40, and 40 * 4 / 3 is about 53.3, more than
  // 50, so the height decides: 42 high and 56 wide after the 5 % margin.
  vxedSetViewportWindowSize(800, 600);
  ASSERT_EQ(vxedZoomExtents(), Vexo::eOk);
  VxEdView view;
  EXPECT_EQ(Vexo::eOk, vxedGetCurrentView(view));
  // Everything lies in x 0..50 and y 0..40 (the locked line at y 40): 50 wide, 40 high,
  // widened to 4:3 and then by 5 %.
  EXPECT_DOUBLE_EQ(view.centerPoint.x, 25);
  EXPECT_DOUBLE_EQ(view.centerPoint.y, 20);
  EXPECT_DOUBLE_EQ(view.height, 40 * 1.05);
  EXPECT_DOUBLE_EQ(view.width, 40 * 4.0 / 3.0 * 1.05);
  // No working database and a database without entities both leave nothing to zoom to, and both
  // are refused.
  vxdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_EQ(vxedZoomExtents(), Vexo::eInvalidInput);
  VxDbDatabase empty;
  vxdbHostApplicationServices()->setWorkingDatabase(&empty);
  EXPECT_EQ(vxedZoomExtents(), Vexo::eInvalidInput);
}

}  // namespace
