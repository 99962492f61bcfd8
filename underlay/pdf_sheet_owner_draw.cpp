// Painting a PDF page's stream, its layer switching, and the raster callbacks that give the
// toolkit the page's pixels for the screen and for plots.
#include "pdf_sheet_owner_draw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "gs/vxgs_display.h"
#include "gs/vxgs_globals.h"
#include "pdf_page_rasterizer.h"
#include "printer/ky_printer_toolkit.h"
#include "vexo_pdf_sheet.h"

namespace {

// Connects the painting of a PDF page with the raster callbacks, which receive no owner draw and
// find it through this pointer. A paint copies its settings into the sheet, sets the pointer and
// then runs the base class's draw; the layer switching reads the picking flag left by the last
// paint or pick. The plot callback needs the rectangles stored by an earlier request of the other
// callback, and keeps its finished images in two slots of the owner draw. The destructor clears
// the pointer, after which the callbacks find no owner.
PdfSheetOwnerDraw* g_current = nullptr;

constexpr const char16_t* kSelectLayerName = u"__SelectLayer";

// A null entry counts as off.
bool isOn(const VxUnderlayLayer* layer) {
  return layer && layer->state() == VxUnderlayLayer::kOn;
}

PdfRasterImageDescription rasterDescription(const RNZ::KyImageDescription& d) {
  PdfRasterImageDescription r;
  r.scale = d.scale;
  r.colorKind = d.colorKind;
  r.paletteIndex = d.paletteIndex;
  // Only a palette entry that is there is read.
  r.palette = d.palette && d.paletteIndex < d.paletteCount ? &d.palette[0][0] : nullptr;
  // Kind 1 without a readable palette entry falls back to kind 0: index 5 in a palette of 4
  // entries leaves the palette null and changes the kind.
  if (d.colorKind == 1 && !r.palette) r.colorKind = 0;
  std::copy(d.color, d.color + 3, r.colorBytes);
  return r;
}

// The key is compared field by field, the nine matrix values exactly, so a slot's image is reused
// only for an identical transform.
PdfImageSlots::SlotKey slotKeyOf(const RNZ::KyImageDescription& d) {
  PdfImageSlots::SlotKey key;
  key.colorKind = d.colorKind;
  key.paletteIndex = d.paletteIndex;
  key.imageId = d.imageId;
  key.extent = d.extent;
  std::copy(d.transform, d.transform + 9, key.transform);
  return key;
}

}  // namespace

PdfSheetOwnerDraw* currentPdfOwnerDraw() {
  return g_current;
}

PdfSheetOwnerDraw::PdfSheetOwnerDraw(const int deviceRect[4], std::shared_ptr<RNZ::CKyPrinterToolkit> toolkit,
                                     std::uint32_t sheetNumber, const VxGeMatrix3d& modelTransform,
                                     const VxGeMatrix3d& sheetMatrix, const VxGeMatrix3d& worldToDevice,
                                     unsigned viewportNumber, const VxDbUnderlayDrawContext& context,
                                     std::vector<int> clipCounts, const std::vector<VxGePoint3d>& clipPoints,
                                     VexoPdfSheet& sheet)
    : TvqSheetOwnerDraw(deviceRect, std::move(toolkit), sheetNumber, modelTransform, sheetMatrix,
                        worldToDevice, viewportNumber, context, std::move(clipCounts), clipPoints),
      m_viewportObject(GetCurVP()),
      m_sheet(&sheet),
      m_drawLayerName(sheet.drawLayerName()),
      m_slots(std::make_unique<PdfImageSlots>()) {
  plotPreview = inPlotPreview();
  m_slots->services = RNZ::getKyIntImgServices();
  sheet.addOwnerDraw(this);
}

