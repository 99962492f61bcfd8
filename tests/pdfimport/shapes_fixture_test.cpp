// Curves, fills and layers that are easy to get wrong, over shapes.pdf, layer-fills.pdf and the
// whole import pipeline: filled circles drawn either way, a long gently bent run, arcs of a flat
// ellipse, a looping cubic, a white page background, a translucent single-outline fill, fills
// ending PDF layer groups and two layers of one name.
#include <cmath>

#include "command_test_support.h"
#include "db/vxdb_curves.h"
#include "path_test_support.h"
#include "pdf_import_pipeline.h"

namespace {

using namespace CommandTest;

class ShapesTest : public CommandFixture {
protected:
  // Imports one page of shapes.pdf at scale 1 / unit scale (page units: points).
  PdfImportResult import(uint32_t page, int mode = 6, const char* file = "shapes.pdf", int filter = 8,
                         bool fromUnderlay = true) {
    PdfImportResult result;
    PdfImportPlacement placement;
    importPdfPage(result, fromUnderlay, VxString::fromUtf8(fixture(file)), page, placement, PdfImportScope(),
                  VxRxResourceInstance(commandTexts()), nullptr, KyPdfToKrt::ImportOptions{mode, filter});
    return result;
  }
  std::vector<VxString> layersOf(const std::vector<VxDbObjectId>& ids) const {
    std::vector<VxString> names;
    for (VxDbObjectId id : ids) {
      VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForRead);
      if (e) names.push_back(e->layer());
    }
    return names;
  }
  template <class T>
  static std::vector<VxDbObjectId> ofKind(const std::vector<VxDbObjectId>& ids) {
    std::vector<VxDbObjectId> out;
    for (VxDbObjectId id : ids) {
      VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForRead);
      if (e && e->isKindOf<T>()) out.push_back(id);
    }
    return out;
  }
};

// A filled circle is one fill with one round loop, drawn clockwise or counterclockwise.
TEST_F(ShapesTest, FilledCirclesEitherWayAreOneLoopEach) {
  const PdfImportResult r = import(1);
  const std::vector<VxDbObjectId> hatches = ofKind<VxDbHatch>(r.ids);
  ASSERT_EQ(hatches.size(), 2u) << "one fill per circle";
  for (VxDbObjectId id : hatches) {
    VxDbObjectPointer<VxDbHatch> hatch(id, VxDb::kForRead);
    ASSERT_TRUE(hatch);
    EXPECT_EQ(hatch->numLoops(), 1) << "no ring: the four arcs make one loop";
    std::unique_ptr<VxDbRegion> area = hatch->getRegionArea();
    ASSERT_TRUE(area);
    double a = 0;
    ASSERT_EQ(area->getArea(a), Vexo::eOk);
    EXPECT_NEAR(a, M_PI * 40 * 40, 0.01 * M_PI * 40 * 40) << "the whole disc";
  }
}

// A long gently bent run becomes one curve that passes within half a point of every one of its
// points (once a near-straight arc of huge radius stood in for it, points off by 8).
TEST_F(ShapesTest, AGentlyBentLongRunKeepsToItsPoints) {
  const PdfImportResult r = import(2);
  ASSERT_EQ(r.ids.size(), 1u);
  VxDbObjectPointer<VxDbCurve> curve(r.ids[0], VxDb::kForRead);
  ASSERT_TRUE(curve);
  double from = 0, to = 0;
  ASSERT_EQ(curve->getStartParam(from), Vexo::eOk);
  ASSERT_EQ(curve->getEndParam(to), Vexo::eOk);
  std::vector<VxGePoint3d> samples;
  for (int k = 0; k <= 20000; ++k) {
    VxGePoint3d p;
    ASSERT_EQ(curve->getPointAtParam(from + (to - from) * k / 20000, p), Vexo::eOk);
    samples.push_back(p);
  }
  double farthest = 0;
  for (int i = 0; i < 500; i += 7) {
    const double x = 20.0 * i / 499;
    const VxGePoint3d point(10 + 5 * x, 10 + std::sqrt(2 * x * x * x), 0);
    double nearest = 1e30;
    for (const VxGePoint3d& s : samples) nearest = std::min(nearest, s.distanceTo(point));
    farthest = std::max(farthest, nearest);
  }
  EXPECT_LT(farthest, 0.5) << curve->className();
}

