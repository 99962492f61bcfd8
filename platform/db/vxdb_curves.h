// Curve entities: line, lightweight polyline (bulges, widths, closed, elevation, normal),
// arc, circle, ellipse and spline. Planar curves keep their geometry in their own plane
// (normal, elevation) and report points in world coordinates.
#pragma once

#include "db/vxdb_entity.h"
#include "ge/vxge_curve2d.h"

class VxDbLine : public VxDbCurve {
  VXDB_DECLARE_MEMBERS(VxDbLine)
  VxDbLine() = default;
  VxDbLine(const VxGePoint3d& start, const VxGePoint3d& end) : m_start(start), m_end(end) {}
  VxGePoint3d startPoint() const { return m_start; }
  VxGePoint3d endPoint() const { return m_end; }
  Vexo::ErrorStatus setStartPoint(const VxGePoint3d& p);
  Vexo::ErrorStatus setEndPoint(const VxGePoint3d& p);
  VxGeVector3d normal() const { return m_normal; }
  Vexo::ErrorStatus setNormal(const VxGeVector3d& n);
  double thickness() const { return m_thickness; }
  Vexo::ErrorStatus setThickness(double t);

  // Parameter: distance from the start point.
  Vexo::ErrorStatus getStartParam(double& p) const override { return p = 0, Vexo::eOk; }
  Vexo::ErrorStatus getEndParam(double& p) const override { return p = m_start.distanceTo(m_end), Vexo::eOk; }
  Vexo::ErrorStatus getPointAtParam(double p, VxGePoint3d& pt) const override;
  Vexo::ErrorStatus getParamAtPoint(const VxGePoint3d& pt, double& p) const override;
  Vexo::ErrorStatus reverseCurve() override;
  void getSamplePoints(double, std::vector<VxGePoint3d>& points) const override { points = {m_start, m_end}; }
  Vexo::ErrorStatus transformBy(const VxGeMatrix3d& m) override;

private:
  VxGePoint3d m_start, m_end;
  VxGeVector3d m_normal{0, 0, 1};
  double m_thickness = 0;
};

class VxDbPolyline : public VxDbCurve {
  VXDB_DECLARE_MEMBERS(VxDbPolyline)
  enum SegType { kLine, kArc, kCoincident, kPoint, kEmpty };
  VxDbPolyline() = default;
  explicit VxDbPolyline(unsigned reserve) { m_vertices.reserve(reserve); }

  unsigned numVerts() const { return static_cast<unsigned>(m_vertices.size()); }
  // Inserts before index (index numVerts() appends); widths -1 mean "the polyline's
  // constant width". eIndexOutOfRange past the end.
  Vexo::ErrorStatus addVertexAt(unsigned index, const VxGePoint2d& pt, double bulge = 0,
                                double startWidth = -1, double endWidth = -1);
  Vexo::ErrorStatus removeVertexAt(unsigned index);
  // Empties the polyline (reuse false) or keeps the first n vertices.
  void reset(bool reuse, unsigned n);
  Vexo::ErrorStatus getPointAt(unsigned index, VxGePoint2d& pt) const;
  // World point of the vertex (plane, elevation).
  Vexo::ErrorStatus getPointAt(unsigned index, VxGePoint3d& pt) const;
  Vexo::ErrorStatus setPointAt(unsigned index, const VxGePoint2d& pt);
  Vexo::ErrorStatus getBulgeAt(unsigned index, double& bulge) const;
  Vexo::ErrorStatus setBulgeAt(unsigned index, double bulge);
  Vexo::ErrorStatus getWidthsAt(unsigned index, double& startWidth, double& endWidth) const;
  Vexo::ErrorStatus setWidthsAt(unsigned index, double startWidth, double endWidth);
  // Constant width: eInvalidInput when the vertices' own widths differ.
  Vexo::ErrorStatus getConstantWidth(double& w) const;
  Vexo::ErrorStatus setConstantWidth(double w);
  // True when some vertex has its own width.
  bool hasWidth() const;
  bool hasBulges() const;
  void setClosed(bool closed);
  bool isClosed() const override { return m_closed; }
  bool isOnlyLines() const { return !hasBulges(); }
  double elevation() const { return m_elevation; }
  void setElevation(double e);
  VxGeVector3d normal() const { return m_normal; }
  void setNormal(const VxGeVector3d& n);
  double thickness() const { return m_thickness; }
  void setThickness(double t);