// The copy starts with empty slots of its own, because each destructor releases the images in its
// slots and shared ones would be released twice. A copy of a detached owner draw stays detached
// and does not register, since its sheet is gone.
PdfSheetOwnerDraw::PdfSheetOwnerDraw(const PdfSheetOwnerDraw& other)
    : TvqSheetOwnerDraw(other),
      PdfRenderOwner(),
      m_viewportObject(other.m_viewportObject),
      m_sheet(other.m_sheet),
      m_drawLayerName(other.m_drawLayerName),
      m_picking(other.m_picking),
      m_detached(other.m_detached),
      m_slots(std::make_unique<PdfImageSlots>()) {
  plotPreview = other.plotPreview;
  m_slots->services = RNZ::getKyIntImgServices();
  if (!m_detached) m_sheet->addOwnerDraw(this);
}

PdfSheetOwnerDraw::~PdfSheetOwnerDraw() {
  releaseImageSlots(*m_slots);
  // After detach the sheet pointer must not be followed, so only an attached owner draw takes
  // itself off the sheet's list.
  if (!m_detached) m_sheet->removeOwnerDraw(this);
  setRenderTask(nullptr);
  if (g_current == this) g_current = nullptr;
}

Vrim::OwnerDraw* PdfSheetOwnerDraw::clone() const {
  return new PdfSheetOwnerDraw(*this);
}

// Goes through sheet(), so the renderer gets null once the owner draw is detached.
PdfRasterSheet* PdfSheetOwnerDraw::rasterSheet() const {
  return sheet();
}

// The console's display repaints on demand only: there is no screen area to invalidate.
bool PdfSheetOwnerDraw::displayRepaintsAreas() {
  return false;
}

bool PdfSheetOwnerDraw::invalidateScreenArea() {
  return displayRepaintsAreas();
}

// The sheet's settings are shared by its owner draws, so each paint writes them again. All of this
// must precede the base class's draw, during which the layers are switched and the callbacks look
// up the current owner draw.
void PdfSheetOwnerDraw::draw(GK_Renderer& renderer, VxGsDrawContext& context) {
  if (m_detached || !context.rendition) return;
  if (vxdbDocumentGlobals()->suppressOwnerDraws) return;
  VexoPdfSheet& sheet = *m_sheet;
  const VxDbUnderlayDrawContext& own = drawContext();
  sheet.drawContext.bytes[0] = own.contrast;
  sheet.drawContext.bytes[1] = own.fade;
  sheet.drawContext.bytes[2] = own.monochrome;
  sheet.drawContext.bytes[3] = own.adjustForBackground;
  sheet.drawContext.layerStates.clear();
  // The layer array ends at its first null pointer; a null array gives an empty list of states.
  for (VxUnderlayLayer** slot = own.layers; slot && *slot; ++slot)
    sheet.drawContext.layerStates.push_back(isOn(*slot));
  const std::uint32_t background = context.rendition->background_color();
  // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, each scaled to 0..1: 0xFF8000
  // gives 1.0, about 0.502 and 0.0.
  sheet.backgroundColor[0] = ((background >> 16) & 0xFF) / 255.0;
  sheet.backgroundColor[1] = ((background >> 8) & 0xFF) / 255.0;
  sheet.backgroundColor[2] = (background & 0xFF) / 255.0;
  if (m_toolkit) m_toolkit->setPlotting(sheet.plotting() && vxedGetRunningPlotInfo() != nullptr);
  // A pick leaves this flag set, so a paint has to clear it before the layers are switched.
  m_picking = false;
  const std::uint32_t alpha = context.rendition->color() >> 24;
  // An alpha byte of 0 is taken as fully opaque, 255.
  m_layerAlpha = alpha ? alpha : 255;
  sheet.layerAlpha = m_layerAlpha;
  g_current = this;
  TvqSheetOwnerDraw::draw(renderer, context);
}

int PdfSheetOwnerDraw::measureColors() {
  m_colorCount = 0;
  std::fill(m_colorSums, m_colorSums + 3, 0.0);
  std::fill(m_paper, m_paper + 3, 1.0);
  vxdbConvertRgbToHsl(m_paper, m_paperHsl);
  return 255;
}

