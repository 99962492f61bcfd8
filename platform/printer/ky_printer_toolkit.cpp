// The printer toolkit's operations over an open package and its current sheet.
#include "printer/ky_printer_toolkit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/vx_string.h"
#include "imaging/ky_image.h"
#include "orvel/gk_renderers.h"
#include "printer/ky_package.h"
#include "printer/ky_paint.h"
#include "printer/ky_sheet.h"

namespace RNZ {

namespace {

// The manifest's row-vector transform as a column-vector matrix (paper units to N3R units).
VxGeMatrix3d paperToStream(const KyPackageSheet& sheet) {
  // Transposes the array: the translation in transform[12] to transform[14] moves to column 3 of
  // the matrix, where kyToWindow and the matrix product expect it.
  VxGeMatrix3d m;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m.entry[i][j] = sheet.transform[j * 4 + i];
  return m;
}

// Bounds (N3R units) mapped into paper units.
void boundsInPaper(const KyPackageSheet& sheet, double minX, double minY, double maxX, double maxY,
                   double out[4]) {
  // The manifest's transform leads from paper to N3R units, so its inverse is used. All four
  // corners are mapped because a rotation can make any of them the extreme one; the first seeds
  // the box and the others widen it.
  const VxGeMatrix3d inverse = paperToStream(sheet).inverse();
  const VxGePoint3d corners[4] = {{minX, minY, 0}, {maxX, minY, 0}, {maxX, maxY, 0}, {minX, maxY, 0}};
  for (int i = 0; i < 4; ++i) {
    const VxGePoint3d p = inverse * corners[i];
    out[0] = i ? std::min(out[0], p.x) : p.x;
    out[1] = i ? std::min(out[1], p.y) : p.y;
    out[2] = i ? std::max(out[2], p.x) : p.x;
    out[3] = i ? std::max(out[3], p.y) : p.y;
  }
}

// Walks over its own copy of the layer names, so it stays usable after another sheet or package is
// opened. Past the end, next() does nothing and name() gives an empty string.
class LayerIterator : public KyLayerIterator {
public:
  explicit LayerIterator(std::vector<std::u16string> names) : m_names(std::move(names)) {}
  void start() override { m_index = 0; }
  bool valid() const override { return m_index < m_names.size(); }
  void next() override {
    if (m_index < m_names.size()) ++m_index;
  }
  TVQCore::TVQString name() const override {
    return valid() ? TVQCore::TVQString(m_names[m_index].c_str()) : TVQCore::TVQString();
  }

private:
  std::vector<std::u16string> m_names;
  std::size_t m_index = 0;
};

// The pointer taken from the string is read while the local copy is alive, and the characters are
// copied out before it goes. A fixed ASCII string or a null pointer gives an empty name, which the
// callers then look up like any other.
std::u16string nameOf(const TVQCore::TVQString& name) {
  TVQCore::TVQString copy(name);
  if (copy.isFixedAscii()) return {};
  const char16_t* units = copy;
  return units ? std::u16string(units) : std::u16string();
}

}  // namespace

// Returns null when memory runs out instead of throwing, in keeping with noexcept.
std::unique_ptr<CKyPrinterToolkit> CKyPrinterToolkit::Create() noexcept {
  return std::unique_ptr<CKyPrinterToolkit>(new (std::nothrow) CKyPrinterToolkit());
}

// Matches the new[] in sheetName; text from there must come back here.
void CKyPrinterToolkit::StrFree(char16_t* text) noexcept {
  delete[] text;
}
// Matches the malloc in thumbnail, so delete would be wrong for that block.
void CKyPrinterToolkit::BitmapFree(void* bitmap) noexcept {
  std::free(bitmap);
}

// Constructor and destructor are defined here, where Package is a complete type, because the
// unique_ptr that holds it must be able to destroy it.
CKyPrinterToolkit::CKyPrinterToolkit() = default;
CKyPrinterToolkit::~CKyPrinterToolkit() = default;

// Stores the message and passes the code through, so that a caller can fail in one return
// statement. It is const because queries fail too. Not every successful call clears the message,
// so it means something only after a failure.
int CKyPrinterToolkit::fail(int result, std::string message) const {
  m_error = std::move(message);
  return result;
}

// Called once a package has opened in full, so a failed open leaves the old package and its sheets
// in place. Loaded sheets belong to the old package and are dropped. Sheet numbers start at 1, so
// 0 means that no sheet is current until openSheet succeeds.
int CKyPrinterToolkit::installPackage(std::unique_ptr<Package> package) {
  m_package = std::move(package);
  m_sheets.clear();
  m_current = 0;
  m_error.clear();
  return kKyOk;
}

// Must pass before m_package is used or a sheet is indexed. Numbers run from 1 to sheetCount(), so
// callers subtract 1 for the vector.
int CKyPrinterToolkit::checkSheetNumber(int sheetNumber) const {
  if (!m_package) return fail(kKyNotOpen, "no package is open");
  if (sheetNumber < 1 || sheetNumber > sheetCount())
    return fail(kKyNoSuchSheet, "no sheet " + std::to_string(sheetNumber));
  return kKyOk;
}

// Null until openSheet has succeeded for the installed package; the operations on a sheet test for
// this first.
const CKyPrinterToolkit::Sheet* CKyPrinterToolkit::current() const {
  auto found = m_sheets.find(m_current);
  return found != m_sheets.end() ? found->second.get() : nullptr;
}

CKyPrinterToolkit::Sheet* CKyPrinterToolkit::current() {
  auto found = m_sheets.find(m_current);
  return found != m_sheets.end() ? found->second.get() : nullptr;
}

int CKyPrinterToolkit::openPackage(const char16_t* path, const char16_t* password) {
  if (!path || !*path) return fail(kKyBadArgument, "no package path");
  std::unique_ptr<Package> package;
  std::string error;
  // The new package stays in a local pointer until the open has succeeded.
  const int result = kyOpenPackageFile(VxString(path).toUtf8(), password, package, error);
  if (result != kKyOk) return fail(result, error);
  return installPackage(std::move(package));
}

int CKyPrinterToolkit::openPackageStream(KyInputStreamInterface* stream, const char16_t* password) {
  if (!stream) return fail(kKyBadArgument, "no package stream");
  // Rewinds first, because what is available after that is taken as the size of the whole package.
  if (stream->seek(0, 0) < 0) return fail(kKyFailed, "the package stream cannot be read from its start");
  const std::int64_t size = stream->available();
  if (size < 0) return fail(kKyFailed, "the package stream's size is unknown");
  // Checked before the buffer is allocated, so that a huge reported size cannot claim the memory.
  if (static_cast<std::uint64_t>(size) > kKyMaxPackageBytes)
    return fail(kKyTooLarge, "the package stream is larger than the limit of " +
                                 std::to_string(kKyMaxPackageBytes) + " bytes");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::int64_t got = 0;
  // A stream may deliver its data in pieces. The min keeps `got` within the buffer's size when a
  // stream reports more than was asked: with 8 of 10 bytes read and 5 reported, `got` becomes 10.
  // Zero or a negative count ends the loop, and a shortfall is then an error.
  while (got < size) {
    const std::int64_t n = stream->read(bytes.data() + got, size - got);
    if (n <= 0) break;
    got += std::min(n, size - got);
  }
  if (got != size)
    return fail(kKyFailed, "the package stream ended after " + std::to_string(got) + " of " +
                               std::to_string(size) + " bytes");
  std::unique_ptr<Package> package;
  std::string error;
  // The bytes move into the package, so the caller's stream is not needed after this.
  const int result = kyOpenPackageBytes(std::move(bytes), password, package, error);
  if (result != kKyOk) return fail(result, error);
  return installPackage(std::move(package));
}

int CKyPrinterToolkit::sheetCount() const {
  return m_package ? static_cast<int>(m_package->sheets.size()) : 0;
}

// The caller owns the returned text and gives it back through StrFree. Once the pointer to it has
// been checked, the result is set to null, so a later failure leaves no stale address. The sheet
// need not be open.
int CKyPrinterToolkit::sheetName(int sheetNumber, char16_t** name) const {
  if (!name) return fail(kKyBadArgument, "no place for the name");
  *name = nullptr;
  if (const int checked = checkSheetNumber(sheetNumber); checked != kKyOk) return checked;
  const std::u16string& text = m_package->sheets[static_cast<std::size_t>(sheetNumber - 1)].name;
  char16_t* copy = new (std::nothrow) char16_t[text.size() + 1];
  if (!copy) return fail(kKyFailed, "out of memory");
  std::copy(text.begin(), text.end(), copy);
  copy[text.size()] = 0;
  *name = copy;
  return kKyOk;
}

// Reads the manifest's entry, so the sheet need not be open; on failure `color` is left as it was.
int CKyPrinterToolkit::paperColor(int sheetNumber, std::uint32_t& color) const {
  if (const int checked = checkSheetNumber(sheetNumber); checked != kKyOk) return checked;
  color = m_package->sheets[static_cast<std::size_t>(sheetNumber - 1)].paperColor;
  return kKyOk;
}

int CKyPrinterToolkit::openSheet(int sheetNumber, int, int) {
  if (const int checked = checkSheetNumber(sheetNumber); checked != kKyOk) return checked;
  // A sheet that is already loaded is reused, so it keeps the layer visibility set on it earlier.
  if (m_sheets.count(sheetNumber)) {
    m_current = sheetNumber;
    return kKyOk;
  }
  auto sheet = std::make_unique<Sheet>();
  // The sheet carries its own copy of the manifest entry, which painting and the unit conversions
  // read later.
  sheet->description = m_package->sheets[static_cast<std::size_t>(sheetNumber - 1)];
  std::vector<std::uint8_t> bytes;
  std::string error;
  int result = m_package->readEntry(sheet->description.stream, bytes, error);
  if (result == kKyOk) result = kyReadSheet(bytes, *sheet, error);
  if (result != kKyOk) return fail(result, "sheet " + std::to_string(sheetNumber) + ": " + error);
  // Stored and made current only after reading has succeeded; until then the previous sheet stays
  // current.
  m_sheets[sheetNumber] = std::move(sheet);
  m_current = sheetNumber;
  m_error.clear();
  return kKyOk;
}

void CKyPrinterToolkit::setDevice(GK_Renderer& device, GK_Font_Engine& fontEngine) {
  m_device = device;
  m_deviceFonts = fontEngine;
}

// The target of drawMarkup, which fails without it. paintSheet takes its renderer as an argument
// instead.
void CKyPrinterToolkit::setPaintDevice(GK_Renderer& renderer, GK_Font_Engine& fontEngine) {
  m_paintDevice = renderer;
  m_paintFonts = fontEngine;
}

// hitTest uses this device if it is a GK_Selection_Renderer and makes one of its own otherwise;
// the fonts are used in both cases.
void CKyPrinterToolkit::setSelectionDevice(GK_Renderer& device, GK_Font_Engine& fontEngine) {
  m_selectionDevice = device;
  m_selectionFonts = fontEngine;
}

void CKyPrinterToolkit::setMarkupArea(const int deviceRect[4], const VxGePoint3d& first,
                                      const VxGePoint3d& second) {
  // The order is x0, x1, y0, y1, as drawMarkup reads it. A null rectangle keeps the one set
  // before, while the two paper points are replaced in either case.
  if (deviceRect) std::copy(deviceRect, deviceRect + 4, m_markupRect);
  m_markupFirst = first;
  m_markupSecond = second;
}

// Shared by paintSheet and drawMarkup. It paints the current sheet's visible primitives in stored
// order, so later ones lie over earlier ones.
int CKyPrinterToolkit::paint(GK_Renderer_Data& renderer, GK_Font_Engine_Data* fonts,
                             const GK_Rendition& rendition, const VxGeMatrix3d& T) {
  const Sheet* sheet = current();
  if (!sheet) return fail(kKyNotOpen, "no sheet is open");
  // A NaN or infinite entry would spread into the window coordinates, so the paint is refused
  // before anything is drawn.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j)
      if (!std::isfinite(T.entry[i][j])) return fail(kKyBadArgument, "the paint transform is not finite");
  renderer.options().line_smoothing = m_lineSmoothing;
  KyPaintContext context;
  context.renderer = &renderer;
  context.fonts = fonts;
  context.rendition = &rendition;
  context.T = T;
  context.colors = m_colors;
  const std::uint32_t alpha = rendition.color() >> 24;
  // A rendition colour whose alpha byte is 0 counts as opaque here, not as invisible.
  context.alpha = alpha ? alpha : 255;
  context.render = m_rasterRender;
  context.plot = m_rasterPlot;
  context.freeResult = m_rasterFree;
  context.plotting = m_plotting;
  // Lets kyPaintPrimitive record that plot images were made; endPaint reads the flag.
  context.plotImagesMade = &m_plotImagesMade;
  for (std::size_t i = 0; i < sheet->primitives.size(); ++i) {
    const KyPrimitive& p = sheet->primitives[i];
    if (!sheet->primitiveVisible(p)) continue;
    // Marks what is drawn with the primitive's number from 1, the same numbering hitTest returns.
    // 0 stands for no primitive and is set again after the loop.
    renderer.set_marker(i + 1);
    kyPaintPrimitive(context, p);
  }
  renderer.set_marker(0);
  m_error.clear();
  return kKyOk;
}

int CKyPrinterToolkit::paintSheet(GK_Renderer& renderer, GK_Font_Engine& fontEngine, GK_Rendition& rendition,
                                  const VxGeMatrix3d& T) {
  if (!renderer) return fail(kKyBadArgument, "no renderer");
  return paint(*renderer, fontEngine.get(), rendition, T);
}

int CKyPrinterToolkit::thumbnail(int sheetNumber, void** bitmap) const {
  if (!bitmap) return fail(kKyBadArgument, "no place for the thumbnail");
  *bitmap = nullptr;
  if (const int checked = checkSheetNumber(sheetNumber); checked != kKyOk) return checked;
  // The entry comes from the manifest, so a thumbnail can be read without opening its sheet.
  const std::string& entry = m_package->sheets[static_cast<std::size_t>(sheetNumber - 1)].thumbnail;
  if (entry.empty())
    return fail(kKyNoThumbnail, "sheet " + std::to_string(sheetNumber) + " has no thumbnail");
  std::vector<std::uint8_t> png;
  std::string error;
  int result = m_package->readEntry(entry, png, error);
  if (result != kKyOk) return fail(result, error);
  KyImage image;
  // Bytes that do not decode as PNG are reported like a missing thumbnail, with the decoder's
  // reason added.
  if (!kyReadPng(png.data(), png.size(), image, error))
    return fail(kKyNoThumbnail, "the thumbnail of sheet " + std::to_string(sheetNumber) + ": " + error);
  const std::size_t pixels = static_cast<std::size_t>(image.width()) * image.height();
  // One block holds a 40-byte header and then the rows at 4 bytes a pixel without gaps: 2 by 3
  // pixels take 40 + 24 = 64 bytes. The caller releases it through BitmapFree.
  auto* block = static_cast<std::uint8_t*>(std::malloc(40 + pixels * 4));
  if (!block) return fail(kKyFailed, "out of memory");
  auto put32 = [block](std::size_t at, std::uint32_t v) { std::memcpy(block + at, &v, 4); };
  auto put16 = [block](std::size_t at, std::uint16_t v) { std::memcpy(block + at, &v, 2); };
  // Cleared first, so that header fields not written below are zero.
  std::memset(block, 0, 40);
  put32(0, 40);
  put32(4, static_cast<std::uint32_t>(image.width()));
  put32(8, static_cast<std::uint32_t>(image.height()));  // positive: rows bottom-up
  put16(12, 1);
  put16(14, 32);
  put32(24, 1);
  put32(28, 1);
  auto* rows = reinterpret_cast<std::uint8_t*>(block + 40);
  // Turns the rows upside down to match the positive height: of three rows, source row 0 is
  // written as row 2 and source row 2 as row 0.
  for (int y = 0; y < image.height(); ++y)
    std::memcpy(rows + static_cast<std::size_t>(image.height() - 1 - y) * image.width() * 4,
                image.pixels() + static_cast<std::size_t>(y) * image.width(),
                static_cast<std::size_t>(image.width()) * 4);
  *bitmap = block;
  return kKyOk;
}

int CKyPrinterToolkit::sheetTransform(VxGeMatrix3d& transform, TVQCore::TVQString& units) const {
  const Sheet* sheet = current();
  if (!sheet) return fail(kKyNotOpen, "no sheet is open");
  // Copied as the manifest has it, with the translation in row 3. This is the transpose of what
  // paperToStream makes, so it does not fit the column-vector products used for painting.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) transform.entry[i][j] = sheet->description.transform[i * 4 + j];
  units = TVQCore::TVQString(sheet->description.units.c_str());
  return kKyOk;
}

int CKyPrinterToolkit::drawMarkup() {
  const Sheet* sheet = current();
  if (!sheet) return fail(kKyNotOpen, "no sheet is open");
  if (!m_paintDevice) return fail(kKyBadArgument, "no paint device");
  const double dx = m_markupSecond.x - m_markupFirst.x, dy = m_markupSecond.y - m_markupFirst.y;
  // Both differences divide below, so an area without width or height is refused. Negative ones
  // are fine and mirror the axis.
  if (dx == 0.0 || dy == 0.0) return fail(kKyBadArgument, "the markup area is empty");
  const int x0 = m_markupRect[0], x1 = m_markupRect[1], y0 = m_markupRect[2], y1 = m_markupRect[3];
  VxGeMatrix3d toDevice;
  // Maps the first markup point to (x0, y0) and the second to (x1, y1), each axis on its own. With
  // paper y from 0 to 100 and device y from 300 to 0, the scale is -3 and the offset 300, so y =
  // 100 lands on 0.
  toDevice.entry[0][0] = (x1 - x0) / dx;
  toDevice.entry[1][1] = (y1 - y0) / dy;
  toDevice.entry[0][3] = x0 - toDevice.entry[0][0] * m_markupFirst.x;
  toDevice.entry[1][3] = y0 - toDevice.entry[1][1] * m_markupFirst.y;
  // Read from right to left: N3R units go to paper units through the inverse, then to device
  // pixels.
  const VxGeMatrix3d T = toDevice * paperToStream(sheet->description).inverse();
  GK_Rendition rendition;
  // The device rectangle may run backwards, so its edges are sorted. The + 1 is there because the
  // clip's far edge is exclusive and the last pixel should be painted.
  rendition.set_hard_clip(
      GK_Int_Rectangle{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1});
  VxGePoint3d first, second;
  // Without paper corners the fill and the frame are skipped, but the content is still painted.
  const bool paper = paperCorners(first, second) == kKyOk;
  // The fifth point repeats the first to close the frame's polyline; the filled polygon takes the
  // first four.
  const GK_Point corners[5] = {
      kyToWindow(toDevice, first.x, first.y), kyToWindow(toDevice, second.x, first.y),
      kyToWindow(toDevice, second.x, second.y), kyToWindow(toDevice, first.x, second.y),
      kyToWindow(toDevice, first.x, first.y)};
  // The fill has to come before the content, which it would otherwise cover. The frame is drawn
  // last, over the content, and only if painting succeeded.
  if (paper && m_fillPaper) {
    const std::uint32_t bgra = sheet->description.paperColor;
    m_paintDevice->draw_polygon(rendition, GK_Style{bgra, 0.0}, 4, corners);
  }
  const int result = paint(*m_paintDevice, m_paintFonts.get(), rendition, T);
  if (result == kKyOk && paper && m_drawFrame)
    m_paintDevice->draw_polyline(rendition, GK_Style{0xFF000000u, 0.0}, 5, corners);
  return result;
}

// With paper, the corners are returned as the manifest has them, in no particular order. The
// fallback from the content bounds gives the smallest corner first and the largest second.
int CKyPrinterToolkit::paperCorners(VxGePoint3d& first, VxGePoint3d& second) const {
  const Sheet* sheet = current();
  if (!sheet) return fail(kKyNotOpen, "no sheet is open");
  if (sheet->description.hasPaper) {
    first = VxGePoint3d(sheet->description.paper[0][0], sheet->description.paper[0][1], 0);
    second = VxGePoint3d(sheet->description.paper[1][0], sheet->description.paper[1][1], 0);
    return kKyOk;
  }
  if (!sheet->hasBounds) return fail(kKyFailed, "the sheet has neither paper nor content");
  double box[4];
  boundsInPaper(sheet->description, sheet->minX, sheet->minY, sheet->maxX, sheet->maxY, box);
  first = VxGePoint3d(box[0], box[1], 0);
  second = VxGePoint3d(box[2], box[3], 0);
  return kKyOk;
}

// Read by the next drawMarkup; paintSheet ignores both flags.
void CKyPrinterToolkit::setMarkupFlags(bool fillPaper, bool drawFrame) {
  m_fillPaper = fillPaper;
  m_drawFrame = drawFrame;
}

// The caller owns the iterator. Null means that no sheet is open or that memory ran out.
KyLayerIterator* CKyPrinterToolkit::newLayerIterator() const {
  const Sheet* sheet = current();
  if (!sheet) return nullptr;
  std::vector<std::u16string> names;
  for (const KyLayer& layer : sheet->layers) names.push_back(layer.name);
  return new (std::nothrow) LayerIterator(std::move(names));
}

int CKyPrinterToolkit::layerVisibility(const TVQCore::TVQString& name, std::uint8_t& visible) const {
  const Sheet* sheet = current();
  if (!sheet) return fail(kKyNotOpen, "no sheet is open");
  const int index = sheet->layerIndex(nameOf(name));
  if (index < 0) return fail(kKyNoSuchLayer, "no layer of that name");
  visible = sheet->layers[static_cast<std::size_t>(index)].visible ? 1 : 0;
  return kKyOk;
}

int CKyPrinterToolkit::setLayerVisibility(const TVQCore::TVQString& name, std::uint16_t visible) {
  Sheet* sheet = current();
  if (!sheet) return fail(kKyNotOpen, "no sheet is open");
  const int index = sheet->layerIndex(nameOf(name));
  if (index < 0) return fail(kKyNoSuchLayer, "no layer of that name");
  // Kept in the loaded sheet, so it outlasts a change to another sheet and back but not a new
  // package. Painting, hitTest and queryArea follow it from the next call on.
  sheet->layers[static_cast<std::size_t>(index)].visible = visible != 0;
  return kKyOk;
}

// Gives the bounds of what is visible now, in paper units. The outputs are written at the very
// end, so a failure leaves them untouched.
int CKyPrinterToolkit::queryArea(double* minX, double* minY, double* maxX, double* maxY, void*, void*) const {
  const Sheet* sheet = current();
  if (!sheet) return fail(kKyNotOpen, "no sheet is open");
  if (!minX || !minY || !maxX || !maxY) return fail(kKyBadArgument, "no place for the area");
  bool any = false;
  double box[4] = {0, 0, 0, 0};
  for (const KyPrimitive& p : sheet->primitives) {
    if (!sheet->primitiveVisible(p)) continue;
    // The first visible primitive sets the box. Starting from the zeros instead would stretch it
    // to the origin.
    box[0] = any ? std::min(box[0], p.minX) : p.minX;
    box[1] = any ? std::min(box[1], p.minY) : p.minY;
    box[2] = any ? std::max(box[2], p.maxX) : p.maxX;
    box[3] = any ? std::max(box[3], p.maxY) : p.maxY;
    any = true;
  }
  if (!any) return fail(kKyFailed, "the sheet shows nothing");
  double paper[4];
  boundsInPaper(sheet->description, box[0], box[1], box[2], box[3], paper);
  *minX = paper[0], *minY = paper[1], *maxX = paper[2], *maxY = paper[3];
  return kKyOk;
}

int CKyPrinterToolkit::hitTest(const VxGeMatrix3d& T, const int windowSize[2], const double windowRect[4],
                               const GK_Contour_Set& clip, int& count, int maximum, int* numbers) {
  // Set before the checks, so that a failed call reports no hits.
  count = 0;
  const Sheet* sheet = current();
  if (!sheet) return fail(kKyNotOpen, "no sheet is open");
  // `numbers` may be null when `maximum` is 0 or less; such a call finds nothing but still records
  // the pick area.
  if (!windowRect || (maximum > 0 && !numbers))
    return fail(kKyBadArgument, "no rectangle or no place for the numbers");
  // At most 15 numbers are returned, whatever the caller asks for, so an array of 15 is enough.
  maximum = std::clamp(maximum, 0, 15);
  GK_Ref<GK_Selection_Renderer> selector(dynamic_cast<GK_Selection_Renderer*>(m_selectionDevice.get()));
  if (!selector) selector = GK_Ref<GK_Selection_Renderer>(new GK_Selection_Renderer());
  selector->set_query(windowRect[0], windowRect[1], windowRect[2], windowRect[3]);
  GK_Rendition rendition;
  // Without a usable window size there is no hard clip, and `clip` alone limits the hits.
  if (windowSize && windowSize[0] > 0 && windowSize[1] > 0)
    rendition.set_hard_clip(GK_Int_Rectangle{0, 0, windowSize[0], windowSize[1]});
  rendition.set_complex_clip(clip);
  // Remember the pick area in N3R units for the primitives handed out afterwards.
  const VxGeMatrix3d inverse = T.inverse();
  double box[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    // Visits the corners in the order (0, 1), (2, 1), (0, 3), (2, 3) of windowRect's elements.
    // Under a rotated T the box around all four is larger than the picked area itself.
    const VxGePoint3d p = inverse * VxGePoint3d(windowRect[i % 2 ? 2 : 0], windowRect[i < 2 ? 1 : 3], 0);
    box[0] = i ? std::min(box[0], p.x) : p.x;
    box[1] = i ? std::min(box[1], p.y) : p.y;
    box[2] = i ? std::max(box[2], p.x) : p.x;
    box[3] = i ? std::max(box[3], p.y) : p.y;
  }
  m_pickValid = true;
  std::copy(box, box + 4, m_pickBox);
  // The colour interface and raster callbacks stay null, so a hit test causes no calls into the
  // host's painting code.
  KyPaintContext context;
  context.renderer = selector.get();
  context.fonts = m_selectionFonts.get();
  context.rendition = &rendition;
  context.T = T;
  context.imagesAsOutlines = true;
  // Goes in paint order and stops when the list is full, so with too many hits the topmost
  // primitives are the ones left out.
  for (std::size_t i = 0; i < sheet->primitives.size() && count < maximum; ++i) {
    const KyPrimitive& p = sheet->primitives[i];
    if (!sheet->primitiveVisible(p)) continue;
    // The selector holds its hit until cleared; without this, one hit would count for the
    // primitives after it as well.
    selector->clear_hit();
    kyPaintPrimitive(context, p);
    // Numbers start at 1, while providePrimitive takes an index from 0: number 5 here is index 4
    // there.
    if (selector->hit()) numbers[count++] = static_cast<int>(i + 1);
  }
  m_error.clear();
  return kKyOk;
}

int CKyPrinterToolkit::providePrimitive(int index, KyProvidePrimitives& sink) const {
  const Sheet* sheet = current();
  if (!sheet) return fail(kKyNotOpen, "no sheet is open");
  if (index < 0 || static_cast<std::size_t>(index) >= sheet->primitives.size())
    return fail(kKyNoSuchPrimitive, "no primitive " + std::to_string(index));
  const KyPrimitive& p = sheet->primitives[static_cast<std::size_t>(index)];
  // Rounds down and keeps the value in the 32-bit range. For upper edges the caller applies ceil
  // first, so 7.2 becomes 8 and the rectangle still encloses it.
  auto clampInt = [](double v) {
    return static_cast<std::int32_t>(std::clamp(std::floor(v), -2147483648.0, 2147483647.0));
  };
  KyIntPoint rectMin{clampInt(p.minX), clampInt(p.minY)},
      rectMax{clampInt(std::ceil(p.maxX)), clampInt(std::ceil(p.maxY))};
  // After a hit test its pick area takes the place of the primitive's own bounds, whichever
  // primitive is asked for.
  if (m_pickValid) {
    rectMin = KyIntPoint{clampInt(m_pickBox[0]), clampInt(m_pickBox[1])};
    rectMax = KyIntPoint{clampInt(std::ceil(m_pickBox[2])), clampInt(std::ceil(m_pickBox[3]))};
  }
  std::vector<std::int32_t> xy;
  // Hands over n points as x, y pairs. With `close`, the first point is repeated unless the last
  // already equals it: a triangle of 3 points goes out as 4. The buffer is reused, so a sink that
  // wants the points after the call must copy them.
  auto give = [&](const std::vector<KyIntPoint>& points, std::size_t start, std::size_t n, bool close) {
    xy.clear();
    for (std::size_t i = 0; i < n; ++i) xy.insert(xy.end(), {points[start + i].x, points[start + i].y});
    if (close && n > 1 &&
        (points[start].x != points[start + n - 1].x || points[start].y != points[start + n - 1].y))
      xy.insert(xy.end(), {points[start].x, points[start].y});
    sink.providePrimitive(static_cast<std::int32_t>(xy.size() / 2), xy.data(), rectMin, rectMax);
  };
  switch (p.kind) {
    case KyPrimitive::kPolyline:
      give(p.points, 0, p.points.size(), false);
      break;
    case KyPrimitive::kPolygon: {
      // The contours share one point list; `start` moves on by each contour's count, and the sink
      // gets one call per contour.
      std::size_t start = 0;
      for (int n : p.counts) {
        give(p.points, start, static_cast<std::size_t>(n), true);
        start += static_cast<std::size_t>(n);
      }
      break;
    }
    case KyPrimitive::kEllipse: {
      constexpr double kUnit = 6.283185307179586 / 65536.0;
      // Centre and half axes stay in N3R units, and the angles change from 65536 per turn to
      // radians. This call carries no rectangle.
      sink.providePrimitive(p.centre.x, p.centre.y, p.major, p.minor, static_cast<float>(p.tilt * kUnit),
                            static_cast<float>(p.start * kUnit), static_cast<float>(p.end * kUnit));
      break;
    }
    case KyPrimitive::kImage:
    case KyPrimitive::kText: {
      // Images and text are handed out as their bounding rectangle, closed like a polygon contour.
      const std::vector<KyIntPoint> outline = {{clampInt(p.minX), clampInt(p.minY)},
                                               {clampInt(p.maxX), clampInt(p.minY)},
                                               {clampInt(p.maxX), clampInt(p.maxY)},
                                               {clampInt(p.minX), clampInt(p.maxY)}};
      give(outline, 0, outline.size(), true);
      break;
    }
  }
  return kKyOk;
}

void CKyPrinterToolkit::setColorInterface(KyColorInterface* colors, bool lineSmoothing) {
  // The pointer is kept without ownership, so the interface must live until endPaint or the next
  // call here. The smoothing flag stays as it is after endPaint.
  m_colors = colors;
  m_lineSmoothing = lineSmoothing;
}

// Reports each distinct primitive colour once, in order of first use, those on hidden layers
// included. Colours that differ in alpha alone count as two. On success the return value is the
// number of colours, not kKyOk.
int CKyPrinterToolkit::enumerateColors(KyColorInterface* colors) const {
  const Sheet* sheet = current();
  if (!sheet) return fail(kKyNotOpen, "no sheet is open");
  if (!colors) return fail(kKyBadArgument, "no colour interface");
  std::vector<std::uint32_t> seen;
  for (const KyPrimitive& p : sheet->primitives) {
    if (std::find(seen.begin(), seen.end(), p.color) != seen.end()) continue;
    seen.push_back(p.color);
    colors->addSheetColor(p.color);
  }
  return static_cast<int>(seen.size());
}

void CKyPrinterToolkit::endPaint() {
  m_colors = nullptr;
  // The release goes through the render callback, so the callbacks must still be set when endPaint
  // runs. The flag is cleared either way, and a second endPaint sends nothing.
  if (m_plotImagesMade && m_rasterRender) {
    VxRasterRequest release;
    release.kind = kRasterReleaseImages;
    release.buffer = nullptr;
    m_rasterRender(release, true);
  }
  m_plotImagesMade = false;
}

void CKyPrinterToolkit::setRasterCallbacks(int enable, KyRasterRequestCallback render,
                                           KyPlotRasterCallback plot, KyFreeRasterResult freeResult) {
  // With `enable` at 0 all three callbacks are dropped, whatever was passed, and placeholder
  // images fall back to their stored pixels.
  m_rasterRender = enable ? render : nullptr;
  m_rasterPlot = enable ? plot : nullptr;
  m_rasterFree = enable ? freeResult : nullptr;
}

void CKyPrinterToolkit::setPlotting(bool plotting) {
  // While set, placeholder images go to the plot callback if there is one. Otherwise the render
  // callback serves them and gets this flag as its second argument.
  m_plotting = plotting;
}

}  // namespace RNZ