// Arcs of a flat ellipse (150 by 50) keep their ends: -60 to 60 and 0 to 90 degrees.
TEST_F(ShapesTest, EllipticalArcsKeepTheirEnds) {
  const PdfImportResult r = import(3, 2);
  const std::vector<VxDbObjectId> ellipses = ofKind<VxDbEllipse>(r.ids);
  ASSERT_EQ(ellipses.size(), 2u);
  auto at = [](double t) {
    const double rad = t * M_PI / 180;
    return VxGePoint3d(150 + 150 * std::cos(rad), 100 + 50 * std::sin(rad), 0);
  };
  const std::pair<double, double> ends[] = {{-60, 60}, {0, 90}};
  for (size_t i = 0; i < 2; ++i) {
    VxDbObjectPointer<VxDbEllipse> e(ellipses[i], VxDb::kForRead);
    ASSERT_TRUE(e);
    VxGePoint3d s, t;
    ASSERT_EQ(e->getStartPoint(s), Vexo::eOk);
    ASSERT_EQ(e->getEndPoint(t), Vexo::eOk);
    EXPECT_LT(s.distanceTo(at(ends[i].first)), 0.5) << i << ": start " << s.x << "," << s.y;
    EXPECT_LT(t.distanceTo(at(ends[i].second)), 0.5) << i << ": end " << t.x << "," << t.y;
  }
}

// A cubic that ends where it started is a loop, not nothing.
TEST_F(ShapesTest, ALoopingCubicIsKept) {
  const PdfImportResult r = import(4);
  const std::vector<VxDbObjectId> splines = ofKind<VxDbSpline>(r.ids);
  ASSERT_EQ(splines.size(), 1u);
  VxDbObjectPointer<VxDbSpline> spline(splines[0], VxDb::kForRead);
  VxDbExtents e;
  ASSERT_EQ(spline->getGeomExtents(e), Vexo::eOk);
  EXPECT_GT(e.maxPoint().y - e.minPoint().y, 50) << "the loop's height";
}

// A white fill stays white as a true colour (never the foreground colour 7, which prints
// black), also as its layer's colour; a single-outline fill keeps the page's opacity.
TEST_F(ShapesTest, WhiteStaysWhiteAndOneOutlineKeepsItsOpacity) {
  const PdfImportResult r = import(5);
  bool sawWhite = false, sawFaint = false;
  for (VxDbObjectId id : r.ids) {
    VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForRead);
    if (!e || (!e->isKindOf<VxDbHatch>() && !e->isKindOf<VxDbSolid>())) continue;
    VxCmEntityColor color = e->entityColor();
    if (color.isByLayer()) {
      VxDbObjectPointer<VxDbLayerTableRecord> layer(e->layerId(), VxDb::kForRead);
      ASSERT_TRUE(layer);
      color = layer->color();
    }
    if (color.isByColor() && color.trueColor() == 0xFFFFFF) {
      sawWhite = true;
      EXPECT_NE(color.colorIndex(), 7) << "the nearest index of white is white, not the foreground";
    }
    if (color.colorIndex() == 1 || (color.isByColor() && color.trueColor() == 0xFF0000)) {
      sawFaint = true;
      EXPECT_EQ(e->transparency().alpha(), std::lround(0.3 * 255)) << "the page's opacity";
    }
  }
  EXPECT_TRUE(sawWhite);
  EXPECT_TRUE(sawFaint);
}

// A fill that ends a PDF layer group keeps that group's layer: the fill on the shown layer is
// imported on it (also the one after a stroke), the one on the hidden layer is left out; of two
// layers named alike, the one that is on keeps its content.
TEST_F(ShapesTest, FillsKeepTheirPdfLayerAndASharedNameLosesNothing) {
  setShort(u"PDFIMPORTLAYERS", 0);
  const PdfImportResult r = import(1, 6, "layer-fills.pdf", 8, false);
  std::vector<VxString> fills = layersOf(ofKind<VxDbSolid>(r.ids));
  for (const VxString& name : layersOf(ofKind<VxDbHatch>(r.ids))) fills.push_back(name);
  ASSERT_EQ(fills.size(), 2u) << "the two fills of the shown layer";
  for (const VxString& name : fills) EXPECT_EQ(name, VxString(u"PDF_Shown"));
  std::vector<VxString> lines = layersOf(ofKind<VxDbPolyline>(r.ids));
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<VxString>{u"PDF_Shown", u"PDF_Twin"})) << "the twin that is on";
}

// With solid fills filtered out no layer is left without entities.
TEST_F(ShapesTest, FilteredFillsLeaveNoEmptyLayer) {
  setShort(u"PDFIMPORTLAYERS", 1);
  const PdfImportResult r = import(5, 6, "shapes.pdf", 8 | 4, false);
  ASSERT_FALSE(r.ids.empty());
  VxDbLayerTable* table = nullptr;
  ASSERT_EQ(db->getLayerTable(table, VxDb::kForRead), Vexo::eOk);
  for (VxDbObjectId id : table->recordIds()) {
    VxDbObjectPointer<VxDbLayerTableRecord> layer(id, VxDb::kForRead);
    if (!layer || layer->isErased()) continue;
    EXPECT_EQ(layer->getName().str().find(u"Fills"), std::u16string::npos) << layer->getName().toUtf8();
  }
  table->close();
}

