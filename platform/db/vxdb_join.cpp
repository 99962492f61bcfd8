// Join extensions of polylines and lines.
#include "db/vxdb_join.h"

#include <algorithm>

namespace {

// Grows a primary polyline or line in place by absorbing others that connect to it, and reports
// those as sorted indexes into others. forEntity picks the joiner for the primary's kind.
// Polylines join end to end through converted copies, lines by collinear touch or overlap. The
// other entities stay unchanged, so disposing of the absorbed ones is up to the caller, and eOk
// with an empty list means nothing joined.
bool meet(const VxGePoint3d& a, const VxGePoint3d& b, const VxGeTol& tol) {
  double m = std::max({1.0, std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
  return a.distanceTo(b) <= tol.equalPoint() * m;
}

// The other as a polyline in the primary's plane, or null when it cannot join.
std::unique_ptr<VxDbPolyline> asPolyline(const VxDbEntity* e, const VxDbPolyline* primary) {
  if (!VxDbLine::cast(e) && !VxDbArc::cast(e) && !VxDbPolyline::cast(e)) return nullptr;
  auto c = VxDbCurve::cast(e);
  if (c->isClosed()) return nullptr;
  std::unique_ptr<VxDbPolyline> pl;
  if (vxdbConvertEntityToPolyline(e, pl) != Vexo::eOk || pl->numVerts() < 2) return nullptr;
  // Opposite normals count as different, so an arc in the same plane but facing the other way is
  // refused.
  if (!pl->normal().isEqualTo(primary->normal(), VxGeTol(1e-9, 1e-9))) {
    // Lines carry no plane: express them in the primary's.
    if (!VxDbLine::cast(e)) return nullptr;
    VxGeMatrix3d toPlane = VxGeMatrix3d::worldToPlane(primary->normal());
    auto l = VxDbLine::cast(e);
    pl = std::make_unique<VxDbPolyline>();
    pl->setNormal(primary->normal());
    // A non-finite vertex is refused and left out.
    static_cast<void>(pl->addVertexAt(0, (toPlane * l->startPoint()).convert2d()));
    static_cast<void>(pl->addVertexAt(1, (toPlane * l->endPoint()).convert2d()));
  }
  return pl;
}

class PolylineJoin : public VxDbJoinEntityPE {
public:
  Vexo::ErrorStatus joinEntities(VxDbEntity* primary, const std::vector<VxDbEntity*>& others,
                                 std::vector<int>& joined, const VxGeTol& tol) const override {
    joined.clear();
    auto pl = VxDbPolyline::cast(primary);
    if (!pl || pl->isClosed() || pl->numVerts() < 2) return Vexo::eInvalidInput;
    std::vector<std::unique_ptr<VxDbPolyline>> cand(others.size());
    for (size_t i = 0; i < others.size(); ++i)
      if (others[i] && others[i] != primary) cand[i] = asPolyline(others[i], pl);
    bool grew = true;
    // A join moves an end and may bring a skipped candidate within reach: with a primary ending at
    // (1,0) and others (2,0)-(3,0) and (1,0)-(2,0), the first pass takes the second, the next pass
    // the first. Each join uses up a candidate, so the loop ends.
    while (grew && !pl->isClosed()) {
      grew = false;
      for (size_t i = 0; i < cand.size(); ++i) {
        if (!cand[i]) continue;
        VxDbPolyline& o = *cand[i];
        VxGePoint3d ps, pe, os, oe;
        // Fails only on an empty curve, never passed here.
        static_cast<void>(pl->getStartPoint(ps)), static_cast<void>(pl->getEndPoint(pe)),
            static_cast<void>(o.getStartPoint(os)), static_cast<void>(o.getEndPoint(oe));
        // The end is tried before the start, so a candidate touching both goes to the end. With
        // equalPoint 1e-10 and coordinates up to 5000, points within 5e-7 meet.
        bool atEnd = meet(pe, os, tol) || meet(pe, oe, tol);
        bool atStart = !atEnd && (meet(ps, oe, tol) || meet(ps, os, tol));
        if (!atEnd && !atStart) continue;
        // Cannot fail.
        if ((atEnd && !meet(pe, os, tol)) || (atStart && !meet(ps, oe, tol)))
          static_cast<void>(o.reverseCurve());
        const auto& v = o.vertices();
        // Bulge and widths belong to the segment leaving a vertex. At the end, the shared vertex
        // therefore takes those of v[0]; at the start, v's last vertex is left out and the
        // primary's first keeps its own. Three vertices plus three give five.
        if (atEnd) {
          // The other's first vertex replaces the primary's last one (same point).
          unsigned last = pl->numVerts() - 1;
          // The index is in range.
          static_cast<void>(pl->setBulgeAt(last, v[0].bulge));
          static_cast<void>(pl->setWidthsAt(last, v[0].startWidth, v[0].endWidth));
          // A non-finite vertex is refused and left out.
          for (size_t k = 1; k < v.size(); ++k)
            static_cast<void>(
                pl->addVertexAt(pl->numVerts(), v[k].point, v[k].bulge, v[k].startWidth, v[k].endWidth));
        } else {
          // A non-finite vertex is refused and left out.
          for (size_t k = 0; k + 1 < v.size(); ++k)
            static_cast<void>(pl->addVertexAt(static_cast<unsigned>(k), v[k].point, v[k].bulge,
                                              v[k].startWidth, v[k].endWidth));
        }
        joined.push_back(static_cast<int>(i));
        // Destroys o, so it comes after the copying; the empty slot also prevents a second join.
        cand[i].reset();
        grew = true;
      }
    }
    std::sort(joined.begin(), joined.end());
    return Vexo::eOk;
  }
};

class LineJoin : public VxDbJoinEntityPE {
public:
  Vexo::ErrorStatus joinEntities(VxDbEntity* primary, const std::vector<VxDbEntity*>& others,
                                 std::vector<int>& joined, const VxGeTol& tol) const override {
    joined.clear();
    auto line = VxDbLine::cast(primary);
    if (!line) return Vexo::eInvalidInput;
    bool grew = true;
    while (grew) {
      grew = false;
      for (size_t i = 0; i < others.size(); ++i) {
        auto o = VxDbLine::cast(others[i]);
        if (!o || o == line || std::find(joined.begin(), joined.end(), static_cast<int>(i)) != joined.end())
          continue;
        // Read anew for each candidate, as an earlier join in this pass may have moved the ends.
        VxGePoint3d a = line->startPoint(), b = line->endPoint();
        VxGeVector3d d = b - a;
        double len = d.length();
        if (len == 0) continue;
        VxGeVector3d u = d / len;
        auto off = [&](const VxGePoint3d& p) { return ((p - a) - u * (p - a).dotProduct(u)).length(); };
        auto along = [&](const VxGePoint3d& p) { return (p - a).dotProduct(u); };
        VxGePoint3d p = o->startPoint(), q = o->endPoint();
        double m = std::max({1.0, std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
        double t = tol.equalPoint() * m;
        if (off(p) > t || off(q) > t) continue;
        // min and max make the other's direction irrelevant. For (0,0)-(10,0) and (15,0)-(8,0), s
        // is 8 and e is 15, giving (0,0)-(15,0); an other from 12 to 15 leaves a gap and is
        // skipped.
        double s = std::min(along(p), along(q)), e = std::max(along(p), along(q));
        if (s > len + t || e < -t) continue;  // collinear but apart
        // The range always covers 0 to len, so the primary never shrinks or turns round; a line
        // lying within it counts as joined.
        double ns = std::min(0.0, s), ne = std::max(len, e);
        // A refused value keeps the default.
        static_cast<void>(line->setStartPoint(a + u * ns));
        static_cast<void>(line->setEndPoint(a + u * ne));
        joined.push_back(static_cast<int>(i));
        grew = true;
      }
    }
    std::sort(joined.begin(), joined.end());
    return Vexo::eOk;
  }
};

}  // namespace

// The joiners hold no state, so one static instance of each serves all calls, and the caller must
// not delete it. Other kinds, arcs included, get null.
VxDbJoinEntityPE* VxDbJoinEntityPE::forEntity(const VxDbEntity* ent) {
  static PolylineJoin polyline;
  static LineJoin line;
  if (VxDbPolyline::cast(ent)) return &polyline;
  if (VxDbLine::cast(ent)) return &line;
  return nullptr;
}
