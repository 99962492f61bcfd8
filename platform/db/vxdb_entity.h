// Entities (drawing objects with graphics and common properties) and curves (entities with a
// parameterised path). Properties: layer, colour, linetype and its scale, lineweight,
// transparency, visibility. Geometry services every entity offers: transform, extents,
// explode and intersection; curves add points at parameters, distances and flattening.
#pragma once

#include <vector>

#include "db/vxdb_color.h"
#include "db/vxdb_object.h"
#include "ge/vxge_extents.h"

class VxDbPolyline;

// The checks of the values entity setters take: finite numbers and points, and normals that
// have a direction.
inline bool vxdbIsFinite(double d) {
  return std::isfinite(d);
}
inline bool vxdbIsFinite(const VxGePoint3d& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
inline bool vxdbIsUsableNormal(const VxGeVector3d& n) {
  return std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z) && n.length() > 1e-12;
}
// Maps plane points of a planar entity through m: the new plane normal and the matrix from
// old plane coordinates to new plane coordinates (with the new elevation in z); false when m
// flattens the plane.
bool vxdbPlaneTransform(const VxGeVector3d& normal, const VxGeMatrix3d& m, VxGeVector3d& newNormal,
                        VxGeMatrix3d& full);

class VxDbEntity : public VxDbObject {
  VXDB_DECLARE_CAST(VxDbEntity)
public:
  VxDbEntity() = default;

  VxDbObjectId layerId() const { return m_layer; }
  // The layer's name ("0" for an entity that has no layer yet); a layer set by name on an
  // entity outside a database is kept by name until the entity is appended.
  VxString layer() const;
  Vexo::ErrorStatus setLayer(VxDbObjectId layer, bool doSubents = true);
  // eInvalidInput when the entity is in a database that has no layer of that name.
  Vexo::ErrorStatus setLayer(const VxString& name, bool doSubents = true);

  VxCmColor color() const { return m_color; }
  VxCmEntityColor entityColor() const { return m_color; }
  uint16_t colorIndex() const { return m_color.colorIndex(); }
  Vexo::ErrorStatus setColor(const VxCmColor& c, bool doSubents = true);
  Vexo::ErrorStatus setColorIndex(uint16_t index, bool doSubents = true);

  VxDbObjectId linetypeId() const { return m_linetype; }
  VxString linetype() const;
  Vexo::ErrorStatus setLinetype(VxDbObjectId id, bool doSubents = true);
  Vexo::ErrorStatus setLinetype(const VxString& name, bool doSubents = true);
  double linetypeScale() const { return m_linetypeScale; }
  Vexo::ErrorStatus setLinetypeScale(double s, bool doSubents = true);

  VxDb::LineWeight lineWeight() const { return m_lineWeight; }
  Vexo::ErrorStatus setLineWeight(VxDb::LineWeight w, bool doSubents = true);
  VxCmTransparency transparency() const { return m_transparency; }
  Vexo::ErrorStatus setTransparency(const VxCmTransparency& t, bool doSubents = true);
  VxDb::Visibility visibility() const { return m_visibility; }
  Vexo::ErrorStatus setVisibility(VxDb::Visibility v, bool doSubents = true);

  // Copies layer, colour, linetype, linetype scale, lineweight, transparency and visibility.
  Vexo::ErrorStatus setPropertiesFrom(const VxDbEntity* other, bool doSubents = true);

  // Transforms in place. eCannotScaleNonUniformly when the entity cannot take the transform
  // (an arc under a non-uniform scale): getTransformedCopy then gives another kind.
  virtual Vexo::ErrorStatus transformBy(const VxGeMatrix3d& m) = 0;
  // A new entity (in no database) equal to this one transformed.
  virtual Vexo::ErrorStatus getTransformedCopy(const VxGeMatrix3d& m, std::unique_ptr<VxDbEntity>& out) const;
  // World extents of the geometry; eInvalidInput when there is none (empty polyline).
  virtual Vexo::ErrorStatus getGeomExtents(VxDbExtents& ext) const = 0;
  // Simpler entities making up this one (polyline: lines and arcs; block reference: its
  // block's entities placed). eInvalidInput for entities that do not explode.
  virtual Vexo::ErrorStatus explode(std::vector<std::unique_ptr<VxDbEntity>>& pieces) const;
  // Points where this entity meets the other (curves, solids and hatch boundaries by their
  // outlines); eOk with no points when they do not meet.
  virtual Vexo::ErrorStatus intersectWith(const VxDbEntity* other, VxDb::Intersect type,
                                          std::vector<VxGePoint3d>& points) const;
  // The outline of the entity as point runs in world coordinates, each run a polyline
  // (closed when the entity is area-like); used by intersections and regions.
  virtual void getOutline(double chordTol, std::vector<std::vector<VxGePoint3d>>& runs, bool& closed) const;

