// The clean-up passes: the sub-area clip by crossing window and by crossing polygon (also in a
// turned UCS, with the view zoomed and restored), the layer colours, erasing the fills, and the
// merge of edge-sharing 2D solids into SOLID hatches (lone triangles stay, a break keeps what
// was merged and restores NOMUTT).
#include "ed/vxed_view.h"
#include "import_test_support.h"

namespace {

using namespace ImportTest;

// Drives the clean-up passes one at a time on hand-made entities. A test puts geometry into a
// converter's result lists, either by adopt followed by appendToTargetSpace, or by solid(), which
// posts to the database at once. It then runs one pass and judges it by the erased flags of the
// recorded ids and by what is still live in model space. The ids stay readable after an entity is
// erased, which is what makes these checks possible.
class CleanupTest : public ImportFixture {
protected:
  static std::unique_ptr<VxDbPolyline> segment(double x0, double y0, double x1, double y1) {
    auto p = std::make_unique<VxDbPolyline>();
    EXPECT_EQ(Vexo::eOk, p->addVertexAt(0, VxGePoint2d(x0, y0)));
    EXPECT_EQ(Vexo::eOk, p->addVertexAt(1, VxGePoint2d(x1, y1)));
    return p;
  }
  // Posts a 2D solid as the fill builders do and files it in the result lists.
  static VxDbObjectId solid(KyPdfToKrt& k, std::vector<VxGePoint2d> p, uint16_t color = 1) {
    // Callers give the corners in order round the outline, but a 2D solid takes its last two
    // corners crosswise, so p[3] goes in before p[2]. The corners (5,0), (6,0), (6,1), (5,1) are
    // passed as (5,0), (6,0), (5,1), (6,1). Passed in outline order they would make a bow tie
    // instead of a square.
    std::unique_ptr<VxDbSolid> s =
        p.size() == 3 ? std::make_unique<VxDbSolid>(VxGePoint3d(p[0]), VxGePoint3d(p[1]), VxGePoint3d(p[2]))
                      : std::make_unique<VxDbSolid>(VxGePoint3d(p[0]), VxGePoint3d(p[1]), VxGePoint3d(p[3]),
                                                    VxGePoint3d(p[2]));
    EXPECT_EQ(Vexo::eOk, s->setColorIndex(color));
    EXPECT_EQ(Vexo::eOk, s->setTransparency(VxCmTransparency(0.5)));
    std::unique_ptr<VxDbEntity> e(std::move(s));
    // The plain pointer is taken before the post, which receives the owning pointer by reference,
    // because recordResultId needs both the entity's address and its new id.
    const VxDbEntity* raw = e.get();
    VxDbObjectId id;
    // A static helper cannot reach the fixture's db, so the entity goes to the working database.
    EXPECT_EQ(postToCurrentSpace(importWorkingDatabase(), e, id), Vexo::eOk);
    k.recordResultId(raw, id);
    return id;
  }
  // Erased ids remain in the model space list, so its size alone would count too much; each live
  // id adds 1 and each erased one 0.
  size_t liveCount() const {
    size_t n = 0;
    for (VxDbObjectId id : modelSpace()) n += !id.isErased();
    return n;
  }
};

TEST_F(CleanupTest, SubAreaWindowKeepsWhatCrossesItAndRestoresTheView) {
  auto k = converter();
  k->results().adopt(segment(1, 1, 2, 2), 0);      // inside
  k->results().adopt(segment(4, 4, 20, 4), 0);     // crosses the edge
  k->results().adopt(segment(50, 50, 60, 60), 0);  // outside
  k->appendToTargetSpace();
  k->setPageExtents(VxDbExtents(VxGePoint3d(0, 0, 0), VxGePoint3d(100, 100, 0)));
  // The view is moved far from the geometry first. A centre at x = 5000 afterwards can then only
  // mean that the pass put back the view it found.
  VxEdView far;
  EXPECT_EQ(Vexo::eOk, vxedGetCurrentView(far));
  far.centerPoint = VxGePoint2d(5000, 5000);
  ASSERT_EQ(vxedSetCurrentView(far), Vexo::eOk);

  // Two points are the opposite corners of a window. The second segment runs from x = 4 to x = 20
  // and so crosses the edge at x = 10, which is enough for it to be kept whole.
  k->setSubAreaBoundary({VxGePoint3d(0, 0, 0), VxGePoint3d(10, 10, 0)});
  EXPECT_EQ(k->clipToImportArea(), Vexo::eOk);
  EXPECT_FALSE(k->results().ids(KyPdfResultKind::kPolyline)[0].isErased());
  EXPECT_FALSE(k->results().ids(KyPdfResultKind::kPolyline)[1].isErased());
  EXPECT_TRUE(k->results().ids(KyPdfResultKind::kPolyline)[2].isErased());
  VxEdView after;
  EXPECT_EQ(Vexo::eOk, vxedGetCurrentView(after));
  EXPECT_EQ(after.centerPoint.x, 5000) << "the view the pass zoomed away from comes back";

  // The two segments that survived the first clip lie outside this window. The pass reports an
  // error and still erases them, so a caller must not read eInvalidInput as "nothing changed".
  k->setSubAreaBoundary({VxGePoint3d(200, 200, 0), VxGePoint3d(300, 300, 0)});
  EXPECT_EQ(k->clipToImportArea(), Vexo::eInvalidInput) << "nothing selected";
  EXPECT_TRUE(k->results().ids(KyPdfResultKind::kPolyline)[0].isErased())
      << "a sub-area that holds nothing keeps nothing";
  std::vector<VxDbObjectId> left;
  k->collectResultIds(left, false);
  EXPECT_TRUE(left.empty());
}

TEST_F(CleanupTest, SubAreaPolygonIsTakenIntoATurnedUcs) {
  // The UCS turned by 90 degrees: its x axis is the world's y axis.
  const resbuf xdir = vxrbPoint(0, 1, 0), ydir = vxrbPoint(-1, 0, 0);
  ASSERT_EQ(vxedSetVar(u"UCSXDIR", &xdir), VXED_NORMAL);
  ASSERT_EQ(vxedSetVar(u"UCSYDIR", &ydir), VXED_NORMAL);
  auto k = converter();
  // A UCS point (x, y) is the world point (-y, x) here. The boundary below spans x 15..25 and y
  // 0..5 in world coordinates; read as UCS numbers it would cover world x -5..0 and y 15..25,
  // which is where the second segment lies.
  k->results().adopt(segment(20, 1, 21, 2), 0);    // inside the world polygon
  k->results().adopt(segment(-2, 20, -1, 21), 0);  // where the untransformed polygon would lie
  k->appendToTargetSpace();
  k->setPageExtents(VxDbExtents(VxGePoint3d(-30, -30, 0), VxGePoint3d(30, 30, 0)));
  k->setSubAreaBoundary(
      {VxGePoint3d(15, 0, 0), VxGePoint3d(25, 0, 0), VxGePoint3d(25, 5, 0), VxGePoint3d(15, 5, 0)});
  EXPECT_EQ(k->clipToImportArea(), Vexo::eOk);
  EXPECT_FALSE(k->results().ids(KyPdfResultKind::kPolyline)[0].isErased());
  EXPECT_TRUE(k->results().ids(KyPdfResultKind::kPolyline)[1].isErased());
}

TEST_F(CleanupTest, CreatedLayerTakesTheColourOfMostOfItsEntities) {
  auto k = converter();
  k->resolveLayerPrefix();
  // The value serves as colour and as end height. Colour 1 wins by two to one, so the layer takes
  // it.
  for (uint16_t c : {1, 1, 5}) {
    auto p = segment(0, 0, 1, c);
    EXPECT_EQ(Vexo::eOk, p->setColorIndex(c));
    k->assignLayer(p.get(), u"Roads");
    k->results().adopt(std::move(p), 0);
  }
  k->appendToTargetSpace();
  // Three entities name the same layer, yet it is created and listed once.
  ASSERT_EQ(k->layers().layerColorMap().createdLayerIds().size(), 1u);
  k->applyLayerColors();
  EXPECT_FALSE(k->cancelled());
  VxDbObjectPointer<VxDbLayerTableRecord> layer(k->layers().layerColorMap().createdLayerIds()[0],
                                                VxDb::kForRead);
  EXPECT_EQ(layer->color().colorIndex(), 1);
  int byLayer = 0, blue = 0;
  for (VxDbObjectId id : k->results().ids(KyPdfResultKind::kPolyline)) {
    VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForRead);
    byLayer += e->entityColor().isByLayer();
    blue += e->colorIndex() == 5;
  }
  // Entities that match the layer's new colour are switched to ByLayer; the odd one keeps its own
  // colour 5, so nothing changes its look.
  EXPECT_EQ(byLayer, 2);
  EXPECT_EQ(blue, 1);
}

