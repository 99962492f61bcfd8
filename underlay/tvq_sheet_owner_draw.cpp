// Painting and picking a TVQ sheet through the printer toolkit, and the colour adjustment of
// what it paints.
#include "tvq_sheet_owner_draw.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "db/vxdb_underlay_file.h"
#include "ge/vxge_point.h"
#include "gs/vxgs_globals.h"
#include "pal/pal_fonts.h"
#include "printer/ky_printer_toolkit.h"

namespace {

// Truncates toward zero: 12.9 gives 12 and -12.9 gives -12. NaN and infinities give 0, and the
// clamp holds other values inside int, since casting an out-of-range double is undefined.
int truncToInt(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(std::trunc(v), double(INT_MIN), double(INT_MAX)));
}

// Maps 0..1 to 0..255 by truncation: 0.5 gives 127, and anything from 1.0 up gives 255.
std::uint8_t toByte(double unit) {
  if (!(unit > 0)) return 0;  // NaN too
  return static_cast<std::uint8_t>(std::min(unit, 1.0) * 255);
}

// The first component comes from bits 16 to 23 and the last from the low byte: 0x00FF8000 gives
// about (1, 0.502, 0). The top byte is ignored. getAdjustedColor packs its result in this same
// order.
void bgrToRgb(std::uint32_t color, double rgb[3]) {
  rgb[0] = ((color >> 16) & 0xFF) / 255.0;
  rgb[1] = ((color >> 8) & 0xFF) / 255.0;
  rgb[2] = (color & 0xFF) / 255.0;
}

// The scale goes on the diagonal and the offset in the last column: with scale 2 and offset 10, x
// = 5 maps to 20. Depth stays as a default matrix has it.
VxGeMatrix3d windowTransform(const double scale[2], const double offset[2]) {
  VxGeMatrix3d D;
  D.entry[0][0] = scale[0];
  D.entry[1][1] = scale[1];
  D.entry[0][3] = offset[0];
  D.entry[1][3] = offset[1];
  return D;
}

std::u16string nameOf(const TVQCore::TVQString& name) {
  TVQCore::TVQString copy(name);
  const char16_t* text = copy;
  return text ? std::u16string(text) : std::u16string();
}

}  // namespace

TvqSheetOwnerDraw::TvqSheetOwnerDraw(const int deviceRect[4], std::shared_ptr<RNZ::CKyPrinterToolkit> toolkit,
                                     std::uint32_t sheetNumber, const VxGeMatrix3d& modelTransform,
                                     const VxGeMatrix3d& sheetMatrix, const VxGeMatrix3d& worldToDevice,
                                     unsigned viewportNumber, const VxDbUnderlayDrawContext& context,
                                     std::vector<int> clipCounts, const std::vector<VxGePoint3d>& clipPoints)
    : m_toolkit(std::move(toolkit)),
      m_sheetNumber(sheetNumber),
      m_sheetMatrix(sheetMatrix),
      m_L(worldToDevice),
      m_viewport(viewportNumber),
      m_clipCounts(std::move(clipCounts)),
      m_clipPoints(clipPoints),
      m_M(modelTransform),
      m_context(context),
      m_layers(std::make_shared<TvqSheetLayerList>()) {
  for (int i = 0; i < 4; ++i) m_rect[i] = deviceRect ? deviceRect[i] : 0;
  // A clip whose counts ask for more points than there are is cut to the points given.
  std::size_t total = 0;
  // Each count is limited to the points the earlier counts left over, and a negative count becomes
  // 0. With 6 points, counts of 4 and 5 become 4 and 2.
  for (int& count : m_clipCounts) {
    count = static_cast<int>(std::clamp<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), 0,
                                                     m_clipPoints.size() - total));
    total += static_cast<std::size_t>(count);
  }
  // Ownership moves slot by slot: clearing the caller's slot leaves each layer with one owner. The
  // walk ends at the null that closes the list, and a null list gives no layers.
  for (VxUnderlayLayer** slot = context.layers; slot && *slot; ++slot) {
    m_layers->layers.emplace_back(*slot);
    *slot = nullptr;
  }
  for (auto& layer : m_layers->layers) m_layers->array.push_back(layer.get());
  m_layers->array.push_back(nullptr);
  // The copied context still points at the caller's array, so it is redirected to the shared one.
  // Clones copy this raw pointer together with m_layers, which keeps it valid. The array must not
  // grow after this, or the pointer could dangle.
  m_context.layers = m_layers->array.data();
}