  // Display highlight (not part of the drawing).
  void highlight() { m_highlighted = true; }
  void unhighlight() { m_highlighted = false; }
  bool isHighlighted() const { return m_highlighted; }

protected:
  // The extents of every point of the outline (eInvalidInput when it has none).
  Vexo::ErrorStatus outlineExtents(VxDbExtents& ext, double chordTol = 1e-6) const;
  VxDbEntity(const VxDbEntity&) = default;
  VxDbEntity& operator=(const VxDbEntity&) = default;
  void onAddedToDatabase(VxDbDatabase* db) override;

private:
  friend class VxDbFileAccess;
  VxDbObjectId m_layer;
  VxString m_pendingLayer;
  VxCmColor m_color;
  VxDbObjectId m_linetype;
  VxString m_pendingLinetype;
  double m_linetypeScale = 1.0;
  VxDb::LineWeight m_lineWeight = VxDb::kLnWtByLayer;
  VxCmTransparency m_transparency;
  VxDb::Visibility m_visibility = VxDb::kVisible;
  bool m_highlighted = false;
};

// Entities with a path from a start parameter to an end parameter.
class VxDbCurve : public VxDbEntity {
  VXDB_DECLARE_CAST(VxDbCurve)
public:
  virtual bool isClosed() const { return false; }
  virtual bool isPeriodic() const { return false; }
  virtual Vexo::ErrorStatus getStartParam(double& p) const = 0;
  virtual Vexo::ErrorStatus getEndParam(double& p) const = 0;
  virtual Vexo::ErrorStatus getPointAtParam(double p, VxGePoint3d& pt) const = 0;
  // The parameter of the nearest point of the curve (eInvalidInput when farther than
  // 1e-6 of the curve's size).
  virtual Vexo::ErrorStatus getParamAtPoint(const VxGePoint3d& pt, double& p) const;
  virtual Vexo::ErrorStatus getDistAtParam(double p, double& dist) const;
  virtual Vexo::ErrorStatus getParamAtDist(double dist, double& p) const;
  Vexo::ErrorStatus getDistAtPoint(const VxGePoint3d& pt, double& dist) const;
  Vexo::ErrorStatus getStartPoint(VxGePoint3d& pt) const;
  Vexo::ErrorStatus getEndPoint(VxGePoint3d& pt) const;
  virtual Vexo::ErrorStatus getClosestPointTo(const VxGePoint3d& given, VxGePoint3d& closest,
                                              bool extend = false) const;
  // Enclosed area of a closed (or implicitly closed) curve.
  virtual Vexo::ErrorStatus getArea(double& area) const;
  // Reverses the direction (start and end exchange).
  virtual Vexo::ErrorStatus reverseCurve() = 0;
  // Points along the curve in world coordinates with a chord error below chordTol.
  virtual void getSamplePoints(double chordTol, std::vector<VxGePoint3d>& points) const = 0;

  Vexo::ErrorStatus getGeomExtents(VxDbExtents& ext) const override;
  void getOutline(double chordTol, std::vector<std::vector<VxGePoint3d>>& runs, bool& closed) const override;

protected:
  VxDbCurve() = default;
  VxDbCurve(const VxDbCurve&) = default;
  VxDbCurve& operator=(const VxDbCurve&) = default;
  // A chord tolerance suited to the curve's size.
  double defaultChordTol() const;
};

// The entity as a lightweight polyline: lines and polylines as they are, arcs and circles
// with bulges, ellipses and splines as arc segments through sampled points. The result is in
// no database and has the entity's properties.
Vexo::ErrorStatus vxdbConvertEntityToPolyline(const VxDbEntity* ent, std::unique_ptr<VxDbPolyline>& out);
