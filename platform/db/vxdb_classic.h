// The classic entity kinds that drawings from other programs hold and users edit most:
// single-line text, points, and the vertex-list polylines (2D with bulges and widths, and 3D).
#pragma once

#include "db/vxdb_curves.h"

// A single line of text in the plane of its normal. The position (in world coordinates) is
// the start of the baseline; for any alignment other than left-on-baseline the alignment
// point is where the text is aligned.
class VxDbText : public VxDbEntity {
  VXDB_DECLARE_MEMBERS(VxDbText)
  enum HorizontalMode { kLeft = 0, kCenter = 1, kRight = 2, kAligned = 3, kMid = 4, kFit = 5 };
  enum VerticalMode { kBaseline = 0, kBottom = 1, kMiddle = 2, kTop = 3 };
  VxDbText() = default;
  VxDbText(const VxGePoint3d& position, const VxString& text, double height = 0.2, double rotation = 0);

  VxGePoint3d position() const { return m_position; }
  Vexo::ErrorStatus setPosition(const VxGePoint3d& p);
  VxGePoint3d alignmentPoint() const { return m_alignment; }
  Vexo::ErrorStatus setAlignmentPoint(const VxGePoint3d& p);
  double height() const { return m_height; }
  Vexo::ErrorStatus setHeight(double h);  // eInvalidInput unless positive
  double rotation() const { return m_rotation; }
  Vexo::ErrorStatus setRotation(double r);
  double widthFactor() const { return m_widthFactor; }
  Vexo::ErrorStatus setWidthFactor(double f);  // eInvalidInput unless positive
  double oblique() const { return m_oblique; }
  Vexo::ErrorStatus setOblique(double a);
  VxString textString() const { return m_text; }
  Vexo::ErrorStatus setTextString(const VxString& text);
  VxDbObjectId textStyle() const { return m_style; }
  Vexo::ErrorStatus setTextStyle(VxDbObjectId style);
  HorizontalMode horizontalMode() const { return m_hmode; }
  VerticalMode verticalMode() const { return m_vmode; }
  Vexo::ErrorStatus setHorizontalMode(int mode);  // 0-5
  Vexo::ErrorStatus setVerticalMode(int mode);    // 0-3
  bool isMirroredInX() const { return m_mirrorX; }
  bool isMirroredInY() const { return m_mirrorY; }
  Vexo::ErrorStatus mirrorInX(bool m);
  Vexo::ErrorStatus mirrorInY(bool m);
  double thickness() const { return m_thickness; }
  Vexo::ErrorStatus setThickness(double t);
  VxGeVector3d normal() const { return m_normal; }
  Vexo::ErrorStatus setNormal(const VxGeVector3d& n);

  Vexo::ErrorStatus transformBy(const VxGeMatrix3d& m) override;
  // An estimate: the height by 0.7 height per character (times the width factor).
  Vexo::ErrorStatus getGeomExtents(VxDbExtents& ext) const override;
  void getOutline(double chordTol, std::vector<std::vector<VxGePoint3d>>& runs, bool& closed) const override;

private:
  VxGePoint3d m_position, m_alignment;
  double m_height = 0.2, m_rotation = 0, m_widthFactor = 1, m_oblique = 0, m_thickness = 0;
  VxString m_text;
  VxDbObjectId m_style;
  HorizontalMode m_hmode = kLeft;
  VerticalMode m_vmode = kBaseline;
  bool m_mirrorX = false, m_mirrorY = false;
  VxGeVector3d m_normal{0, 0, 1};
};

class VxDbPoint : public VxDbEntity {
  VXDB_DECLARE_MEMBERS(VxDbPoint)
  VxDbPoint() = default;
  explicit VxDbPoint(const VxGePoint3d& position) : m_position(position) {}
  VxGePoint3d position() const { return m_position; }
  Vexo::ErrorStatus setPosition(const VxGePoint3d& p);
  double thickness() const { return m_thickness; }
  Vexo::ErrorStatus setThickness(double t);
  VxGeVector3d normal() const { return m_normal; }
  Vexo::ErrorStatus setNormal(const VxGeVector3d& n);
  // The angle of the point's x axis, for point styles drawn with a figure.
  double ecsRotation() const { return m_rotation; }
  Vexo::ErrorStatus setEcsRotation(double r);

  Vexo::ErrorStatus transformBy(const VxGeMatrix3d& m) override;
  Vexo::ErrorStatus getGeomExtents(VxDbExtents& ext) const override;
  void getOutline(double chordTol, std::vector<std::vector<VxGePoint3d>>& runs, bool& closed) const override;

private:
  VxGePoint3d m_position;
  double m_thickness = 0, m_rotation = 0;
  VxGeVector3d m_normal{0, 0, 1};
};