// The measured colours are copied along with m_colorsToMeasure, so a clone of a measured sheet
// does not measure again. The full transform, window scale and size, complex clip, markers and
// alpha are left out, as they belong to a paint or a pick.
TvqSheetOwnerDraw::TvqSheetOwnerDraw(const TvqSheetOwnerDraw& other)
    : DrawableOwnerDraw(other),
      RNZ::KyColorInterface(other),
      m_toolkit(other.m_toolkit),
      m_sheetNumber(other.m_sheetNumber),
      m_sheetMatrix(other.m_sheetMatrix),
      m_L(other.m_L),
      m_viewport(other.m_viewport),
      m_clipCounts(other.m_clipCounts),
      m_clipPoints(other.m_clipPoints),
      m_colorsToMeasure(other.m_colorsToMeasure),
      m_invert(other.m_invert),
      m_colorCount(other.m_colorCount),
      m_M(other.m_M),
      m_context(other.m_context),
      m_layers(other.m_layers) {
  std::copy(other.m_rect, other.m_rect + 4, m_rect);
  std::copy(other.m_background, other.m_background + 3, m_background);
  std::copy(other.m_target, other.m_target + 3, m_target);
  std::copy(other.m_paperHsl, other.m_paperHsl + 3, m_paperHsl);
  std::copy(other.m_average, other.m_average + 3, m_average);
  std::copy(other.m_colorSums, other.m_colorSums + 3, m_colorSums);
  std::copy(other.m_paper, other.m_paper + 3, m_paper);
}

TvqSheetOwnerDraw::~TvqSheetOwnerDraw() = default;

Vrim::OwnerDraw* TvqSheetOwnerDraw::clone() const {
  return new TvqSheetOwnerDraw(*this);
}

// Another sheet on the shared toolkit may have become current in between, so the methods below
// select this one again before they work on it. False without a toolkit or when the sheet does not
// open.
bool TvqSheetOwnerDraw::selectSheet() const {
  return m_toolkit && m_toolkit->openSheet(static_cast<int>(m_sheetNumber), 0, 0) >= 0;
}

bool TvqSheetOwnerDraw::getBounds(int rect[4]) const {
  std::copy(m_rect, m_rect + 4, rect);
  return true;
}

bool TvqSheetOwnerDraw::setClip(GK_Rendition& rendition, const std::vector<GK_Point3f>& points) {
  GK_Contour_Set clip(static_cast<int>(m_clipCounts.size()), m_clipCounts.data(), points.data(),
                      points.size(), true);
  if (!clip || clip->is_empty()) return false;
  // A clip already on the rendition is intersected with the new one, not replaced, or the sheet
  // could paint outside the earlier boundary. A false return leaves the rendition's clip
  // untouched.
  if (rendition.complex_clip()) {
    GK_Contour_Set both = rendition.complex_clip()->process(GK_Contour_Set_Data::kIntersect, clip);
    if (!both) return false;
    rendition.set_complex_clip(both, true);
  } else {
    rendition.set_complex_clip(clip);
  }
  return true;
}

// Saving comes before any state is applied, so that restoreLayerStates puts back what the toolkit
// had and not what this reference asks for. The caller must hand the iterator to
// restoreLayerStates, which deletes it. Null means no layer was changed.
RNZ::KyLayerIterator* TvqSheetOwnerDraw::applyLayerStates(std::map<std::u16string, std::uint8_t>& saved) {
  saved.clear();
  if (!selectSheet()) return nullptr;
  RNZ::KyLayerIterator* it = m_toolkit->newLayerIterator();
  if (!it) return nullptr;
  for (it->start(); it->valid(); it->next()) {
    std::uint8_t visible = 0;
    const TVQCore::TVQString name = it->name();
    if (m_toolkit->layerVisibility(name, visible) >= 0) saved[nameOf(name)] = visible;
  }
  // The reference's layers are matched to the toolkit's by name, so one without a name is skipped.
  for (VxUnderlayLayer** slot = m_context.layers; slot && *slot; ++slot) {
    const VxUnderlayLayer& layer = **slot;
    if (layer.name().isEmpty()) continue;
    const TVQCore::TVQString name(layer.name().c_str());
    std::uint8_t visible = 0;
    if (m_toolkit->layerVisibility(name, visible) == 0)
      m_toolkit->setLayerVisibility(name, layer.state() == VxUnderlayLayer::kOn ? 1 : 0);
  }
  return it;
}

