// A sheet of known geometry answers the framework's questions: name, thumbnail, extents,
// units, layers, object snaps, subentities and intersections; a sheet that does not open
// answers 503 everywhere; the primitives become the right host entities.
#include <gtest/gtest.h>

#include <cmath>

#include "entity_snaps.h"
#include "gs/vxgi_viewport_draw.h"
#include "gs/vxgs_display.h"
#include "subentity_collector.h"
#include "tvq_underlay_support.h"
#include "vexo_tvq_host.h"
#include "vexo_tvq_sheet.h"
#include "vxtvq_frame.h"

using namespace tvq_test;

namespace {

// Each test gets a freshly opened plan package. The tests call the host directly, without making
// it the current one.
class TvqSheetTest : public testing::Test {
protected:
  void SetUp() override {
    vxtvqModuleState().pdfEnginePresent = false;
    ASSERT_EQ(m_host.openFileByPath(wide(writePlanPackage(m_folder)).c_str(), nullptr, m_file), Vexo::eOk);
  }
  // The caller owns the item. If the lookup fails, the failure is recorded and whatever the item
  // holds, possibly null, is returned.
  std::unique_ptr<VxDbUnderlayItem> sheet(const char16_t* name) {
    std::unique_ptr<VxDbUnderlayItem> item;
    EXPECT_EQ(m_file->sheetByName(name, item), Vexo::eOk);
    return item;
  }
  // The order of the points counts, and only x and y are compared. The size check comes first so
  // that the loop cannot index past the end of got; its ASSERT leaves this helper, not the calling
  // test.
  static void expectPoints(const std::vector<VxGePoint3d>& got, const std::vector<VxGePoint3d>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
      EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
    }
  }

  // The reverse order of destruction closes the file first, then drops the host that opened it,
  // then the folder it lies in.
  TempFolder m_folder;
  VexoTvqHost m_host;
  std::unique_ptr<VxDbUnderlayFile> m_file;
};

}  // namespace

TEST_F(TvqSheetTest, ReportsNameThumbnailExtentsUnitsAndLayers) {
  auto plan = sheet(u"Plan");
  EXPECT_EQ(plan->sheetName().toUtf8(), "Plan");
  const void* bitmap = nullptr;
  ASSERT_EQ(plan->getThumbnail(bitmap), Vexo::eOk);
  // The thumbnail is read as 32-bit words with the width and height in the second and third, as in
  // a Windows BITMAPINFOHEADER.
  const auto* header = static_cast<const std::int32_t*>(bitmap);
  EXPECT_EQ(header[1], 4);  // width
  EXPECT_EQ(header[2], 2);  // height
  VxGePoint2d lo, hi;
  ASSERT_EQ(plan->sheetExtents(lo, hi), Vexo::eOk);
  EXPECT_EQ(lo, VxGePoint2d(0, 0));
  EXPECT_EQ(hi, VxGePoint2d(100, 50));
  EXPECT_EQ(plan->sheetUnits(), 4u);
  EXPECT_EQ(plan->layerCount(), 2);
  // The layer is filled with values the plan does not have, to show what layerAt writes: the name
  // is replaced and the state stays.
  VxUnderlayLayer layer(VxString(u"x"), VxUnderlayLayer::kOff);
  ASSERT_EQ(plan->layerAt(1, layer), Vexo::eOk);
  EXPECT_EQ(layer.name().toUtf8(), "Blue");
  EXPECT_EQ(layer.state(), VxUnderlayLayer::kOff);  // left as the caller set it
  // Valid indices run from 0 to layerCount() - 1, so with two layers both 2 and -1 are refused.
  EXPECT_EQ(plan->layerAt(2, layer), Vexo::eIndexOutOfRange);
  EXPECT_EQ(plan->layerAt(-1, layer), Vexo::eIndexOutOfRange);
  // The sheet matrix maps N3R units (10 a millimetre) into the sheet's plane.
  const VxGePoint3d corner =
      static_cast<VexoTvqSheet*>(plan.get())->sheetMatrix() * VxGePoint3d(1000, 500, 0);
  EXPECT_NEAR(corner.x, 100, 1e-9);
  EXPECT_NEAR(corner.y, 50, 1e-9);

  // The second sheet: the correct spelling of millimetres, no thumbnail (asked twice).
  auto three = sheet(u"3");
  EXPECT_EQ(three->sheetUnits(), 4u);
  EXPECT_EQ(three->getThumbnail(bitmap), Vexo::eNoThumbnail);
  EXPECT_EQ(three->getThumbnail(bitmap), Vexo::eNoThumbnail);
  // The pointer still held the plan's thumbnail before these calls, so null here shows that a
  // failed call resets it.
  EXPECT_EQ(bitmap, nullptr);
  // The third: a units name the host does not know, extents from its content.
  auto notes = sheet(u"Notes");
  EXPECT_EQ(notes->sheetUnits(), 0u);
  ASSERT_EQ(notes->sheetExtents(lo, hi), Vexo::eOk);
  EXPECT_EQ(hi, VxGePoint2d(100, 50));
  // No layers is an answer of 0, distinct from the -1 of a sheet that could not be opened.
  EXPECT_EQ(notes->layerCount(), 0);
}