  // Segment i runs from vertex i to vertex i+1 (the last to the first when closed).
  unsigned numSegments() const;
  SegType segType(unsigned index) const;
  Vexo::ErrorStatus getLineSegAt(unsigned index, VxGeLineSeg2d& seg) const;
  Vexo::ErrorStatus getArcSegAt(unsigned index, VxGeCircArc2d& arc) const;

  // Parameter: vertex index plus the fraction along the segment (by angle on arcs).
  Vexo::ErrorStatus getStartParam(double& p) const override;
  Vexo::ErrorStatus getEndParam(double& p) const override;
  Vexo::ErrorStatus getPointAtParam(double p, VxGePoint3d& pt) const override;
  Vexo::ErrorStatus getDistAtParam(double p, double& dist) const override;
  Vexo::ErrorStatus getArea(double& area) const override;
  Vexo::ErrorStatus reverseCurve() override;
  void getSamplePoints(double chordTol, std::vector<VxGePoint3d>& points) const override;
  Vexo::ErrorStatus transformBy(const VxGeMatrix3d& m) override;
  Vexo::ErrorStatus explode(std::vector<std::unique_ptr<VxDbEntity>>& pieces) const override;
  // Exact for polylines in the xy plane (arc segments by their extreme points).
  Vexo::ErrorStatus getGeomExtents(VxDbExtents& ext) const override;

  struct Vertex {
    VxGePoint2d point;
    double bulge = 0, startWidth = -1, endWidth = -1;
  };
  const std::vector<Vertex>& vertices() const { return m_vertices; }

private:
  // Plane points of segment i sampled (without its end point).
  void sampleSegment(unsigned i, double chordTol, std::vector<VxGePoint2d>& out) const;
  double segmentLength(unsigned i) const;
  std::vector<Vertex> m_vertices;
  bool m_closed = false;
  double m_elevation = 0, m_thickness = 0, m_constantWidth = 0;
  VxGeVector3d m_normal{0, 0, 1};
};

class VxDbCircle : public VxDbCurve {
  VXDB_DECLARE_MEMBERS(VxDbCircle)
  VxDbCircle() = default;
  VxDbCircle(const VxGePoint3d& center, const VxGeVector3d& normal, double radius)
      : m_center(center), m_normal(normal.normal()), m_radius(radius) {}
  VxGePoint3d center() const { return m_center; }
  Vexo::ErrorStatus setCenter(const VxGePoint3d& c);
  double radius() const { return m_radius; }
  Vexo::ErrorStatus setRadius(double r);
  VxGeVector3d normal() const { return m_normal; }
  Vexo::ErrorStatus setNormal(const VxGeVector3d& n);
  double thickness() const { return m_thickness; }
  Vexo::ErrorStatus setThickness(double t);

  bool isClosed() const override { return true; }
  bool isPeriodic() const override { return true; }
  // Parameter: angle 0 to 2 pi in the circle's plane.
  Vexo::ErrorStatus getStartParam(double& p) const override { return p = 0, Vexo::eOk; }
  Vexo::ErrorStatus getEndParam(double& p) const override { return p = 2 * M_PI, Vexo::eOk; }
  Vexo::ErrorStatus getPointAtParam(double p, VxGePoint3d& pt) const override;
  Vexo::ErrorStatus getParamAtPoint(const VxGePoint3d& pt, double& p) const override;
  Vexo::ErrorStatus getDistAtParam(double p, double& dist) const override;
  Vexo::ErrorStatus getArea(double& a) const override { return a = M_PI * m_radius * m_radius, Vexo::eOk; }
  Vexo::ErrorStatus reverseCurve() override;
  void getSamplePoints(double chordTol, std::vector<VxGePoint3d>& points) const override;
  Vexo::ErrorStatus transformBy(const VxGeMatrix3d& m) override;
  Vexo::ErrorStatus getTransformedCopy(const VxGeMatrix3d& m,
                                       std::unique_ptr<VxDbEntity>& out) const override;
  Vexo::ErrorStatus getGeomExtents(VxDbExtents& ext) const override;

private:
  VxGePoint3d m_center;
  VxGeVector3d m_normal{0, 0, 1};
  double m_radius = 0, m_thickness = 0;
};