const std::uint64_t* PdfSheetOwnerDraw::pickMarkers(const int deviceRect[4]) {
  if (m_detached) return nullptr;
  // Must be set before the base class's call, so that the layer switching shows the outlines; it
  // stays set until the next paint.
  m_picking = true;
  return TvqSheetOwnerDraw::pickMarkers(deviceRect);
}

// Every path returns null and leaves the saved map empty, in step with restoreLayerStates, which
// does nothing. The sheet must be selected in the toolkit before its layers are switched.
RNZ::KyLayerIterator* PdfSheetOwnerDraw::applyLayerStates(std::map<std::u16string, std::uint8_t>& saved) {
  saved.clear();
  if (m_detached || !m_toolkit || !selectSheet()) return nullptr;
  const bool paint = !m_picking;
  m_toolkit->setLayerVisibility(TVQCore::TVQString(m_drawLayerName.c_str()), paint ? 1 : 0);
  m_toolkit->setLayerVisibility(TVQCore::TVQString(kSelectLayerName), paint ? 0 : 1);

  VxUnderlayLayer** layers = drawContext().layers;
  if (!layers || !*layers) return nullptr;
  VexoPdfSheet& sheet = *m_sheet;
  // The reference's layers follow the order of PdfSheetLayerTable: extras, content, then page
  // layers. With extras and two page layers, i starts at 1 and layers[1] and layers[2] pair with
  // pageLayers[0] and [1].
  std::size_t i = 0;
  if (sheet.hasPageExtras()) {
    sheet.showExtras = isOn(layers[0]);
    i = 1;
    if (sheet.contentLayerOffered() && layers[1]) {
      sheet.hideContent = !isOn(layers[1]);
      i = 2;
    }
  }
  VxPdf::PDFLayerVisibility* visibility = sheet.pdfVisibility();
  const auto& pageLayers = sheet.pdfPageLayers();
  if (!visibility || pageLayers.empty()) return nullptr;
  // Stops at the end of the shorter list. A null page layer still uses up its place, which keeps
  // the later pairs aligned.
  for (std::size_t j = 0; layers[i] && j < pageLayers.size(); ++i, ++j) {
    const VxUnderlayLayer& layer = *layers[i];
    const bool on = isOn(&layer);
    if (pageLayers[j]) visibility->setVisible(*pageLayers[j], on);
    // The outlines of the layer's paths follow its state, for picks.
    const TVQCore::TVQString name(layer.name().c_str());
    std::uint8_t visible = 0;
    // The query serves only as a test: a layer is switched when it returns 0, and the value read
    // is not used. A paint hides the outlines even of a layer that is on; a pick shows them only
    // if it is on.
    if (!layer.name().isEmpty() && m_toolkit->layerVisibility(name, visible) == 0)
      m_toolkit->setLayerVisibility(name, paint ? 0 : (on ? 1 : 0));
  }
  return nullptr;
}

bool PdfSheetOwnerDraw::setClip(GK_Rendition& rendition, const std::vector<GK_Point3f>& points) {
  if (m_detached) return false;
  return TvqSheetOwnerDraw::setClip(rendition, points);
}

void PdfSheetOwnerDraw::releaseImageSlots(PdfImageSlots& slots) {
  for (int k = 0; k < 2; ++k) {
    if (slots.services) {
      slots.services->releaseImage(slots.drawn[k]);
      slots.services->releaseImage(slots.source[k]);
    }
    slots.drawn[k] = slots.source[k] = nullptr;
  }
  slots.pending.reset();
  // Makes the next plot request take its scale and factors anew. The stored rectangles and keys
  // stay; an old key cannot match, because its drawn pointer is null.
  slots.initialised = false;
}