TEST_F(TvqSheetTest, SheetsOfOnePackageAnswerForThemselvesInAnyOrder) {
  auto plan = sheet(u"Plan");
  // Both items live at once and come from the same file, so each question may have to switch the
  // toolkit back to the sheet that is asked.
  auto three = sheet(u"3");
  VxGePoint2d lo, hi;
  ASSERT_EQ(three->sheetExtents(lo, hi), Vexo::eOk);
  // The toolkit's current sheet is now "3"; the plan still answers with its own layers.
  EXPECT_EQ(plan->layerCount(), 2);
  ASSERT_EQ(plan->sheetExtents(lo, hi), Vexo::eOk);
  EXPECT_EQ(hi, VxGePoint2d(100, 50));
}

TEST_F(TvqSheetTest, ASheetThatDoesNotOpenAnswers503) {
  std::unique_ptr<VxDbUnderlayFile> file;
  // The package itself opens and lists its sheet. The failure appears only when something is asked
  // that needs the sheet's content.
  ASSERT_EQ(m_host.openFileByPath(wide(writeBrokenPackage(m_folder)).c_str(), nullptr, file), Vexo::eOk);
  std::unique_ptr<VxDbUnderlayItem> broken;
  ASSERT_EQ(file->sheetAt(0, broken), Vexo::eOk);
  VxGePoint2d lo, hi;
  EXPECT_EQ(broken->sheetExtents(lo, hi), Vexo::eSheetNotOpened);
  // Asked again on purpose: a failed opening must keep its status, not pass for an opened sheet
  // the second time.
  EXPECT_EQ(broken->sheetExtents(lo, hi), Vexo::eSheetNotOpened);
  EXPECT_EQ(broken->sheetUnits(), 0u);
  EXPECT_EQ(broken->layerCount(), -1);  // a count, never a status
  // Preset to a value that is neither a valid answer here nor -1, so the check below shows that
  // countLayers writes the count even when it fails.
  int count = 7;
  EXPECT_EQ(static_cast<VexoTvqSheet*>(broken.get())->countLayers(count), Vexo::eSheetNotOpened);
  EXPECT_EQ(count, -1);
  VxUnderlayLayer layer;
  EXPECT_EQ(broken->layerAt(0, layer), Vexo::eSheetNotOpened);
  EXPECT_EQ(broken->getSubentity(VxGeMatrix3d(), kPolyline), nullptr);
  // The name is known without the sheet's content, so it is still given.
  EXPECT_EQ(broken->sheetName().toUtf8(), "Broken");
}