class VxDbArc : public VxDbCurve {
  VXDB_DECLARE_MEMBERS(VxDbArc)
  VxDbArc() = default;
  // Angles in the arc's plane from its x axis, counterclockwise about the normal.
  VxDbArc(const VxGePoint3d& center, const VxGeVector3d& normal, double radius, double startAngle,
          double endAngle);
  VxDbArc(const VxGePoint3d& center, double radius, double startAngle, double endAngle)
      : VxDbArc(center, VxGeVector3d::kZAxis, radius, startAngle, endAngle) {}
  VxGePoint3d center() const { return m_center; }
  Vexo::ErrorStatus setCenter(const VxGePoint3d& c);
  double radius() const { return m_radius; }
  Vexo::ErrorStatus setRadius(double r);
  double startAngle() const { return m_start; }
  double endAngle() const { return m_end; }
  Vexo::ErrorStatus setStartAngle(double a);
  Vexo::ErrorStatus setEndAngle(double a);
  VxGeVector3d normal() const { return m_normal; }
  Vexo::ErrorStatus setNormal(const VxGeVector3d& n);
  double thickness() const { return m_thickness; }
  Vexo::ErrorStatus setThickness(double t);
  // Swept angle, 0 to 2 pi.
  double totalAngle() const;

  // Parameter: the angle, from startAngle to startAngle + totalAngle.
  Vexo::ErrorStatus getStartParam(double& p) const override { return p = m_start, Vexo::eOk; }
  Vexo::ErrorStatus getEndParam(double& p) const override { return p = m_start + totalAngle(), Vexo::eOk; }
  Vexo::ErrorStatus getPointAtParam(double p, VxGePoint3d& pt) const override;
  Vexo::ErrorStatus getParamAtPoint(const VxGePoint3d& pt, double& p) const override;
  Vexo::ErrorStatus getDistAtParam(double p, double& dist) const override;
  Vexo::ErrorStatus getArea(double& a) const override;
  // Reversal turns the normal over and mirrors the angles, so the same points run backwards.
  Vexo::ErrorStatus reverseCurve() override;
  void getSamplePoints(double chordTol, std::vector<VxGePoint3d>& points) const override;
  Vexo::ErrorStatus transformBy(const VxGeMatrix3d& m) override;
  Vexo::ErrorStatus getTransformedCopy(const VxGeMatrix3d& m,
                                       std::unique_ptr<VxDbEntity>& out) const override;

private:
  VxGePoint3d m_center;
  VxGeVector3d m_normal{0, 0, 1};
  double m_radius = 0, m_start = 0, m_end = 0, m_thickness = 0;
};

class VxDbEllipse : public VxDbCurve {
  VXDB_DECLARE_MEMBERS(VxDbEllipse)
  VxDbEllipse() = default;
  // majorAxis: centre to the end of the major axis; radiusRatio: minor / major, 0 to 1;
  // angles are parameters of the ellipse (0 at the major axis).
  VxDbEllipse(const VxGePoint3d& center, const VxGeVector3d& unitNormal, const VxGeVector3d& majorAxis,
              double radiusRatio, double startAngle = 0, double endAngle = 2 * M_PI);
  Vexo::ErrorStatus set(const VxGePoint3d& center, const VxGeVector3d& unitNormal,
                        const VxGeVector3d& majorAxis, double radiusRatio, double startAngle = 0,
                        double endAngle = 2 * M_PI);
  VxGePoint3d center() const { return m_center; }
  VxGeVector3d normal() const { return m_normal; }
  VxGeVector3d majorAxis() const { return m_major; }
  VxGeVector3d minorAxis() const;
  double radiusRatio() const { return m_ratio; }
  double startAngle() const { return m_start; }
  double endAngle() const { return m_end; }
  Vexo::ErrorStatus setStartAngle(double a);
  Vexo::ErrorStatus setEndAngle(double a);
  bool isClosed() const override;

