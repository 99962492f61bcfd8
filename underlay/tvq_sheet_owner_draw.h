// TvqSheetOwnerDraw: what a TVQ sheet hands the display instead of geometry. Each time the
// display paints, it has the printer toolkit paint the sheet straight into the renderer with
// the full transform from the toolkit's space to the window, within the viewport's clip
// boundary, with the reference's layer states, and with every colour adjusted for fade,
// contrast, monochrome and lightness inversion. Its drawable iterator answers the display's
// selection with the graphics markers of the primitives under the query rectangle.
//
// The PDF sheet owner draw derives from it and overrides some of its operations.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/vxdb_underlay_layer.h"
#include "ge/vxge_matrix.h"
#include "gs/vxgs_owner_draw.h"
#include "orvel/gk_contour_set.h"
#include "printer/ky_color_interface.h"

namespace RNZ {
class CKyPrinterToolkit;
class KyLayerIterator;
}  // namespace RNZ

// The layers of a reference's draw context, shared by an owner draw and its clones.
struct TvqSheetLayerList {
  std::vector<std::unique_ptr<VxUnderlayLayer>> layers;
  std::vector<VxUnderlayLayer*> array;  // the layers, then null
};

class TvqSheetOwnerDraw : public DrawableOwnerDraw, public RNZ::KyColorInterface {
public:
  // The layers of the context's list are taken over (their slots in it are cleared) and
  // shared with every clone.
  TvqSheetOwnerDraw(const int deviceRect[4], std::shared_ptr<RNZ::CKyPrinterToolkit> toolkit,
                    std::uint32_t sheetNumber, const VxGeMatrix3d& modelTransform,
                    const VxGeMatrix3d& sheetMatrix, const VxGeMatrix3d& worldToDevice,
                    unsigned viewportNumber, const VxDbUnderlayDrawContext& context,
                    std::vector<int> clipCounts, const std::vector<VxGePoint3d>& clipPoints);
  ~TvqSheetOwnerDraw() override;
  TvqSheetOwnerDraw& operator=(const TvqSheetOwnerDraw&) = delete;

  // A copy for another display list: the same sheet, transforms, clip, colours and layers;
  // no state of the last paint.
  Vrim::OwnerDraw* clone() const override;
  void draw(GK_Renderer& renderer, VxGsDrawContext& context) override;
  DrawableOwnerDrawIterator* newDrawableIterator() override;
  bool scaleOffset(double sx, double sy, double ox, double oy) override;
  bool getBounds(int rect[4]) const override;

  // Paper and average colours of the sheet, measured through the toolkit.
  virtual int measureColors();
  // Measures once, then works out the inversion and the fade target and installs the colour
  // interface for the coming paint.
  virtual int prepareColorAdjustment();
  // The markers (primitive number + 1973) of the primitives under the device rectangle, ended
  // by 0; null when there is none.
  virtual const std::uint64_t* pickMarkers(const int deviceRect[4]);
  // Records every toolkit layer's visibility by name, then applies the reference's states.
  virtual RNZ::KyLayerIterator* applyLayerStates(std::map<std::u16string, std::uint8_t>& saved);
  // Gives every toolkit layer back its saved visibility and deletes the iterator.
  virtual void restoreLayerStates(RNZ::KyLayerIterator* iterator,
                                  const std::map<std::u16string, std::uint8_t>& saved);
  // Sets the clip boundary (window points) as the rendition's complex clip, within the one it
  // had. False when the boundary leaves nothing to paint.
  virtual bool setClip(GK_Rendition& rendition, const std::vector<GK_Point3f>& points);

  // The colour interface.
  std::uint32_t getAdjustedColor(std::uint32_t color, std::uint32_t& adjusted) override;
  bool addSheetColor(std::uint32_t color) override;

  // What tests and derived owner draws read.
  const VxGeMatrix3d& fullTransform() const { return m_T; }
  const VxGeMatrix3d& worldToDevice() const { return m_L; }
  const int* deviceRect() const { return m_rect; }
  const double* averageColor() const { return m_average; }
  const double* paperColor() const { return m_paper; }
  const double* targetColor() const { return m_target; }
  bool invertLightness() const { return m_invert; }
  void setBackgroundColor(const double rgb[3]) { std::copy(rgb, rgb + 3, m_background); }
  void setAlpha(std::uint32_t alpha) { m_alpha = alpha; }
  const VxDbUnderlayDrawContext& drawContext() const { return m_context; }

protected:
  TvqSheetOwnerDraw(const TvqSheetOwnerDraw& other);
  // Makes this sheet the toolkit's current one (sheets of one package share a toolkit).
  bool selectSheet() const;

  std::shared_ptr<RNZ::CKyPrinterToolkit> m_toolkit;
  std::uint32_t m_sheetNumber;
  VxGeMatrix3d m_sheetMatrix;
  VxGeMatrix3d m_L;
  unsigned m_viewport;
  int m_rect[4];
  std::vector<int> m_clipCounts;
  std::vector<VxGePoint3d> m_clipPoints;
  VxGeMatrix3d m_T;
  GK_Contour_Set m_complexClip;
  int m_windowSize[2] = {0, 0};
  double m_windowScale[2] = {1, 1};
  double m_windowOffset[2] = {0, 0};
  std::uint64_t m_pickMarkers[16] = {};
  double m_background[3] = {1, 1, 1};
  double m_target[3] = {0, 0, 1};
  double m_paperHsl[3] = {0, 0, 1};
  double m_average[3] = {0, 0, 0};
  bool m_colorsToMeasure = true;
  bool m_invert = false;
  int m_colorCount = 0;
  double m_colorSums[3] = {0, 0, 0};
  double m_paper[3] = {1, 1, 1};
  VxGeMatrix3d m_M;
  VxDbUnderlayDrawContext m_context;
  std::shared_ptr<TvqSheetLayerList> m_layers;
  std::uint32_t m_alpha = 255;
};

// Walks the markers a pick of the owner draw found.
class TvqSheetDrawableIterator : public DrawableOwnerDrawIterator {
public:
  explicit TvqSheetDrawableIterator(TvqSheetOwnerDraw* owner) : m_owner(owner) {}
  bool isEmpty() const override { return false; }
  // The query rectangle while markers remain; null (and done) after the last.
  const int* next() override;
  int stop() override;
  // Picks under the rectangle; done at once when nothing is there.
  void start(const int rect[4]) override;
  // The marker under the cursor once next has been called, else 0.
  std::uint64_t currentMarker() const override;
  bool done() const { return m_done; }

private:
  bool m_done = true;
  int m_bounds[4] = {0, 0, 0, 0};
  TvqSheetOwnerDraw* m_owner;
  int m_query[4] = {0x7FFFFFFF, 0x7FFFFFFF, INT32_MIN, INT32_MIN};
  const std::uint64_t* m_markers = nullptr;
  const std::uint64_t* m_cursor = nullptr;
  bool m_started = false;
};