// A polyline of vertex records in a plane (its normal and elevation), with bulges and start
// and end widths per vertex. Its geometry is that of the lightweight polyline with the same
// vertices. Vertex flags of curve and spline fitting are kept; vertices that are only the
// frame of a spline fit (flag 16) are not part of the path.
class VxDb2dPolyline : public VxDbCurve {
  VXDB_DECLARE_MEMBERS(VxDb2dPolyline)
  enum VertexFlags { kFitVertex = 1, kTangent = 2, kSplineVertex = 8, kSplineFrame = 16 };
  struct Vertex {
    VxGePoint2d point;
    double bulge = 0, startWidth = 0, endWidth = 0;
    int flags = 0;
    bool operator==(const Vertex&) const = default;
  };
  VxDb2dPolyline() = default;

  const std::vector<Vertex>& vertices() const { return m_vertices; }
  Vexo::ErrorStatus appendVertex(const Vertex& v);  // eInvalidInput for a point not finite
  Vexo::ErrorStatus setVertices(std::vector<Vertex> vertices);
  unsigned numVerts() const { return static_cast<unsigned>(m_vertices.size()); }
  void setClosed(bool c);
  bool isClosed() const override { return m_closed; }
  double elevation() const { return m_elevation; }
  Vexo::ErrorStatus setElevation(double e);
  VxGeVector3d normal() const { return m_normal; }
  Vexo::ErrorStatus setNormal(const VxGeVector3d& n);
  double thickness() const { return m_thickness; }
  Vexo::ErrorStatus setThickness(double t);
  // Widths for vertices that give none.
  double defaultStartWidth() const { return m_defaultWidths.first; }
  double defaultEndWidth() const { return m_defaultWidths.second; }
  Vexo::ErrorStatus setDefaultWidths(double start, double end);
  // The fit the polyline was made with: 0 none, 2 curve fit (flag 2 of the file), 4 spline fit;
  // with the surface type of a spline fit (5 quadratic, 6 cubic, 8 Bezier) when there is one.
  int fitFlags() const { return m_fitFlags; }
  int curveType() const { return m_curveType; }
  Vexo::ErrorStatus setFit(int fitFlags, int curveType);
  bool hasLinetypeGeneration() const { return m_linetypeGeneration; }
  void setLinetypeGeneration(bool on);

  // The same path as a lightweight polyline (in no database, with this entity's properties).
  std::unique_ptr<VxDbPolyline> toPolyline() const;

  Vexo::ErrorStatus getStartParam(double& p) const override;
  Vexo::ErrorStatus getEndParam(double& p) const override;
  Vexo::ErrorStatus getPointAtParam(double p, VxGePoint3d& pt) const override;
  Vexo::ErrorStatus getDistAtParam(double p, double& dist) const override;
  Vexo::ErrorStatus getArea(double& area) const override;
  Vexo::ErrorStatus reverseCurve() override;
  void getSamplePoints(double chordTol, std::vector<VxGePoint3d>& points) const override;
  Vexo::ErrorStatus transformBy(const VxGeMatrix3d& m) override;
  Vexo::ErrorStatus explode(std::vector<std::unique_ptr<VxDbEntity>>& pieces) const override;
  Vexo::ErrorStatus getGeomExtents(VxDbExtents& ext) const override;

private:
  // The vertices on the path (spline frame vertices left out).
  std::vector<Vertex> pathVertices() const;
  std::vector<Vertex> m_vertices;
  bool m_closed = false, m_linetypeGeneration = false;
  double m_elevation = 0, m_thickness = 0;
  std::pair<double, double> m_defaultWidths{0, 0};
  int m_fitFlags = 0, m_curveType = 0;
  VxGeVector3d m_normal{0, 0, 1};
};

// A polyline through 3D points with straight segments.
class VxDb3dPolyline : public VxDbCurve {
  VXDB_DECLARE_MEMBERS(VxDb3dPolyline)
  VxDb3dPolyline() = default;
  const std::vector<VxGePoint3d>& vertices() const { return m_vertices; }
  Vexo::ErrorStatus appendVertex(const VxGePoint3d& p);  // eInvalidInput for a point not finite
  unsigned numVerts() const { return static_cast<unsigned>(m_vertices.size()); }
  void setClosed(bool c);
  bool isClosed() const override { return m_closed; }

  Vexo::ErrorStatus getStartParam(double& p) const override;
  Vexo::ErrorStatus getEndParam(double& p) const override;
  Vexo::ErrorStatus getPointAtParam(double p, VxGePoint3d& pt) const override;
  Vexo::ErrorStatus reverseCurve() override;
  void getSamplePoints(double chordTol, std::vector<VxGePoint3d>& points) const override;
  Vexo::ErrorStatus transformBy(const VxGeMatrix3d& m) override;
  Vexo::ErrorStatus explode(std::vector<std::unique_ptr<VxDbEntity>>& pieces) const override;

private:
  std::vector<VxGePoint3d> m_vertices;
  bool m_closed = false;
};
