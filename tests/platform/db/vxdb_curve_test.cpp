// Curve services: parameters, distances and areas of polylines with bulges, reversal,
// transforms (non-uniform ones give ellipses), conversion to polylines, explode and
// intersections.
#include <gtest/gtest.h>

#include "db/vxdb_database.h"

namespace {

// A bulge is the tangent of a quarter of the arc's angle, so 1 gives 180 degrees. The expected
// lengths, areas and hits of several tests below are worked out from this shape, so changing a
// vertex here breaks them.
VxDbPolyline roundedSquare() {
  // A 2 x 2 square whose first side bulges out (down, counterclockwise) as a half circle.
  VxDbPolyline pl;
  EXPECT_EQ(Vexo::eOk, pl.addVertexAt(0, {0, 0}, 1));
  EXPECT_EQ(Vexo::eOk, pl.addVertexAt(1, {2, 0}));
  EXPECT_EQ(Vexo::eOk, pl.addVertexAt(2, {2, 2}));
  EXPECT_EQ(Vexo::eOk, pl.addVertexAt(3, {0, 2}));
  pl.setClosed(true);
  return pl;
}

TEST(VxDbPolyline, ParametersDistancesAndAreaFollowTheBulges) {
  VxDbPolyline pl = roundedSquare();
  VxGePoint3d p;
  // The whole part of a parameter picks the segment and the rest the place along it, so 0.5 is the
  // lowest point of the half circle, (1,-1).
  ASSERT_EQ(pl.getPointAtParam(0.5, p), Vexo::eOk);
  EXPECT_NEAR(p.x, 1, 1e-12);
  EXPECT_NEAR(p.y, -1, 1e-12);
  double end = 0, dist = 0, area = 0;
  EXPECT_EQ(Vexo::eOk, pl.getEndParam(end));
  // Four vertices of a closed polyline make four segments, the last one running from (0,2) back to
  // (0,0).
  EXPECT_EQ(end, 4);
  EXPECT_EQ(Vexo::eOk, pl.getDistAtParam(end, dist));
  // The half circle of radius 1 is pi long, and the three straight sides add 2 each.
  EXPECT_NEAR(dist, M_PI + 6, 1e-9);
  EXPECT_EQ(Vexo::eOk, pl.getArea(area));
  // The square gives 4 and the half disc outside it pi / 2.
  EXPECT_NEAR(area, 4 + M_PI / 2, 1e-9);
  double at = 0;
  ASSERT_EQ(pl.getDistAtPoint(VxGePoint3d(2, 1, 0), at), Vexo::eOk);
  // (2,1) lies one unit up the second side, after the whole arc.
  EXPECT_NEAR(at, M_PI + 1, 1e-6);
  VxDbExtents ext;
  EXPECT_EQ(Vexo::eOk, pl.getGeomExtents(ext));
  // Extents taken from the vertices alone would stop at y = 0 and miss the arc's lowest point.
  EXPECT_NEAR(ext.minPoint().y, -1, 1e-6);
  EXPECT_EQ(pl.segType(0), VxDbPolyline::kArc);
  // With four vertices, index 9 is refused; it is not taken as a request to append.
  EXPECT_EQ(pl.addVertexAt(9, {0, 0}), Vexo::eIndexOutOfRange);
}

// A point at parameter t must be found at end - t on the reversed copy. The end is 4 when closed
// and 3 when open.
TEST(VxDbPolyline, ReverseRunsTheSamePathBackwards) {
  for (bool closed : {false, true}) {
    VxDbPolyline pl = roundedSquare();
    pl.setClosed(closed);
    EXPECT_EQ(Vexo::eOk, pl.setWidthsAt(1, 0.1, 0.2));
    VxDbPolyline rev = pl;
    EXPECT_EQ(Vexo::eOk, rev.reverseCurve());
    double e0 = 0;
    EXPECT_EQ(Vexo::eOk, pl.getEndParam(e0));
    // 0.25 is exact in binary, so t lands on the end parameter itself and the last point is
    // compared too.
    for (double t = 0; t <= e0; t += 0.25) {
      VxGePoint3d a, b;
      EXPECT_EQ(Vexo::eOk, pl.getPointAtParam(t, a));
      EXPECT_EQ(Vexo::eOk, rev.getPointAtParam(e0 - t, b));
      EXPECT_TRUE(a.isEqualTo(b, VxGeTol(1e-9, 1e-9))) << closed << " t=" << t;
    }
  }
}

// The arc runs a quarter turn from (3,1) to (1,3) around (1,1). The expected points below follow
// from these two ends.
TEST(VxDbCurves, ArcReverseAndTransforms) {
  VxDbArc arc(VxGePoint3d(1, 1, 0), VxGeVector3d::kZAxis, 2, 0, M_PI / 2);
  VxGePoint3d s0, e0;
  EXPECT_EQ(Vexo::eOk, arc.getStartPoint(s0));
  EXPECT_EQ(Vexo::eOk, arc.getEndPoint(e0));
  VxDbArc rev = arc;
  EXPECT_EQ(Vexo::eOk, rev.reverseCurve());
  VxGePoint3d s1, e1;
  EXPECT_EQ(Vexo::eOk, rev.getStartPoint(s1));
  EXPECT_EQ(Vexo::eOk, rev.getEndPoint(e1));
  EXPECT_TRUE(s1.isEqualTo(e0, VxGeTol(1e-9, 1e-9)));
  EXPECT_TRUE(e1.isEqualTo(s0, VxGeTol(1e-9, 1e-9)));
  // An arc runs counterclockwise about its normal, so the reversed one keeps its points by turning
  // the normal over.
  EXPECT_TRUE(rev.normal().isCodirectionalTo(-VxGeVector3d::kZAxis, VxGeTol(0.01, 0.01)));

  // Rotation and scale in place; a non-uniform scale needs a copy, which is an ellipse.
  VxDbArc moved = arc;
  ASSERT_EQ(
      moved.transformBy(VxGeMatrix3d::rotation(M_PI / 2, VxGeVector3d::kZAxis) * VxGeMatrix3d::scaling(2)),
      Vexo::eOk);
  EXPECT_NEAR(moved.radius(), 4, 1e-12);
  VxGePoint3d ms;
  EXPECT_EQ(Vexo::eOk, moved.getStartPoint(ms));
  // The scaling acts first: the start (3,1) goes to (6,2), and the quarter turn takes that to
  // (-2,6).
  EXPECT_TRUE(ms.isEqualTo(VxGePoint3d(-2, 6, 0), VxGeTol(1e-9, 1e-9)));
  VxGeMatrix3d stretch;
  stretch.entry[0][0] = 3;
  VxDbArc flat = arc;
  // A stretched circle is no longer a circle, and an object cannot change its class in place, so
  // the call is refused.
  EXPECT_EQ(flat.transformBy(stretch), Vexo::eCannotScaleNonUniformly);
  std::unique_ptr<VxDbEntity> copy;
  // The copy may be of another class than its source, which is why it comes back as an entity and
  // is cast below.
  ASSERT_EQ(arc.getTransformedCopy(stretch, copy), Vexo::eOk);
  auto ell = VxDbEllipse::cast(copy.get());
  ASSERT_NE(ell, nullptr);
  VxGePoint3d es, ee;
  EXPECT_EQ(Vexo::eOk, ell->getStartPoint(es));
  EXPECT_EQ(Vexo::eOk, ell->getEndPoint(ee));
  // The ellipse must keep the direction as well as the shape: the start (3,1) maps to (9,1) and
  // the end (1,3) to (3,3).
  EXPECT_TRUE(es.isEqualTo(stretch * s0, VxGeTol(1e-9, 1e-9)));
  EXPECT_TRUE(ee.isEqualTo(stretch * e0, VxGeTol(1e-9, 1e-9)));
  // A mirror keeps the arc's points.
  VxDbArc mirrored = arc;
  ASSERT_EQ(mirrored.transformBy(VxGeMatrix3d::mirroring(VxGePoint3d::kOrigin, VxGeVector3d::kXAxis)),
            Vexo::eOk);
  VxGePoint3d mid0, mid1;
  EXPECT_EQ(Vexo::eOk, arc.getPointAtParam(M_PI / 4, mid0));
  double ms0 = 0, me0 = 0;
  EXPECT_EQ(Vexo::eOk, mirrored.getStartParam(ms0));
  EXPECT_EQ(Vexo::eOk, mirrored.getEndParam(me0));
  // A mirror may swap which end comes first. The middle parameter gives the same point either way,
  // so the check does not depend on the direction.
  EXPECT_EQ(Vexo::eOk, mirrored.getPointAtParam((ms0 + me0) / 2, mid1));
  EXPECT_TRUE(mid1.isEqualTo(VxGePoint3d(-mid0.x, mid0.y, 0), VxGeTol(1e-9, 1e-9)));
}

// Each curve is compared with its polyline by flags, color, length and nearest points. Two of the
// curves are closed and two are open, so both results of isClosed are covered.
TEST(VxDbCurves, ConversionToPolylineKeepsTheShape) {
  VxDbArc arc(VxGePoint3d(0, 0, 0), VxGeVector3d::kZAxis, 1, 0, 1.5 * M_PI);
  // One source gets a color of its own, so a conversion that left the color out would be noticed.
  EXPECT_EQ(Vexo::eOk, arc.setColorIndex(4));
  VxDbCircle circle(VxGePoint3d(5, 0, 0), VxGeVector3d::kZAxis, 2);
  VxDbEllipse ellipse(VxGePoint3d(0, 0, 0), VxGeVector3d::kZAxis, VxGeVector3d(3, 0, 0), 0.5);
  VxDbLine line(VxGePoint3d(0, 0, 0), VxGePoint3d(1, 1, 0));
  const VxDbCurve* curves[] = {&arc, &circle, &ellipse, &line};
  for (const VxDbCurve* c : curves) {
    std::unique_ptr<VxDbPolyline> pl;
    ASSERT_EQ(vxdbConvertEntityToPolyline(c, pl), Vexo::eOk) << c->className();
    EXPECT_EQ(pl->isClosed(), c->isClosed()) << c->className();
    EXPECT_EQ(pl->colorIndex(), c->colorIndex());
    double len0 = 0, len1 = 0, t0 = 0, t1 = 0;
    EXPECT_EQ(Vexo::eOk, c->getEndParam(t0));
    EXPECT_EQ(Vexo::eOk, pl->getEndParam(t1));
    EXPECT_EQ(Vexo::eOk, c->getDistAtParam(t0, len0));
    EXPECT_EQ(Vexo::eOk, pl->getDistAtParam(t1, len1));
    // The tolerance grows with the length: for the circle of radius 2, about 12.57 long, it is
    // about 1.3e-4.
    EXPECT_NEAR(len0, len1, len0 * 1e-5) << c->className();
    std::vector<VxGePoint3d> pts;
    c->getSamplePoints(1e-3, pts);
    for (const auto& p : pts) {
      VxGePoint3d q;
      // This looks from the curve to the polyline only. A polyline that strayed elsewhere would
      // show up in the length check above.
      EXPECT_EQ(Vexo::eOk, pl->getClosestPointTo(p, q));
      EXPECT_LT(p.distanceTo(q), 1e-5) << c->className();
    }
  }
}

TEST(VxDbCurves, ASplineBecomes256ArcsThroughItsPointsAtEqualSteps) {
  // An open cubic Bezier and a closed loop: vertex k is the spline's point at step k of 256,
  // and each arc bulges as far as the point half a step on.
  VxDbSpline open(3, false, false, false, {{0, 0, 0}, {1, 2, 0}, {3, -1, 0}, {4, 1, 0}},
                  {0, 0, 0, 0, 1, 1, 1, 1}, {});
  // The knots of this spline run from 0 to 2, so step k lies at 2k / 256. A conversion that took
  // the range to be 0 to 1 would cover only half of the loop.
  VxDbSpline closed(3, false, true, false, {{0, 0, 0}, {2, 3, 0}, {-2, 3, 0}, {0, 0, 0}},
                    {0, 0, 0, 0, 2, 2, 2, 2}, {});
  for (const VxDbSpline* sp : {&open, &closed}) {
    std::unique_ptr<VxDbPolyline> pl;
    ASSERT_EQ(vxdbConvertEntityToPolyline(sp, pl), Vexo::eOk);
    double t0 = 0, t1 = 0;
    EXPECT_EQ(Vexo::eOk, sp->getStartParam(t0));
    EXPECT_EQ(Vexo::eOk, sp->getEndParam(t1));
    // An open curve needs 257 vertices for 256 segments. On a closed one the last point would
    // repeat the first, so it is left out.
    ASSERT_EQ(pl->numVerts(), sp->isClosed() ? 256u : 257u);
    EXPECT_EQ(pl->isClosed(), sp->isClosed());
    for (unsigned k = 0; k < pl->numVerts(); ++k) {
      VxGePoint3d onCurve, vertex, half;
      EXPECT_EQ(Vexo::eOk, sp->getPointAtParam(t0 + (t1 - t0) * k / 256, onCurve));
      EXPECT_EQ(Vexo::eOk, pl->getPointAt(k, vertex));
      EXPECT_TRUE(vertex.isEqualTo(onCurve, VxGeTol(1e-12, 1e-12))) << k;
      // The last vertex of an open polyline starts no segment, so there is no half step to test.
      if (k + 1 == pl->numVerts() && !pl->isClosed()) break;
      EXPECT_EQ(Vexo::eOk, sp->getPointAtParam(t0 + (t1 - t0) * (k + 0.5) / 256, half));
      VxGeCircArc2d arc;
      // Segments that are not given as arcs are passed over. For an arc, the half-step point must
      // lie one radius from the center.
      if (pl->getArcSegAt(k, arc) == Vexo::eOk) {
        EXPECT_NEAR(half.convert2d().distanceTo(arc.center()), arc.radius(), 1e-6) << k;
      }
    }
  }
}

TEST(VxDbPolyline, SamplesOfAnArcLieWithinTheToleranceAndFlatArcsKeepTheirEndsOnly) {
  // The sagitta, the height of the arc over its chord, is bulge * chord / 2. The first row gives
  // 0.001 * 1e-3 / 2 = 5e-7, half of the 1e-6 tolerance, so the two ends are enough; a chord of
  // 2.1e-3 gives 1.05e-6 and needs more points. The row with three quarters of a turn expects a
  // middle point however large the tolerance is.
  struct Row {
    const char* name;
    double bulge, chord, tol;
    size_t points;  // 0: more than the two ends
  } rows[] = {
      {"sagitta half the tolerance", 0.001, 1e-3, 1e-6, 2},
      {"sagitta a little over the tolerance", 0.001, 2.1e-3, 1e-6, 0},
      {"bulgy arc, fine tolerance", 0.01, 1, 1e-6, 0},
      {"a third of a turn, tolerance above the radius", 0.6, 1, 10, 2},
      {"three quarters of a turn, tolerance above the radius", 2.4, 1, 10, 3},
      {"no tolerance", 1e-6, 1e-3, 0, 2},
  };
  for (const Row& r : rows) {
    VxDbPolyline pl;
    EXPECT_EQ(Vexo::eOk, pl.addVertexAt(0, {0, 0}, r.bulge));
    EXPECT_EQ(Vexo::eOk, pl.addVertexAt(1, {r.chord, 0}));
    std::vector<VxGePoint3d> pts;
    pl.getSamplePoints(r.tol, pts);
    if (r.points) {
      EXPECT_EQ(pts.size(), r.points) << r.name;
    } else {
      EXPECT_GT(pts.size(), 2u) << r.name;
    }
    VxGeCircArc2d arc;
    ASSERT_EQ(Vexo::eOk, pl.getArcSegAt(0, arc)) << r.name;
    // Skips the rows where this measure says nothing: with zero tolerance no chord of an arc could
    // pass, and a tolerance above the radius accepts chords far from the arc. Writing k + 1 < size
    // also keeps an empty list from wrapping below zero.
    for (size_t k = 0; k + 1 < pts.size() && r.tol > 0 && r.tol < arc.radius(); ++k) {
      // The middle of each chord lies within the tolerance of the arc.
      VxGePoint2d mid = pts[k].convert2d() + (pts[k + 1].convert2d() - pts[k].convert2d()) * 0.5;
      // The radius less the distance from the center to the chord's middle is the sagitta. The
      // small factor allows for rounding.
      EXPECT_LE(arc.radius() - mid.distanceTo(arc.center()), r.tol * (1 + 1e-9)) << r.name;
    }
  }
}

TEST(VxDbCurves, ExplodeAndIntersect) {
  VxDbPolyline pl = roundedSquare();
  std::vector<std::unique_ptr<VxDbEntity>> pieces;
  ASSERT_EQ(pl.explode(pieces), Vexo::eOk);
  // The closing side counts as a piece of its own, and the pieces come in path order: the arc
  // first, then the lines.
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_NE(VxDbArc::cast(pieces[0].get()), nullptr);
  EXPECT_NE(VxDbLine::cast(pieces[1].get()), nullptr);

  struct Row {
    const char* name;
    std::unique_ptr<VxDbEntity> a, b;
    size_t hits;
  };
  // The line that misses the arc crosses the full circle at x = -0.87, but the arc covers only the
  // right half, hence 0. The line at x = 1 meets the bulged polyline at (1,-1) on the arc and at
  // (1,2) on the top side.
  Row rows[] = {
      {"line and line", std::make_unique<VxDbLine>(VxGePoint3d(0, 0, 0), VxGePoint3d(2, 2, 0)),
       std::make_unique<VxDbLine>(VxGePoint3d(0, 2, 0), VxGePoint3d(2, 0, 0)), 1},
      {"line through circle", std::make_unique<VxDbLine>(VxGePoint3d(-5, 0, 0), VxGePoint3d(5, 0, 0)),
       std::make_unique<VxDbCircle>(VxGePoint3d(0, 0, 0), VxGeVector3d::kZAxis, 1), 2},
      {"line misses arc sweep", std::make_unique<VxDbLine>(VxGePoint3d(-5, 0.5, 0), VxGePoint3d(0, 0.5, 0)),
       std::make_unique<VxDbArc>(VxGePoint3d(0, 0, 0), 1, -M_PI / 2, M_PI / 2), 0},
      {"circle and circle", std::make_unique<VxDbCircle>(VxGePoint3d(0, 0, 0), VxGeVector3d::kZAxis, 1),
       std::make_unique<VxDbCircle>(VxGePoint3d(1, 0, 0), VxGeVector3d::kZAxis, 1), 2},
      {"line and ellipse", std::make_unique<VxDbLine>(VxGePoint3d(-5, 0, 0), VxGePoint3d(5, 0, 0)),
       std::make_unique<VxDbEllipse>(VxGePoint3d(0, 0, 0), VxGeVector3d::kZAxis, VxGeVector3d(3, 0, 0), 0.5),
       2},
      {"line and bulged polyline", std::make_unique<VxDbLine>(VxGePoint3d(1, -5, 0), VxGePoint3d(1, 5, 0)),
       std::make_unique<VxDbPolyline>(roundedSquare()), 2},
      {"parallel lines", std::make_unique<VxDbLine>(VxGePoint3d(0, 0, 0), VxGePoint3d(1, 0, 0)),
       std::make_unique<VxDbLine>(VxGePoint3d(0, 1, 0), VxGePoint3d(1, 1, 0)), 0},
  };
  for (const Row& r : rows) {
    std::vector<VxGePoint3d> pts;
    ASSERT_EQ(r.a->intersectWith(r.b.get(), VxDb::kOnBothOperands, pts), Vexo::eOk) << r.name;
    EXPECT_EQ(pts.size(), r.hits) << r.name;
    std::vector<VxGePoint3d> back;
    // Swapping the operands must not change the number of hits, whichever class does the work.
    EXPECT_EQ(Vexo::eOk, r.b->intersectWith(r.a.get(), VxDb::kOnBothOperands, back));
    EXPECT_EQ(back.size(), r.hits) << r.name;
  }
  std::vector<VxGePoint3d> pts;
  VxDbLine shortLine(VxGePoint3d(-5, 0, 0), VxGePoint3d(-4, 0, 0));
  VxDbCircle unit(VxGePoint3d(0, 0, 0), VxGeVector3d::kZAxis, 1);
  // The line ends at x = -4, short of the circle. Only with the first operand extended does it
  // reach the hits at x = -1 and x = 1.
  EXPECT_EQ(Vexo::eOk, shortLine.intersectWith(&unit, VxDb::kExtendThis, pts));
  EXPECT_EQ(pts.size(), 2u);
}

TEST(VxDbSpline, EvaluatesWeightsAndMakesPolylines) {
  // A rational quadratic quarter circle.
  std::vector<VxGePoint3d> ctrl{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // The middle weight, the cosine of 45 degrees, makes the curve a true circle. With equal weights
  // it would be a parabola, passing through (0.75, 0.75) at t = 0.5, about 1.06 from the origin.
  VxDbSpline sp(2, true, false, false, ctrl, {0, 0, 0, 1, 1, 1}, {1, M_SQRT1_2, 1});
  for (double t = 0; t <= 1; t += 0.125) {
    VxGePoint3d p;
    EXPECT_EQ(Vexo::eOk, sp.getPointAtParam(t, p));
    EXPECT_NEAR(p.asVector().length(), 1, 1e-12);
  }
  std::unique_ptr<VxDbPolyline> pl;
  ASSERT_EQ(sp.toPolyline(pl, 10, false, 10000), Vexo::eOk);
  // Ten segments of an open curve have eleven vertices.
  EXPECT_EQ(pl->numVerts(), 11u);
  VxDbSpline bad;
  // A cubic needs at least four control points, and its knots must number the control points plus
  // four. Three points and two knots fail on both counts.
  EXPECT_EQ(bad.setNurbsData(3, false, false, false, ctrl, {0, 1}, {}), Vexo::eInvalidInput);
}

TEST(VxDbEntities, RuntimeClassesFollowTheClassTree) {
  // Finds the class by its name at run time, with no use of the C++ type.
  VxRxClass* image = vxrxFindVxRxClass(u"VxDbRasterImage");
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->isDerivedFrom(VxDbEntity::desc()));
  VxDbPolyline pl;
  EXPECT_TRUE(pl.isA()->isDerivedFrom(VxDbCurve::desc()));
  EXPECT_FALSE(pl.isA()->isDerivedFrom(VxDbArc::desc()));
  EXPECT_TRUE(pl.isKindOfName("VxDbCurve"));
  // A cast that fits returns the object itself; the hatch below is an entity but no curve and
  // gives null.
  EXPECT_EQ(vxrxCast<VxDbCurve>(&pl), &pl);
  VxDbHatch h;
  EXPECT_EQ(vxrxCast<VxDbCurve>(&h), nullptr);
}

// An entity outside a database cannot look up a layer name, so setLayer accepts it there and the
// name is settled when the entity is appended. The same call on the appended entity fails at once.
TEST(VxDbEntities, PropertiesCopyAndPendingLayersResolveOnAppend) {
  VxDbDatabase db;
  VxDbLine line(VxGePoint3d(0, 0, 0), VxGePoint3d(1, 0, 0));
  EXPECT_EQ(Vexo::eOk, line.setColorIndex(2));
  EXPECT_EQ(Vexo::eOk, line.setLineWeight(VxDb::kLnWt030));
  EXPECT_EQ(Vexo::eOk, line.setTransparency(VxCmTransparency(0.5)));
  // 31 is not one of the allowed weights. The refusal must leave the earlier weight in place,
  // since it is copied to the arc below.
  EXPECT_EQ(line.setLineWeight(static_cast<VxDb::LineWeight>(31)), Vexo::eInvalidInput);
  auto arc = std::make_unique<VxDbArc>(VxGePoint3d(0, 0, 0), 1, 0, 1);
  EXPECT_EQ(Vexo::eOk, arc->setPropertiesFrom(&line));
  EXPECT_EQ(arc->colorIndex(), 2);
  EXPECT_EQ(arc->lineWeight(), VxDb::kLnWt030);
  // Half of 255 is 127.5, and the value expected is the one above it.
  EXPECT_EQ(arc->transparency().alpha(), 128);
  // An entity defers to its layer by default. A layer has no layer to defer to, so its default is
  // another one.
  EXPECT_EQ(VxDbLine().lineWeight(), VxDb::kLnWtByLayer);
  EXPECT_EQ(VxDbLayerTableRecord().lineWeight(), VxDb::kLnWtByLwDefault);
  EXPECT_EQ(Vexo::eOk, arc->setLayer(u"Missing layer"));
  VxDbObjectPointer<VxDbBlockTableRecord> ms(db.modelSpaceId(), VxDb::kForWrite);
  VxDbObjectId id;
  VxDbEntity* raw = arc.get();
  // appendVxDbEntity takes a reference to a pointer of the base type, so the arc is moved into one
  // first. `raw` is taken before that and stays the way to reach the object after the database has
  // it.
  std::unique_ptr<VxDbEntity> e(arc.release());
  ASSERT_EQ(ms->appendVxDbEntity(id, e), Vexo::eOk);
  // The unknown name does not make the append fail; the arc ends up on the current layer.
  EXPECT_EQ(raw->layerId(), db.clayer());
  EXPECT_EQ(raw->linetypeId(), db.byLayerLinetype());
  EXPECT_EQ(raw->setLayer(u"Missing layer"), Vexo::eInvalidInput);
  EXPECT_EQ(Vexo::eOk, raw->close());
}

}  // namespace

