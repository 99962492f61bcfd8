// VexoTvqSheet: one sheet of a TVQ package as the host's underlay framework sees it: name,
// thumbnail, extents, units and layers read through the printer toolkit; object snaps,
// subentities and intersections of the primitive under a graphics marker; and drawing, which
// hands the viewport a TvqSheetOwnerDraw that paints the sheet. The PDF page sheet derives from
// it and reuses its fields, its draw, its snaps and its subentities.
//
// Graphics markers of sheet primitives are the toolkit's 1-based primitive number plus 1973:
// a marker minus 1974 is the 0-based primitive index.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "db/vxdb_curves.h"
#include "db/vxdb_underlay_file.h"
#include "db/vxdb_underlay_layer.h"
#include "ge/vxge_matrix.h"

namespace RNZ {
class CKyPrinterToolkit;
}
class IVxReadStreamAdaptor;
class SubentityCollector;

// The smallest graphics marker of a sheet primitive (primitive index 0).
inline constexpr std::int64_t kTvqFirstMarker = 1974;

class VexoTvqSheet : public VxDbUnderlayItem {
public:
  VexoTvqSheet(std::shared_ptr<RNZ::CKyPrinterToolkit> toolkit, std::uint32_t sheetNumber,
               std::shared_ptr<IVxReadStreamAdaptor> stream);
  ~VexoTvqSheet() override;

  // The toolkit's name of the sheet, else its number in decimal.
  VxString sheetName() const override;
  // Fetched once: eOk with the kept block, eNoThumbnail when there is none (or no toolkit).
  Vexo::ErrorStatus getThumbnail(const void*& bitmap) const override;
  // The paper's corners in the sheet's own plane: eOk, eNoToolkit, or eSheetNotOpened when the
  // sheet does not open or its transform cannot be inverted.
  Vexo::ErrorStatus sheetExtents(VxGePoint2d& minimum, VxGePoint2d& maximum) const override;
  // The host units code of the sheet's units name (0 for a name it does not know).
  unsigned sheetUnits() const override;
  // eOk (also when nothing needs drawing), eNegativeExtents, eInvalidInput when the clip
  // boundary cannot be had, or the extents' failure.
  Vexo::ErrorStatus draw(const void* unused, VxGiViewportDraw* viewportDraw,
                         const VxDbUnderlayDrawContext& context) override;
  // The snaps of the primitive under the marker (every piece of it), transformed by transform.
  Vexo::ErrorStatus snapPoints(const VxGeMatrix3d& transform, int snapMode, std::intptr_t gsMarker,
                               const VxGePoint3d& pickPoint, const VxGePoint3d& lastPoint,
                               const VxGeMatrix3d& viewTransform, std::vector<VxGePoint3d>& points,
                               std::vector<int>& geomIds) const override;
  // The segment of the primitive under the marker that met the last pick, as a new entity in
  // world coordinates; null for a marker that names no primitive.
  VxDbEntity* getSubentity(const VxGeMatrix3d& transform, std::intptr_t gsMarker) const override;
  Vexo::ErrorStatus intersections(const VxGeMatrix3d& transform, const VxDbEntity* other, int intersectKind,
                                  const void* projectionPlane, std::vector<VxGePoint3d>& points,
                                  std::intptr_t thisMarker, std::intptr_t otherMarker) const override;
  // The number of the sheet's layers, -1 when it cannot be known (the sheet does not open).
  int layerCount() const override;
  // eOk with the layer's name set; eIndexOutOfRange for an index outside the layers;
  // eSheetNotOpened or eNoToolkit when there are none to walk.
  Vexo::ErrorStatus layerAt(int index, VxUnderlayLayer& layer) const override;
  DrawableOwnerDraw* newOwnerDraw(const int deviceRect[4], const VxGeMatrix3d& modelTransform,
                                  const VxGeMatrix3d& worldToDevice, unsigned viewportNumber,
                                  const VxDbUnderlayDrawContext& context, std::vector<int>& clipCounts,
                                  const std::vector<VxGePoint3d>& clipPoints) override;

  // The layer count with its status kept apart: eOk, eSheetNotOpened or eNoToolkit.
  Vexo::ErrorStatus countLayers(int& count) const;
  // The primitive under a marker as entities in world coordinates (A x B applied): one entity,
  // or every piece of one that had to be exploded to take the transform. Empty for a marker
  // outside the sheet's primitives or a transform that cannot be applied.
  static std::vector<std::unique_ptr<VxDbEntity>> entityAtGsMarker(SubentityCollector& collector,
                                                                   RNZ::CKyPrinterToolkit* toolkit,
                                                                   const VxGeMatrix3d& A,
                                                                   const VxGeMatrix3d& B,
                                                                   std::intptr_t marker, bool wholePolyline);
  std::vector<std::unique_ptr<VxDbEntity>> subentityAtGsMarker(const VxGeMatrix3d& transform,
                                                               std::intptr_t marker,
                                                               bool wholePolyline) const;
  // The unit names the sheet knows, and their host units codes.
  static unsigned unitsCode(const std::u16string& name);

  std::uint32_t sheetNumber() const { return m_sheetNumber; }
  const VxGeMatrix3d& sheetMatrix() const { return m_sheetMatrix; }
  const std::shared_ptr<RNZ::CKyPrinterToolkit>& toolkit() const { return m_toolkit; }

protected:
  // Opens the sheet in the toolkit (once; later calls make it the toolkit's current sheet
  // again, since sheets of one package share a toolkit). False when it cannot be used.
  bool openSheet() const;
  // The placeholder of a draw that cannot take owner draws: the sheet's frame filled, and text.
  Vexo::ErrorStatus drawFrameText(const VxString& text, VxGiViewportDraw* viewportDraw,
                                  const VxGePoint2d& minimum, const VxGePoint2d& maximum, bool fitWidth);

  std::shared_ptr<IVxReadStreamAdaptor> m_stream;
  mutable unsigned m_units = 0;
  mutable bool m_unitsRead = false;
  mutable int m_layerCount = -1;
  std::shared_ptr<RNZ::CKyPrinterToolkit> m_toolkit;
  std::uint32_t m_sheetNumber;
  mutable int m_openStatus = 0;
  mutable bool m_opened = false;
  mutable VxGePoint2d m_extentsMin, m_extentsMax;
  mutable bool m_extentsKnown = false;
  mutable std::shared_ptr<void> m_thumbnail;
  mutable bool m_thumbnailToFetch = true;
  mutable VxGeMatrix3d m_sheetMatrix;
};