void TvqSheetOwnerDraw::restoreLayerStates(RNZ::KyLayerIterator* iterator,
                                           const std::map<std::u16string, std::uint8_t>& saved) {
  if (!iterator) return;
  // Owned from here on, so the iterator is deleted also when the sheet cannot be selected.
  std::unique_ptr<RNZ::KyLayerIterator> owned(iterator);
  if (!selectSheet()) return;
  for (owned->start(); owned->valid(); owned->next()) {
    const TVQCore::TVQString name = owned->name();
    auto found = saved.find(nameOf(name));
    m_toolkit->setLayerVisibility(name, found != saved.end() ? found->second : 0);
  }
}

// Returns true for a colour that equals the paper within tolerance, and keeps it out of the
// average. Any other colour is counted and summed: one pure red and one pure blue average to (0.5,
// 0, 0.5).
bool TvqSheetOwnerDraw::addSheetColor(std::uint32_t color) {
  double rgb[3];
  bgrToRgb(color, rgb);
  const double tol = VxGeContext::gTol.equalPoint();
  if (std::fabs(rgb[0] - m_paper[0]) <= tol && std::fabs(rgb[1] - m_paper[1]) <= tol &&
      std::fabs(rgb[2] - m_paper[2]) <= tol)
    return true;
  ++m_colorCount;
  for (int i = 0; i < 3; ++i) m_colorSums[i] += rgb[i];
  return false;
}

int TvqSheetOwnerDraw::measureColors() {
  if (!m_toolkit) return RNZ::kKyNotOpen;
  std::uint32_t paper = 0xFFFFFFFFu;
  int result = m_toolkit->paperColor(static_cast<int>(m_sheetNumber), paper);
  // The paper colour comes in the toolkit's byte order, as every colour it paints does, so
  // that a colour drawn in the paper's colour is recognised as the paper.
  bgrToRgb(paper, m_paper);
  vxdbConvertRgbToHsl(m_paper, m_paperHsl);
  m_colorCount = 0;
  std::fill(m_colorSums, m_colorSums + 3, 0.0);
  // The paper must be known and the sums cleared by now, because addSheetColor compares with the
  // one and adds to the other. The status returned is that of the enumeration, or of the paper
  // query when the sheet cannot be selected.
  if (selectSheet()) result = m_toolkit->enumerateColors(this);
  // A sheet of nothing but paper averages to its paper.
  for (int i = 0; i < 3; ++i) m_average[i] = m_colorCount > 0 ? m_colorSums[i] / m_colorCount : m_paper[i];
  return result;
}

int TvqSheetOwnerDraw::prepareColorAdjustment() {
  int result = 0;
  // The sheet's own colours do not depend on background or fade, so they are measured once, while
  // everything below is worked out again for each paint.
  if (m_colorsToMeasure) {
    result = measureColors();
    m_colorsToMeasure = false;
  }
  double backgroundHsl[3];
  vxdbConvertRgbToHsl(m_background, backgroundHsl);
  // Inverts when background and paper lie on opposite sides of half lightness: a black background
  // (0) with white paper (1) inverts, a light grey one (0.6) does not.
  m_invert = m_context.adjustForBackground != 0 && ((backgroundHsl[2] > 0.5) != (m_paperHsl[2] > 0.5));
  const double fade = std::min<int>(m_context.fade, 100) / 100.0;
  double target[3];
  // Moves the average towards the background by the fade: average 0.2, background 1 and fade 50
  // give 0.6. A fade above 100 counts as 100.
  for (int i = 0; i < 3; ++i) target[i] = m_average[i] + (m_background[i] - m_average[i]) * fade;
  vxdbConvertRgbToHsl(target, m_target);
  if (m_invert) m_target[2] = 1 - m_target[2];
  if (m_toolkit) m_toolkit->setColorInterface(this, getLineSmoothingType() != 0);
  return result;
}