  Vexo::ErrorStatus getStartParam(double& p) const override { return p = m_start, Vexo::eOk; }
  Vexo::ErrorStatus getEndParam(double& p) const override;
  Vexo::ErrorStatus getPointAtParam(double p, VxGePoint3d& pt) const override;
  Vexo::ErrorStatus getArea(double& a) const override;
  Vexo::ErrorStatus reverseCurve() override;
  void getSamplePoints(double chordTol, std::vector<VxGePoint3d>& points) const override;
  Vexo::ErrorStatus transformBy(const VxGeMatrix3d& m) override;

private:
  VxGePoint3d m_center;
  VxGeVector3d m_normal{0, 0, 1}, m_major{1, 0, 0};
  double m_ratio = 1, m_start = 0, m_end = 2 * M_PI;
};

class VxDbSpline : public VxDbCurve {
  VXDB_DECLARE_MEMBERS(VxDbSpline)
  VxDbSpline() = default;
  // A NURBS spline: knots = control points + degree + 1; weights empty or one per point.
  VxDbSpline(int degree, bool rational, bool closed, bool periodic,
             const std::vector<VxGePoint3d>& controlPoints, const std::vector<double>& knots,
             const std::vector<double>& weights, double controlPtTol = 0, double knotTol = 0);
  // eInvalidInput (nothing changed) when the counts do not agree or the degree is not 1-25.
  Vexo::ErrorStatus setNurbsData(int degree, bool rational, bool closed, bool periodic,
                                 const std::vector<VxGePoint3d>& controlPoints,
                                 const std::vector<double>& knots, const std::vector<double>& weights,
                                 double controlPtTol = 0, double knotTol = 0);
  Vexo::ErrorStatus getNurbsData(int& degree, bool& rational, bool& closed, bool& periodic,
                                 std::vector<VxGePoint3d>& controlPoints, std::vector<double>& knots,
                                 std::vector<double>& weights, double& controlPtTol, double& knotTol) const;
  int degree() const { return m_degree; }
  bool isRational() const { return m_rational; }
  bool isClosed() const override { return m_closed; }
  bool isPeriodic() const override { return m_periodic; }
  int numControlPoints() const { return static_cast<int>(m_points.size()); }
  Vexo::ErrorStatus getControlPointAt(int i, VxGePoint3d& p) const;
  double weightAt(int i) const;
  const std::vector<double>& knots() const { return m_knots; }
  double fitTolerance() const { return m_fitTol; }
  Vexo::ErrorStatus setFitTol(double t);
  const std::vector<VxGePoint3d>& fitPoints() const { return m_fitPoints; }
  Vexo::ErrorStatus setFitPoints(const std::vector<VxGePoint3d>& points);
  double controlPointTolerance() const { return m_ctrlTol; }
  double knotTolerance() const { return m_knotTol; }

  Vexo::ErrorStatus getStartParam(double& p) const override;
  Vexo::ErrorStatus getEndParam(double& p) const override;
  Vexo::ErrorStatus getPointAtParam(double p, VxGePoint3d& pt) const override;
  // The spline's points at many parameters, each the very point getPointAtParam gives: the
  // data are checked once, and each knot span is searched for from the last one found, which
  // suits parameters in rising order. The spline must not change while it is in use.
  class PointEvaluator {
  public:
    explicit PointEvaluator(const VxDbSpline& spline);
    // False, p unchanged, when the spline has no point there (no data, every weight 0).
    bool pointAt(double t, VxGePoint3d& p);

  private:
    const VxDbSpline& m_spline;
    bool m_valid;
    int m_span;
  };
  Vexo::ErrorStatus reverseCurve() override;
  void getSamplePoints(double chordTol, std::vector<VxGePoint3d>& points) const override;
  Vexo::ErrorStatus transformBy(const VxGeMatrix3d& m) override;
  // A polyline approximation: `precision` samples per knot span (at least 1), with arc
  // segments when arcs is set, never more than maxSegments segments.
  Vexo::ErrorStatus toPolyline(std::unique_ptr<VxDbPolyline>& out, int precision = 10, bool arcs = false,
                               int maxSegments = 10000) const;

private:
  int m_degree = 3;
  bool m_rational = false, m_closed = false, m_periodic = false;
  std::vector<VxGePoint3d> m_points;
  std::vector<double> m_knots, m_weights;
  std::vector<VxGePoint3d> m_fitPoints;
  double m_fitTol = 0, m_ctrlTol = 0, m_knotTol = 0;
};