TEST_F(TvqSheetTest, PaperWithoutAreaAndASingularTransformGiveNoNaN) {
  // Writes a package with one sheet and opens it. The lambda returns a value, which rules out
  // gtest's ASSERT macros, as they return without one; hence the EXPECTs, the test of file, and
  // the check for null at each call.
  auto sheetWith = [&](const char* name, double paperMaxX, double scale) {
    RNZ::KyPackageSheet sheet;
    sheet.name = u"S";
    sheet.stream = "s.n3r";
    sheet.hasPaper = true;
    sheet.paper[1][0] = paperMaxX;
    sheet.paper[1][1] = 50;
    // Entries 0 and 5 are the x and y scale on the diagonal, so a scale of 0 leaves a matrix that
    // has no inverse.
    sheet.transform[0] = sheet.transform[5] = scale;
    std::string error;
    const std::string path = m_folder.path(name);
    EXPECT_TRUE(RNZ::kyWritePackage(path, {sheet}, {{"s.n3r", lineStream()}}, "", error)) << error;
    std::unique_ptr<VxDbUnderlayFile> file;
    std::unique_ptr<VxDbUnderlayItem> item;
    EXPECT_EQ(m_host.openFileByPath(wide(path).c_str(), nullptr, file), Vexo::eOk);
    if (file) file->sheetAt(0, item);
    return item;
  };
  VxGePoint2d lo, hi;
  auto flat = sheetWith("flat.tvq", 0, 1);  // both corners at x 0
  ASSERT_TRUE(flat);
  // Paper without width is still a valid sheet: the extents are returned as given, with no
  // division by the width of 0.
  ASSERT_EQ(flat->sheetExtents(lo, hi), Vexo::eOk);
  EXPECT_EQ(lo, VxGePoint2d(0, 0));
  EXPECT_EQ(hi, VxGePoint2d(0, 50));
  auto singular = sheetWith("singular.tvq", 100, 0);  // paper to N3R units: all zero
  ASSERT_TRUE(singular);
  // The sheet matrix goes from N3R units to paper, the inverse of this transform. Where there is
  // no inverse the sheet reports a status and gives no coordinates.
  EXPECT_EQ(singular->sheetExtents(lo, hi), Vexo::eSheetNotOpened);
}