// Relies on m_invert, m_target and m_background, so prepareColorAdjustment has to run before the
// toolkit asks for colours. The host's adjustment receives the colour after its lightness has been
// inverted.
std::uint32_t TvqSheetOwnerDraw::getAdjustedColor(std::uint32_t color, std::uint32_t& adjusted) {
  double rgb[3];
  bgrToRgb(color, rgb);
  if (m_invert) {
    double hsl[3];
    vxdbConvertRgbToHsl(rgb, hsl);
    hsl[2] = 1 - hsl[2];
    vxdbConvertHslToRgb(hsl, rgb);
  }
  double out[3];
  VxDbUnderlayHost::getAdjustedColor(out, rgb, m_background, m_target, m_context);
  // The colour's own alpha is scaled by the rendition's: 128 with m_alpha 128 gives 64, the
  // fraction being dropped.
  const std::uint32_t alpha = (color >> 24) * std::min<std::uint32_t>(m_alpha, 255) / 255;
  adjusted =
      alpha << 24 | std::uint32_t(toByte(out[0])) << 16 | std::uint32_t(toByte(out[1])) << 8 | toByte(out[2]);
  return adjusted;
}

bool TvqSheetOwnerDraw::scaleOffset(double sx, double sy, double ox, double oy) {
  // A rectangle whose first x lies beyond its second is left as it is, while the transform below
  // is updated either way.
  if (m_rect[0] <= m_rect[2]) {
    m_rect[0] = truncToInt(m_rect[0] * sx + ox);
    m_rect[1] = truncToInt(m_rect[1] * sy + oy);
    m_rect[2] = truncToInt(m_rect[2] * sx + ox);
    m_rect[3] = truncToInt(m_rect[3] * sy + oy);
  }
  const double scale[2] = {sx, sy}, offset[2] = {ox, oy};
  // Multiplied from the left, so the new scale and offset act on device coordinates, after the
  // transform already held, just as they do on the rectangle.
  m_L = windowTransform(scale, offset) * m_L;
  return true;
}

void TvqSheetOwnerDraw::draw(GK_Renderer& renderer, VxGsDrawContext& context) {
  if (vxdbDocumentGlobals()->suppressOwnerDraws || context.skip || !m_toolkit || !renderer ||
      !context.rendition)
    return;
  std::copy(context.windowScale, context.windowScale + 2, m_windowScale);
  std::copy(context.windowOffset, context.windowOffset + 2, m_windowOffset);
  const VxGeMatrix3d D = windowTransform(m_windowScale, m_windowOffset);
  // Read from right to left: sheet matrix, model transform, world to device, device to window. It
  // is kept in a member because pickMarkers hit-tests with the transform of the last paint.
  m_T = D * m_L * m_M * m_sheetMatrix;
  // The sheet is flat: its plane is laid on the window's own (depth 0), so that the toolkit,
  // which paints through the window's x and y alone, takes a window point back to the sheet
  // point under it also when the sheet is seen at a slant.
  m_T.entry[2][0] = 0, m_T.entry[2][1] = 0, m_T.entry[2][2] = 1, m_T.entry[2][3] = 0;
  // Clip points take neither the sheet matrix nor the model transform, so they get a shorter
  // product than the sheet.
  const VxGeMatrix3d P = D * m_L;

  GK_Rendition_Ref rendition = context.rendition;
  // The rendition belongs to the display's context, so both clips are remembered here and put back
  // on either way out below. Otherwise this sheet's boundary would stay on for whatever is drawn
  // next with it.
  const bool hardRestricted = rendition->hard_clip_restricted();
  const GK_Int_Rectangle hardClip = rendition->hard_clip();
  const GK_Contour_Set complexClip = rendition->complex_clip();
  auto restoreClips = [&] {
    if (hardRestricted)
      rendition->set_hard_clip(hardClip);
    else
      rendition->set_hard_clip_unrestricted();
    rendition->set_complex_clip(complexClip);
  };

  if (!m_clipCounts.empty()) {
    std::vector<GK_Point3f> points;
    points.reserve(m_clipPoints.size());
    for (const VxGePoint3d& p : m_clipPoints) {
      const VxGePoint3d w = P * p;
      points.push_back(GK_Point3f{static_cast<float>(w.x), static_cast<float>(w.y), static_cast<float>(w.z)});
    }
    if (!setClip(*rendition, points)) {
      // Nothing of the sheet lies inside the clip boundary.
      restoreClips();
      return;
    }
  }
  // Taken before restoreClips removes it, because pickMarkers passes this clip to the hit test
  // later.
  m_complexClip = rendition->complex_clip();
  m_windowSize[0] = renderer->options().window_size[0];
  m_windowSize[1] = renderer->options().window_size[1];

  std::map<std::u16string, std::uint8_t> saved;
  RNZ::KyLayerIterator* layers = applyLayerStates(saved);
  const auto* font = rendition->font_handle();
  GK_Font_Engine fonts = font && font->backup() ? context.backupFontEngine : context.fontEngine;
  m_toolkit->setPaintDevice(renderer, fonts);
  bgrToRgb(rendition->background_color(), m_background);
  const std::uint32_t alpha = rendition->color() >> 24;
  // An alpha byte of 0 counts as opaque; taken literally, it would make every colour of the sheet
  // fully transparent.
  m_alpha = alpha ? alpha : 255;
  // Needs m_background from the rendition, set just above. It also installs the colour interface,
  // so it must come before paintSheet.
  prepareColorAdjustment();
  if (selectSheet()) m_toolkit->paintSheet(renderer, fonts, *rendition, m_T);
  m_toolkit->endPaint();
  restoreLayerStates(layers, saved);
  restoreClips();
}