// The earlier pending buffer is dropped first, so a failure leaves none behind. The request keeps
// its own buffer, which the caller still has to free.
bool PdfSheetOwnerDraw::copyRenderedBuffer(PdfImageSlots& slots, const RNZ::VxRasterRequest& request) {
  slots.pending.reset();
  if (!request.buffer || !*request.buffer) return false;
  // The stride is in bytes and a pixel takes four: a stride of 400 and a height of 50 give 5000
  // words, 20000 bytes. Widening the height first keeps the product out of 32-bit arithmetic.
  const std::size_t words = std::size_t(request.height) * (request.stride / 4);
  auto copy = std::make_unique<PdfImageSlots::PendingBuffer>();
  copy->pixels.reset(new (std::nothrow) std::uint32_t[words]);
  if (!copy->pixels) return false;
  std::memcpy(copy->pixels.get(), *request.buffer, words * 4);
  copy->width = request.width;
  copy->height = request.height;
  copy->stride = request.stride;
  copy->padded = request.padded;
  slots.pending = std::move(copy);
  return true;
}

// False means bad input or an unusable source image. True does not promise a drawn image: if that
// one comes out null or invalid, the slot is left empty.
bool PdfSheetOwnerDraw::createSlotImage(PdfImageSlots& slots, std::uint32_t width, std::uint32_t height,
                                        std::uint32_t stride, std::unique_ptr<std::uint32_t[]> buffer,
                                        const RNZ::KyImageDescription& description) {
  const int k = slots.slotIndex;
  if (!slots.services || !buffer || width == 0 || height == 0) return false;
  // The slot's earlier image is replaced.
  slots.services->releaseImage(slots.drawn[k]);
  slots.drawn[k] = nullptr;
  slots.source[k] = slots.services->createSourceImage(buffer.get(), std::uint64_t(height) * stride, stride,
                                                      width, height, 32, 0);
  if (!slots.source[k] || !slots.source[k]->isValid()) {
    slots.services->releaseImage(slots.source[k]);
    slots.source[k] = nullptr;
    return false;
  }
  const RNZ::VxRasterRect& r = slots.imageRect;
  // The order is x1, y2, x2, y1; the plot callback builds the rectangle for drawing in the same
  // order.
  const int deviceRect[4] = {r.x1, r.y2, r.x2, r.y1};
  slots.drawn[k] =
      slots.services->makeDrawnImage(slots.source[k], description, slots.option, slots.factors[0],
                                     slots.factors[1], slots.imageScale, deviceRect, 0);
  if (slots.drawn[k]) {
    if (slots.drawn[k]->isValid()) {
      slots.key[k] = slotKeyOf(description);
    } else {
      slots.services->releaseImage(slots.drawn[k]);
      slots.drawn[k] = nullptr;
    }
  }
  // The source was made from the buffer's bare pointer, so it is released before the buffer is
  // freed on return.
  slots.services->releaseImage(slots.source[k]);
  slots.source[k] = nullptr;
  return true;
}

bool pdfRasterRequestCallback(RNZ::VxRasterRequest& request, bool plotting) {
  PdfSheetOwnerDraw* o = g_current;
  if (!o) return false;
  switch (request.kind) {
    case RNZ::kRasterStoreRectangles: {
      PdfImageSlots& s = o->imageSlots();
      // Kept for the plot callback, whose image description does not carry these rectangles and
      // corners.
      s.imageRect = request.imageRect;
      s.visibleRect = request.visibleRect;
      std::copy(request.corners, request.corners + 4, s.corners);
      return true;
    }
    case RNZ::kRasterReleaseImages:
      PdfSheetOwnerDraw::releaseImageSlots(o->imageSlots());
      return true;
    case RNZ::kRasterRender: {
      VexoPdfSheet* sheet = o->sheet();
      // A background rendering shows only after a repaint of the area it finished; a display
      // that cannot be asked for one gets the page rendered now.
      PdfRenderOwner* owner = PdfSheetOwnerDraw::displayRepaintsAreas() ? o : nullptr;
      if (!sheet || !processRasterRequest(*sheet, request, nullptr, plotting, owner)) return false;
      // Padded rows are adjusted whole, as the rendering filled them.
      adjustRasterColors(*sheet, *request.buffer, request.stride / 4, request.height, plotting, nullptr);
      return true;
    }
    default:
      return false;
  }
}