TEST_F(TvqSheetTest, ObjectSnapsOfThePrimitiveUnderAMarker) {
  auto plan = sheet(u"Plan");
  const VxGeMatrix3d identity;
  struct Case {
    const char* what;
    // Chooses the primitive to snap to. The value 1 << 40 does not fit into 32 bits and would
    // become 0 if cut down to them, so it has to be refused by range before any narrowing.
    std::intptr_t marker;
    int mode;
    // Matters for the nearest-point cases: (90, 20) lands on the segment x = 100 at (100, 20), and
    // (70, 25) on the circle of radius 10 about (50, 25) at (60, 25).
    VxGePoint3d pick;
    std::vector<VxGePoint3d> expected;
  } cases[] = {
      // Segment mode without a pick: the last segment of the polyline.
      {"ends of the polyline's segment", kPolyline, kOsModeEnd, {}, {{100, 0, 0}, {100, 50, 0}}},
      {"middle of that segment", kPolyline, kOsModeMid, {}, {{100, 25, 0}}},
      {"nearest point on it", kPolyline, kOsModeNear, {90, 20, 0}, {{100, 20, 0}}},
      {"centre of the circle", kCircle, kOsModeCen, {}, {{50, 25, 0}}},
      {"quadrants of the circle",
       kCircle,
       kOsModeQuad,
       {},
       {{60, 25, 0}, {50, 35, 0}, {40, 25, 0}, {50, 15, 0}}},
      {"nearest point on the circle", kCircle, kOsModeNear, {70, 25, 0}, {{60, 25, 0}}},
      {"no ends on a circle", kCircle, kOsModeEnd, {}, {}},
      {"a marker below the first", 1973, kOsModeEnd, {}, {}},
      {"a marker past the last primitive", kBlueSquare + 1, kOsModeEnd, {}, {}},
      {"a marker past the toolkit's range", std::intptr_t(1) << 40, kOsModeEnd, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<VxGePoint3d> points;
    std::vector<int> ids;
    // A marker without a primitive, or a mode the primitive has no points for, is not an error:
    // the status is eOk and the lists stay empty.
    EXPECT_EQ(plan->snapPoints(identity, c.mode, c.marker, c.pick, {}, identity, points, ids), Vexo::eOk);
    expectPoints(points, c.expected);
    // The ids run parallel to the points, one for each.
    EXPECT_EQ(ids.size(), points.size());
  }
  // Under the reference's transform (moved by (5, 5), scaled by 2).
  VxGeMatrix3d placed = VxGeMatrix3d::translation({5, 5, 0}) * VxGeMatrix3d::scaling(2);
  std::vector<VxGePoint3d> points;
  std::vector<int> ids;
  plan->snapPoints(placed, kOsModeCen, kCircle, {}, {}, identity, points, ids);
  // The scaling acts first: the centre (50, 25) becomes (100, 50) and then moves to (105, 55).
  expectPoints(points, {{105, 55, 0}});
}

TEST_F(TvqSheetTest, SubentitiesAndIntersectionsWithAHostLine) {
  auto plan = sheet(u"Plan");
  // getSubentity hands over a new entity that the caller must delete, hence the unique_ptr.
  std::unique_ptr<VxDbEntity> circle(plan->getSubentity(VxGeMatrix3d(), kCircle));
  ASSERT_NE(VxDbCircle::cast(circle.get()), nullptr);
  EXPECT_NEAR(VxDbCircle::cast(circle.get())->radius(), 10, 1e-9);
  std::unique_ptr<VxDbEntity> segment(plan->getSubentity(VxGeMatrix3d(), kPolyline));
  ASSERT_NE(VxDbLine::cast(segment.get()), nullptr);
  // Without a pick the polyline answers with its last segment, from (100, 0) to (100, 50).
  EXPECT_EQ(VxDbLine::cast(segment.get())->startPoint(), VxGePoint3d(100, 0, 0));
  EXPECT_EQ(plan->getSubentity(VxGeMatrix3d(), 1973), nullptr);
  // A circle under a scale in x alone becomes an ellipse: the transform is applied, never
  // dropped; one that cannot be applied at all gives nothing.
  VxGeMatrix3d stretch;
  stretch.entry[0][0] = 2;
  std::unique_ptr<VxDbEntity> stretched(plan->getSubentity(stretch, kCircle));
  ASSERT_NE(VxDbEllipse::cast(stretched.get()), nullptr);
  // Doubling x takes the radius of 10 to a half axis of 20, while y keeps 10. majorAxis() is the
  // half axis, not the full length.
  EXPECT_NEAR(VxDbEllipse::cast(stretched.get())->majorAxis().length(), 20, 1e-9);
  VxGeMatrix3d broken;
  broken.entry[0][0] = std::nan("");
  EXPECT_EQ(plan->getSubentity(broken, kCircle), nullptr);

  // A line across the sheet at y = 25 meets the whole polyline (not just one segment) once
  // and the circle twice.
  VxDbLine line(VxGePoint3d(-10, 25, 0), VxGePoint3d(120, 25, 0));
  std::vector<VxGePoint3d> points;
  ASSERT_EQ(plan->intersections(VxGeMatrix3d(), &line, 0, nullptr, points, kPolyline, 0), Vexo::eOk);
  expectPoints(points, {{100, 25, 0}});
  // The list is reused, so it is emptied to make the count belong to this call alone.
  points.clear();
  ASSERT_EQ(plan->intersections(VxGeMatrix3d(), &line, 0, nullptr, points, kCircle, 0), Vexo::eOk);
  ASSERT_EQ(points.size(), 2u);
  // The two crossings, at 50 - 10 and 50 + 10, may come in either order.
  EXPECT_NEAR(std::min(points[0].x, points[1].x), 40, 1e-6);
  EXPECT_NEAR(std::max(points[0].x, points[1].x), 60, 1e-6);
  // The line along the bottom edge meets the polyline's first segment, not its last.
  VxDbLine low(VxGePoint3d(30, -5, 0), VxGePoint3d(30, 5, 0));
  points.clear();
  ASSERT_EQ(plan->intersections(VxGeMatrix3d(), &low, 0, nullptr, points, kPolyline, 0), Vexo::eOk);
  expectPoints(points, {{30, 0, 0}});
}

TEST(SubentityCollector, ArcsBecomeCirclesArcsOrEllipsesAndZeroRadiiNothing) {
  constexpr float kPi = 3.14159265f;
  struct Case {
    const char* what;
    int major, minor;
    float start, end;
    const char* kind;  // "circle", "arc", "ellipse" or "" for none
    // The shorter radius over the longer, whichever of the two was passed as major: 50 and 100
    // give 0.5.
    double ratio;      // ellipses
  } cases[] = {
      {"equal radii over a full turn", 100, 100, 0, 2 * kPi, "circle", 0},
      {"equal radii within 1e-6 of whole turns", 100, 100, 2 * kPi + 5e-7f, 4 * kPi - 5e-7f, "circle", 0},
      {"equal radii over a quarter", 100, 100, 0, kPi / 2, "arc", 0},
      {"radii 200 and 199 still a circle", 200, 199, 0, 2 * kPi, "circle", 0},
      {"radii 100 and 99 an ellipse", 100, 99, 0, 2 * kPi, "ellipse", 0.99},
      {"the minor radius the longer", 50, 100, 0, 2 * kPi, "ellipse", 0.5},
      {"a zero minor radius", 100, 0, 0, 2 * kPi, "", 0},
      {"a zero major radius", 0, 100, 0, 2 * kPi, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SubentityCollector collector;
    // The centre is (10, 20) and the radii are whole numbers. Radii 200 and 199 differ by about
    // half a percent and still count as equal; 100 and 99 differ by one percent and do not.
    collector.providePrimitive(10, 20, c.major, c.minor, 0.0f, c.start, c.end);
    const VxDbEntity* e = collector.entity();
    // With a zero radius the collector holds no entity, so every cast fails and the kind stays
    // empty.
    const std::string kind = VxDbCircle::cast(e)    ? "circle"
                             : VxDbArc::cast(e)     ? "arc"
                             : VxDbEllipse::cast(e) ? "ellipse"
                                                    : "";
    EXPECT_EQ(kind, c.kind);
    if (auto ellipse = VxDbEllipse::cast(e)) {
      EXPECT_NEAR(ellipse->radiusRatio(), c.ratio, 1e-9);
      EXPECT_NEAR(ellipse->majorAxis().length(), std::max(c.major, c.minor), 1e-9);
      EXPECT_TRUE(ellipse->isClosed());
    }
  }
}

TEST(SubentityCollector, SegmentModeKeepsTheLastSegmentMeetingTheClosedRectangle) {
  // Four x, y pairs make an open polyline of three segments: bottom, right and top. The left side
  // is missing.
  const std::int32_t points[] = {0, 0, 10, 0, 10, 10, 0, 10};
  struct Case {
    const char* what;
    RNZ::KyIntPoint lo, hi;
    bool found;
    // The start tells which segment was kept: (0, 0) is the first, (10, 10) the third. The
    // rectangle touching (10, 10) meets both the second and the third, and the later one wins.
    VxGePoint3d start;
  } cases[] = {
      {"a rectangle over the first segment only", {4, -1}, {6, 1}, true, {0, 0, 0}},
      {"one touching the second segment's end", {10, 10}, {12, 12}, true, {10, 10, 0}},
      {"one over the middle of nothing", {3, 3}, {7, 7}, false, {}},
      {"one meeting all three", {-1, -1}, {11, 11}, true, {10, 10, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The default constructor gives segment mode, in which the rectangle decides. The polyline is
    // not an area, so the rectangle from (3, 3) to (7, 7) inside it finds nothing.
    SubentityCollector collector;
    collector.providePrimitive(4, points, c.lo, c.hi);
    auto line = VxDbLine::cast(collector.entity());
    ASSERT_EQ(line != nullptr, c.found);
    if (line) {
      EXPECT_EQ(line->startPoint(), c.start);
    }
  }
  // Only the first primitive counts while the collector holds one; whole-polyline mode keeps
  // every point.
  SubentityCollector whole(true);
  // The rectangle is a single point here, yet all four vertices are kept: in this mode it selects
  // nothing. The second call, with two points, must not replace or extend the first.
  whole.providePrimitive(4, points, {0, 0}, {0, 0});
  whole.providePrimitive(2, points, {0, 0}, {0, 0});
  ASSERT_NE(VxDbPolyline::cast(whole.entity()), nullptr);
  EXPECT_EQ(VxDbPolyline::cast(whole.entity())->numVerts(), 4u);
}

namespace {

// A viewport draw outside the display: it records what the sheet hands it, and the display's
// clip-boundary lookup knows no reference for it.
class RecordingDraw : public VxGiViewportDraw, VxGiContext, VxGiViewport, VxGiViewportGeometry {
public:
  // The flag chooses between the two paths of the sheet's draw: with a display object, or without
  // one.
  explicit RecordingDraw(bool display) : m_view(2), m_display(display) {}
  bool regenAbort() const override { return false; }
  VxGiContext* context() override { return this; }
  VxGiViewport* viewport() override { return this; }
  VxGiViewportGeometry* geometry() override { return this; }
  bool isPlotGeneration() const override { return false; }
  // The interface wants a changeable view from a const method, which is why m_view is mutable.
  Vrim::View* displayObject() const override { return m_display ? &m_view : nullptr; }
  int viewportId() const override { return 2; }
  VxGeMatrix3d getModelToWorldTransform() const override { return VxGeMatrix3d(); }
  void pushModelTransform(const VxGeMatrix3d&) override {}
  void popModelTransform() override {}
  bool polyline(const std::vector<VxGePoint3d>&) override { return true; }
  bool shell(const std::vector<VxGePoint3d>& points, const std::vector<int>&,
             const std::vector<int>&) override {
    shells.push_back(points);
    return true;
  }
  bool text(const VxGePoint3d&, const VxGeVector3d&, const VxGeVector3d&, double, const VxString&) override {
    return true;
  }
  // The draw object is handed over with the call, so it is deleted here; only the number of calls
  // is kept.
  bool ownerDraw(int, int, int, int, int, DrawableOwnerDraw* draw) override {
    delete draw;
    ++ownerDraws;
    return true;
  }
  void setColor(unsigned) override {}

  std::vector<std::vector<VxGePoint3d>> shells;
  int ownerDraws = 0;

private:
  mutable Vrim::View m_view;
  bool m_display;
};

}  // namespace

TEST_F(TvqSheetTest, ADrawWithoutADisplayShowsTheFrameAndAMissingClipBoundaryIsReported) {
  auto plan = sheet(u"Plan");
  RecordingDraw placeholder(false);
  EXPECT_EQ(plan->draw(nullptr, &placeholder, VxDbUnderlayDrawContext()), Vexo::eOk);
  ASSERT_EQ(placeholder.shells.size(), 1u);
  // The frame is one shell around the paper, and its third point is the corner opposite the
  // origin.
  EXPECT_EQ(placeholder.shells[0][2], VxGePoint3d(100, 50, 0));
  RecordingDraw unclipped(true);
  EXPECT_EQ(plan->draw(nullptr, &unclipped, VxDbUnderlayDrawContext()), Vexo::eInvalidInput);
  // The clip boundary is looked up before anything is handed to the display, so the failed lookup
  // leaves no owner draw behind.
  EXPECT_EQ(unclipped.ownerDraws, 0);
}