namespace {

// Curves are joined at both ends of the primary, turned round where needed. The result runs from
// the arc's far end through the primary to the tip of `chained`.
TEST(VxDbJoin, PolylinesTakeTouchingCurvesInEitherDirection) {
  VxDbPolyline primary;
  EXPECT_EQ(Vexo::eOk, primary.addVertexAt(0, {0, 0}));
  EXPECT_EQ(Vexo::eOk, primary.addVertexAt(1, {1, 0}));
  VxDbLine after(VxGePoint3d(2, 0, 0), VxGePoint3d(1, 1e-9, 0));  // reversed, within tolerance
  VxDbArc before(VxGePoint3d(-1, 0, 0), 1, 0, M_PI);              // ends at (-2,0), starts at (0,0)
  VxDbLine apart(VxGePoint3d(5, 5, 0), VxGePoint3d(6, 6, 0));
  VxDbLine chained(VxGePoint3d(2, 0, 0), VxGePoint3d(2, 3, 0));  // joins only after `after`
  // `chained` comes first although it touches nothing until `after` has been joined. A single pass
  // over the list would miss it, so the curves passed over have to be tried again.
  std::vector<VxDbEntity*> others{&chained, &after, &apart, &before};
  VxDbJoinEntityPE* pe = VxDbJoinEntityPE::forEntity(&primary);
  ASSERT_NE(pe, nullptr);
  std::vector<int> joined;
  ASSERT_EQ(pe->joinEntities(&primary, others, joined, VxGeTol(1e-6, 1e-6)), Vexo::eOk);
  // The results are indices into `others`, here in rising order and not in the order of joining;
  // `apart` at index 2 is left out.
  EXPECT_EQ(joined, (std::vector<int>{0, 1, 3}));
  VxGePoint3d s, e;
  EXPECT_EQ(Vexo::eOk, primary.getStartPoint(s));
  EXPECT_EQ(Vexo::eOk, primary.getEndPoint(e));
  EXPECT_TRUE(s.isEqualTo(VxGePoint3d(-2, 0, 0), VxGeTol(1e-9, 1e-9)));
  EXPECT_TRUE(e.isEqualTo(VxGePoint3d(2, 3, 0), VxGeTol(1e-9, 1e-9)));
  double len = 0, t = 0;
  EXPECT_EQ(Vexo::eOk, primary.getEndParam(t));
  EXPECT_EQ(Vexo::eOk, primary.getDistAtParam(t, len));
  // Half circle of radius 1, the primary, `after` and `chained`, in path order.
  EXPECT_NEAR(len, M_PI + 1 + 1 + 3, 1e-6);
  // Not every class can be the primary of a join: an arc gets null, so the result has to be
  // checked before use.
  EXPECT_EQ(VxDbJoinEntityPE::forEntity(&before), nullptr);
}

TEST(VxDbJoin, LinesTakeCollinearLinesThatTouch) {
  VxDbLine primary(VxGePoint3d(0, 0, 0), VxGePoint3d(1, 0, 0));
  VxDbLine overlap(VxGePoint3d(0.5, 0, 0), VxGePoint3d(3, 0, 0)),
      gap(VxGePoint3d(4, 0, 0), VxGePoint3d(5, 0, 0)), skew(VxGePoint3d(0, 0, 0), VxGePoint3d(1, 1, 0));
  std::vector<int> joined;
  // `gap` lies on the same line but starts at 4, beyond the end at 3 that `overlap` brings. `skew`
  // touches at the origin but points another way. Only index 2 is joined.
  EXPECT_EQ(Vexo::eOk, VxDbJoinEntityPE::forEntity(&primary)->joinEntities(&primary, {&gap, &skew, &overlap},
                                                                           joined, VxGeTol(1e-6, 1e-6)));
  EXPECT_EQ(joined, (std::vector<int>{2}));
  // The overlap from 0.5 to 1 is not counted twice; the primary simply ends where the farther line
  // does.
  EXPECT_TRUE(primary.endPoint().isEqualTo(VxGePoint3d(3, 0, 0)));
}

}  // namespace