// Null is returned only when the result cannot be allocated. Other failures give a result with
// just the extent filled in, and the caller passes it to freeRasterResult when done.
RNZ::KyRasterResult* pdfPlotRasterRequestCallback(const RNZ::KyImageDescription& d) {
  PdfSheetOwnerDraw* o = g_current;
  auto* result = new (std::nothrow) RNZ::KyRasterResult;
  if (!result) return nullptr;
  result->extent = d.extent;
  if (!o) return result;
  PdfImageSlots& s = o->imageSlots();
  if (!s.services) return result;
  // The first request after a release fixes the scale, and later images in the slots share it.
  if (!s.initialised) {
    s.initialised = true;
    s.imageScale = d.scale;
    s.factors[0] = s.factors[1] = 1.0;
    s.option = 0;
  }
  RNZ::VxRasterRequest request;
  request.imageRect = s.imageRect;
  request.visibleRect = s.visibleRect;
  std::copy(s.corners, s.corners + 4, request.corners);
  std::copy(d.transform, d.transform + 9, request.deviceMatrix);
  request.padded = false;
  request.displayOrder = true;
  s.slotIndex = 0;

  const PdfImageSlots::SlotKey key = slotKeyOf(d);
  if (s.drawn[0] && s.key[0] == key) {
    s.pending.reset();
  } else if (s.drawn[1] && s.key[1] == key) {
    s.slotIndex = 1;
  } else {
    // Slot 0 is filled first; once it is taken, new images go to slot 1. For descriptions A, B, C
    // in turn, C replaces B while A stays.
    s.slotIndex = s.drawn[0] ? 1 : 0;
    VexoPdfSheet* sheet = o->sheet();
    if (!sheet) {
      PdfSheetOwnerDraw::releaseImageSlots(s);
      return result;
    }
    const PdfRasterImageDescription description = rasterDescription(d);
    // A buffer rendered before serves only the same description and geometry.
    if (s.pending && !(s.pendingKey == key && s.pending->width > 0)) s.pending.reset();
    if (!s.pending) {
      std::uint32_t* pixels = nullptr;
      request.buffer = &pixels;
      const bool rendered = processRasterRequest(*sheet, request, &description, sheet->plotting(), o);
      // Takes ownership before the outcome is tested, so a buffer left by a failed rendering is
      // freed too. The raw pointer keeps its value, which copyRenderedBuffer reads through the
      // request.
      std::unique_ptr<std::uint32_t[]> owned(pixels);
      if (!rendered || !PdfSheetOwnerDraw::copyRenderedBuffer(s, request)) {
        PdfSheetOwnerDraw::releaseImageSlots(s);
        return result;
      }
      s.pendingKey = key;
    }
    // Moved out because the colour adjustment changes the pixels in place; an adjusted buffer must
    // not be adjusted again by a later request.
    std::unique_ptr<PdfImageSlots::PendingBuffer> buffer = std::move(s.pending);
    // Padded and unpadded buffers are both adjusted and imaged at their full row width.
    const std::uint32_t perRow = buffer->stride / 4;
    adjustRasterColors(*sheet, buffer->pixels.get(), perRow, buffer->height, sheet->plotting(), &description);
    if (!PdfSheetOwnerDraw::createSlotImage(s, buffer->width, buffer->height, buffer->stride,
                                            std::move(buffer->pixels), d)) {
      PdfSheetOwnerDraw::releaseImageSlots(s);
      return result;
    }
  }
  // The slot may be empty even after createSlotImage succeeded; the result then goes back without
  // a drawing.
  if (RNZ::KyImage* drawn = s.drawn[s.slotIndex]) {
    const RNZ::VxRasterRect& r = s.imageRect;
    const int deviceRect[4] = {r.x1, r.y2, r.x2, r.y1};
    s.services->drawImage(drawn, *result, d, s.imageScale, deviceRect, false);
  }
  return result;
}

void freeRasterResult(RNZ::KyRasterResult* result) {
  if (!result) return;
  // The pixels are released with free and the struct with delete, so whoever fills the pixels must
  // allocate them with malloc.
  std::free(result->pixels);
  delete result;
}