TEST_F(CleanupTest, EraseSolidFillsLeavesNoHatchOrSolid) {
  auto k = converter();
  solid(*k, {{0, 0}, {1, 0}, {0, 1}});
  solid(*k, {{5, 0}, {6, 0}, {6, 1}, {5, 1}});
  VxDbObjectId hatch;
  // Merging the square by itself produces a hatch, so the erasing pass meets both kinds of fill.
  // Index 1 is the square, the second solid recorded.
  ASSERT_EQ(k->mergeSolidGroup({k->results().ids(KyPdfResultKind::kSolid)[1]}, hatch), Vexo::eOk);
  solid(*k, {{8, 0}, {9, 0}, {8, 1}});
  k->results().adopt(segment(0, 0, 3, 3), 0);
  k->appendToTargetSpace();
  k->eraseSolidFills();
  EXPECT_EQ(liveCount(), 1u) << "only the polyline is left";
}

TEST_F(CleanupTest, MergeTurnsEdgeSharingSolidsIntoOneHatchAtTheBottom) {
  // Bit 8 switches on the merge of fills, beside lineweights and joins in 6.
  auto k = converter(6 | 8);
  k->results().adopt(segment(-5, -5, 5, 5), 0);
  k->appendToTargetSpace();
  // Triangles a and b share the diagonal from (0,0) to (1,1). The solid named other shares the
  // edge from (1,0) to (1,1) with a, but its colour 3 keeps it out of the group.
  const VxDbObjectId a = solid(*k, {{0, 0}, {1, 0}, {1, 1}});
  const VxDbObjectId b = solid(*k, {{0, 0}, {1, 1}, {0, 1}});
  const VxDbObjectId lone = solid(*k, {{5, 0}, {6, 0}, {5, 1}});
  const VxDbObjectId quad = solid(*k, {{10, 0}, {11, 0}, {11, 1}, {10, 1}});
  const VxDbObjectId other = solid(*k, {{1, 0}, {2, 0}, {1, 1}}, 3);  // touches a, another colour
  // A known value is set first, so that the check after the merge shows the pass put the variable
  // back.
  setShort(u"NOMUTT", 0);
  EXPECT_EQ(k->mergeSolidFills(db.get()), Vexo::eOk);
  EXPECT_EQ(getShort(u"NOMUTT"), 0);
  EXPECT_TRUE(a.isErased());
  EXPECT_TRUE(b.isErased());
  EXPECT_TRUE(quad.isErased()) << "a lone quadrilateral becomes a hatch";
  EXPECT_FALSE(lone.isErased()) << "a lone triangle stays a 2D solid";
  EXPECT_FALSE(other.isErased());
  std::vector<VxDbObjectId> hatches;
  for (VxDbObjectId id : k->results().ids(KyPdfResultKind::kHatch))
    if (!id.isErased()) hatches.push_back(id);
  ASSERT_EQ(hatches.size(), 2u);
  // The first hatch has to be the merged square, as its extents are checked below; the one made
  // from the quadrilateral starts at x = 10.
  VxDbObjectPointer<VxDbHatch> hatch(hatches[0], VxDb::kForRead);
  ASSERT_TRUE(hatch);
  EXPECT_EQ(hatch->colorIndex(), 1);
  EXPECT_EQ(hatch->transparency(), VxCmTransparency(0.5));
  EXPECT_EQ(hatch->numLoops(), 1) << "the two triangles make one square";
  VxDbExtents e;
  ASSERT_EQ(hatch->getGeomExtents(e), Vexo::eOk);
  EXPECT_NEAR(e.minPoint().x, 0, 1e-6);
  EXPECT_NEAR(e.maxPoint().y, 1, 1e-6);
  EXPECT_EQ(liveCount(), 5u) << "line, lone triangle, other triangle and two hatches; no region left";
}

TEST_F(CleanupTest, BreakDuringTheMergeKeepsTheRestAsSolidsAndRestoresNomutt) {
  auto k = converter(6 | 8);
  std::vector<VxDbObjectId> quads;
  for (int i = 0; i < 3; ++i)
    quads.push_back(solid(*k, {{10.0 * i, 0}, {10.0 * i + 1, 0}, {10.0 * i + 1, 1}, {10.0 * i, 1}}));
  setShort(u"NOMUTT", 0);
  // The graph polls once per solid; the first group's poll passes, the second's breaks.
  vxedScheduleUserBreak(5);
  // The quadrilaterals are 10 apart and form three groups. Polls 1 to 3 go to the graph, poll 4 to
  // the first group and poll 5 to the second, so only quads[0] is merged. The call still returns
  // eOk; the break shows in cancelled().
  EXPECT_EQ(Vexo::eOk, k->mergeSolidFills(db.get()));
  EXPECT_TRUE(k->cancelled());
  EXPECT_EQ(getShort(u"NOMUTT"), 0);
  EXPECT_TRUE(quads[0].isErased());
  EXPECT_FALSE(quads[1].isErased());
  EXPECT_FALSE(quads[2].isErased());
}

}  // namespace
