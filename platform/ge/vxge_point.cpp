// Constants of the geometry library and the few point/vector operations that are not inline.
#include "ge/vxge_point.h"

VxGeTol VxGeContext::gTol;
const VxGeVector2d VxGeVector2d::kXAxis{1, 0}, VxGeVector2d::kYAxis{0, 1};
const VxGePoint2d VxGePoint2d::kOrigin{0, 0};
const VxGeVector3d VxGeVector3d::kXAxis{1, 0, 0}, VxGeVector3d::kYAxis{0, 1, 0},
    VxGeVector3d::kZAxis{0, 0, 1}, VxGeVector3d::kIdentity{1, 1, 1};
const VxGePoint3d VxGePoint3d::kOrigin{0, 0, 0};

VxGeVector3d VxGeVector3d::perpVector() const {
  // The drawing format's arbitrary-axis rule: near the z axis use world y, else world z.
  VxGeVector3d n = normal();
  const double limit = 1.0 / 64.0;
  VxGeVector3d ax =
      (std::fabs(n.x) < limit && std::fabs(n.y) < limit) ? kYAxis.crossProduct(n) : kZAxis.crossProduct(n);
  return ax.normal();
}
