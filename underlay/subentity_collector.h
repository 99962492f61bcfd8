// SubentityCollector: the printer toolkit's sink for one primitive of a sheet, turned into a
// host entity in the sheet's N3R units: a polyline (or, in segment mode, the last of its
// segments that meets the pick rectangle) or a circle, arc or ellipse.
#pragma once

#include <cstdint>
#include <memory>

#include "db/vxdb_curves.h"
#include "printer/ky_provide_primitives.h"

class SubentityCollector : public RNZ::KyProvidePrimitives {
public:
  explicit SubentityCollector(bool wholePolyline = false) : m_wholePolyline(wholePolyline) {}
  void setWholePolyline(bool whole) { m_wholePolyline = whole; }

  // Point lists: the whole polyline, or the last segment meeting the closed rectangle. Only
  // the first primitive counts while the collector holds an entity.
  void providePrimitive(std::int32_t count, const std::int32_t* points, const RNZ::KyIntPoint& rectMin,
                        const RNZ::KyIntPoint& rectMax) override;
  // Elliptical arcs: a circle or arc when the radii are within 1% of each other, else an
  // ellipse; nothing for a radius that is not positive or an angle that is not finite.
  void providePrimitive(std::int32_t centerX, std::int32_t centerY, std::int32_t majorRadius,
                        std::int32_t minorRadius, float rotation, float startAngle, float endAngle) override;

  // The entity made (the caller takes it).
  std::unique_ptr<VxDbEntity> take() { return std::move(m_entity); }
  const VxDbEntity* entity() const { return m_entity.get(); }

  // Whether the segment a-b meets the closed rectangle lo-hi (boundary included).
  static bool segmentMeetsRectangle(double ax, double ay, double bx, double by, double loX, double loY,
                                    double hiX, double hiY);

private:
  std::unique_ptr<VxDbEntity> m_entity;
  bool m_wholePolyline;
};