// The drawing is painted in the page's order: the background fill under the lines, the white
// square over the line it hides on the page, though fills are posted during the walk and lines
// appended after it.
TEST_F(ShapesTest, DrawOrderFollowsThePagesPaintingOrder) {
  for (int mode : {6, 30}) {  // 30: fills to hatches, and lines held as possible dashes
    SCOPED_TRACE(mode);
    db = std::make_unique<VxDbDatabase>();
    vxdbHostApplicationServices()->setWorkingDatabase(db.get());
    const PdfImportResult r = import(5, mode, "shapes.pdf", 8, false);
    const std::vector<VxDbObjectId> order = PathTest::drawOrder(db.get());
    auto place = [&](VxDbObjectId id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
    VxDbObjectId background, square, lowerLine, upperLine;
    for (VxDbObjectId id : r.ids) {
      VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForRead);
      VxDbExtents x;
      ASSERT_TRUE(e && e->getGeomExtents(x) == Vexo::eOk);
      const double unit = 1.0 / 72;  // drawing units per point
      const bool fill = e->isKindOf<VxDbHatch>() || e->isKindOf<VxDbSolid>();
      if (fill && x.maxPoint().x > 250 * unit)
        background = id;
      else if (fill && std::fabs(x.minPoint().x - 100 * unit) < 1e-6)
        square = id;
      else if (!fill && std::fabs(x.minPoint().y - 100 * unit) < 1e-6)
        lowerLine = id;
      else if (!fill && std::fabs(x.minPoint().y - 150 * unit) < 1e-6)
        upperLine = id;
    }
    ASSERT_FALSE(background.isNull() || square.isNull() || lowerLine.isNull() || upperLine.isNull());
    ASSERT_EQ(order.size(), modelSpace().size()) << "every entity has its place";
    EXPECT_LT(place(background), place(upperLine));
    EXPECT_LT(place(background), place(lowerLine));
    EXPECT_LT(place(lowerLine), place(square)) << "the square hides the line on the page";
  }
}

// With dashed linetypes on (PDFIMPORTMODE 16), a stroke's own dash array becomes a linetype of
// that pattern (in drawing units; an odd array repeats); a solid stroke keeps none.
TEST_F(ShapesTest, DashArraysBecomeLinetypesOfTheirPattern) {
  const PdfImportResult r = import(3, 16 | 6, "paths.pdf", 8, false);
  const std::vector<VxDbObjectId> lines = ofKind<VxDbPolyline>(r.ids);
  ASSERT_EQ(lines.size(), 3u);
  const double unit = 1.0 / 72;
  const std::vector<double> expected[3] = {{6 * unit, -3 * unit}, {2 * unit, -2 * unit}, {}};
  for (size_t i = 0; i < 3; ++i) {
    VxDbObjectPointer<VxDbPolyline> line(lines[i], VxDb::kForRead);
    ASSERT_TRUE(line);
    VxDbObjectPointer<VxDbLinetypeTableRecord> linetype(line->linetypeId(), VxDb::kForRead);
    ASSERT_TRUE(linetype) << i;
    std::vector<double> pattern;
    for (int d = 0; d < linetype->numDashes(); ++d) pattern.push_back(linetype->dashLengthAt(d));
    ASSERT_EQ(pattern.size(), expected[i].size()) << i << " " << linetype->getName().toUtf8();
    for (size_t d = 0; d < pattern.size(); ++d) EXPECT_NEAR(pattern[d], expected[i][d], 1e-9) << i;
  }
}

// An arc drawn there and back again in one path is one arc; filled it encloses nothing.
TEST_F(ShapesTest, ARetracedArcIsOneArcAndItsFillNothing) {
  const PdfImportResult r = import(6, 2);
  EXPECT_EQ(ofKind<VxDbArc>(r.ids).size(), 1u);
  EXPECT_TRUE(ofKind<VxDbHatch>(r.ids).empty());
  EXPECT_TRUE(ofKind<VxDbSolid>(r.ids).empty());
  EXPECT_EQ(r.ids.size(), 1u);
}

// The saved drawing says its units (inches, where the import lands), read back by an
// independent reader.
TEST_F(ShapesTest, TheSavedDrawingSaysItsUnits) {
  ASSERT_FALSE(import(1, 6, "shapes.pdf", 8, false).ids.empty());
  const fs::path dxf = fs::temp_directory_path() / ("shapes-units-" + std::to_string(::getpid()) + ".dxf");
  ASSERT_EQ(db->saveAs(VxString::fromUtf8(dxf.string())), Vexo::eOk);
  const std::string check = "/usr/bin/python3 -c 'import ezdxf, sys; sys.exit(0 if ezdxf.readfile(\"" +
                            dxf.string() + "\").header.get(\"$INSUNITS\") == 1 else 1)'";
  EXPECT_EQ(std::system(check.c_str()), 0);
  fs::remove(dxf);
}

}  // namespace
