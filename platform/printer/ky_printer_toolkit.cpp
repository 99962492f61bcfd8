// Creation and release of the printer/package toolkit.
#include "printer/ky_printer_toolkit.h"

#include <cstdlib>
#include <new>

namespace RNZ {

struct CKyPrinterToolkit::Package {};
struct CKyPrinterToolkit::Sheet {};

std::unique_ptr<CKyPrinterToolkit> CKyPrinterToolkit::Create() noexcept {
  return std::unique_ptr<CKyPrinterToolkit>(new (std::nothrow) CKyPrinterToolkit());
}

void CKyPrinterToolkit::StrFree(char16_t* text) noexcept { delete[] text; }
void CKyPrinterToolkit::BitmapFree(void* bitmap) noexcept { std::free(bitmap); }

CKyPrinterToolkit::CKyPrinterToolkit() = default;
CKyPrinterToolkit::~CKyPrinterToolkit() = default;

int CKyPrinterToolkit::fail(int result, std::string message) const {
  m_error = std::move(message);
  return result;
}

int CKyPrinterToolkit::openPackage(const char16_t*, const char16_t*) { return fail(kKyFailed, "not built yet"); }
int CKyPrinterToolkit::openPackageStream(KyInputStreamInterface*, const char16_t*) { return fail(kKyFailed, "not built yet"); }
int CKyPrinterToolkit::sheetCount() const { return 0; }
int CKyPrinterToolkit::sheetName(int, char16_t**) const { return kKyNotOpen; }
int CKyPrinterToolkit::paperColor(int, std::uint32_t&) const { return kKyNotOpen; }
int CKyPrinterToolkit::openSheet(int, int, int) { return kKyNotOpen; }
void CKyPrinterToolkit::setDevice(GK_Renderer& device, GK_Font_Engine& fonts) { m_device = device; m_deviceFonts = fonts; }
void CKyPrinterToolkit::setPaintDevice(GK_Renderer& device, GK_Font_Engine& fonts) { m_paintDevice = device; m_paintFonts = fonts; }
void CKyPrinterToolkit::setSelectionDevice(GK_Renderer& device, GK_Font_Engine& fonts) { m_selectionDevice = device; m_selectionFonts = fonts; }
void CKyPrinterToolkit::setMarkupArea(const int[4], const VxGePoint3d&, const VxGePoint3d&) {}
int CKyPrinterToolkit::paintSheet(GK_Renderer&, GK_Font_Engine&, GK_Rendition&, const VxGeMatrix3d&) { return kKyNotOpen; }
int CKyPrinterToolkit::thumbnail(int, void**) const { return kKyNoThumbnail; }
int CKyPrinterToolkit::sheetTransform(VxGeMatrix3d&, TVQCore::TVQString&) const { return kKyNotOpen; }
int CKyPrinterToolkit::drawMarkup() { return kKyNotOpen; }
int CKyPrinterToolkit::paperCorners(VxGePoint3d&, VxGePoint3d&) const { return kKyNotOpen; }
void CKyPrinterToolkit::setMarkupFlags(bool fillPaper, bool drawFrame) { m_fillPaper = fillPaper; m_drawFrame = drawFrame; }
KyLayerIterator* CKyPrinterToolkit::newLayerIterator() const { return nullptr; }
int CKyPrinterToolkit::layerVisibility(const TVQCore::TVQString&, std::uint8_t&) const { return kKyNoSuchLayer; }
int CKyPrinterToolkit::setLayerVisibility(const TVQCore::TVQString&, std::uint16_t) { return kKyNoSuchLayer; }
int CKyPrinterToolkit::queryArea(double*, double*, double*, double*, void*, void*) const { return kKyFailed; }
int CKyPrinterToolkit::hitTest(const VxGeMatrix3d&, const int[2], const double[4], const GK_Contour_Set&, int& count, int, int*) { count = 0; return kKyNotOpen; }
int CKyPrinterToolkit::providePrimitive(int, KyProvidePrimitives&) const { return kKyNoSuchPrimitive; }
void CKyPrinterToolkit::setColorInterface(KyColorInterface* colors, bool smoothing) { m_colors = colors; m_lineSmoothing = smoothing; }
int CKyPrinterToolkit::enumerateColors(KyColorInterface*) const { return 0; }
void CKyPrinterToolkit::endPaint() { m_colors = nullptr; }
void CKyPrinterToolkit::setRasterCallbacks(int enable, KyRasterRequestCallback render, KyPlotRasterCallback plot, KyFreeRasterResult freeResult) {
  m_rasterRender = enable ? render : nullptr;
  m_rasterPlot = enable ? plot : nullptr;
  m_rasterFree = enable ? freeResult : nullptr;
}
void CKyPrinterToolkit::setPlotting(bool plotting) { m_plotting = plotting; }

}  // namespace RNZ