// Works with the transform, window size, window scale and clip that the last draw kept, so a draw
// has to come first. The array returned is a member that the next pick overwrites.
const std::uint64_t* TvqSheetOwnerDraw::pickMarkers(const int deviceRect[4]) {
  m_pickMarkers[0] = 0;
  if (!m_toolkit || !deviceRect) return nullptr;
  const double window[4] = {deviceRect[0] * m_windowScale[0] + m_windowOffset[0],
                            deviceRect[1] * m_windowScale[1] + m_windowOffset[1],
                            deviceRect[2] * m_windowScale[0] + m_windowOffset[0],
                            deviceRect[3] * m_windowScale[1] + m_windowOffset[1]};
  std::map<std::u16string, std::uint8_t> saved;
  RNZ::KyLayerIterator* layers = applyLayerStates(saved);
  // At most 15 numbers are asked for, which leaves the last of the 16 slots in m_pickMarkers for
  // the closing 0.
  int numbers[15] = {};
  int count = 0;
  if (selectSheet() && m_toolkit->hitTest(m_T, m_windowSize, window, m_complexClip, count, 15, numbers) < 0)
    count = 0;
  restoreLayerStates(layers, saved);
  int found = 0;
  // Numbers that are not positive are dropped, so fewer markers than hits may result. Number 1
  // becomes marker 1974; widening to 64 bits before adding keeps a large number from overflowing
  // int.
  for (int i = 0; i < std::clamp(count, 0, 15); ++i)
    if (numbers[i] > 0) m_pickMarkers[found++] = static_cast<std::uint64_t>(numbers[i]) + 1973;
  m_pickMarkers[found] = 0;
  return found ? m_pickMarkers : nullptr;
}

// The iterator keeps a plain pointer to this owner draw and must not outlive it.
DrawableOwnerDrawIterator* TvqSheetOwnerDraw::newDrawableIterator() {
  return new TvqSheetDrawableIterator(this);
}

void TvqSheetDrawableIterator::start(const int rect[4]) {
  m_started = false;
  m_markers = m_cursor = nullptr;
  m_markers = m_owner && rect ? m_owner->pickMarkers(rect) : nullptr;
  m_done = !m_markers;
  if (m_done) return;
  std::copy(rect, rect + 4, m_query);
  m_owner->getBounds(m_bounds);
  m_cursor = nullptr;
}

const int* TvqSheetDrawableIterator::next() {
  if (m_done || !m_markers) return nullptr;
  // The first call lands on the first marker and later calls step by one. Once the closing 0 is
  // reached, m_done stops further calls from stepping past the list.
  m_cursor = m_started ? m_cursor + 1 : m_markers;
  m_started = true;
  if (*m_cursor == 0) {
    m_done = true;
    return nullptr;
  }
  return m_bounds;
}

int TvqSheetDrawableIterator::stop() {
  m_done = true;
  return 0;
}

// After the end the cursor rests on the closing 0, and after stop it may still rest on a marker,
// so m_done is checked too.
std::uint64_t TvqSheetDrawableIterator::currentMarker() const {
  return m_started && m_cursor && !m_done ? *m_cursor : 0;
}
