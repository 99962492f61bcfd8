// The PDF page to N3R conversion: the stream set-up, the page walk and the outline writers.
#include "ky_pdf_to_n3r.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

#include "core/zt_file.h"
#include "opcodes/zt_all_classes.h"
#include "pdf_bezier.h"
#include "pdf_sheet_layers.h"
#include "vexo_pdf_sheet.h"

namespace {

// Angles in radians to the toolkit's 1/65,536 of a turn.
constexpr double kTurnUnitsPerRadian = 10430.378350470453;
// The most points one polyline carries (the toolkit's count limit).
constexpr std::size_t kMaxPolylinePoints = 65791;

// Truncation toward zero into 32 bits; values beyond the range stop at its ends, NaN gives 0.
std::int32_t toLogical(double v) {
  // NaN is the one value that differs from itself. This test and the two range tests come before
  // the cast because converting NaN or an out-of-range double to an integer is undefined in C++.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

ZT_Logical_Point logicalPoint(double x, double y) {
  return {toLogical(x), toLogical(y)};
}

// The placement of the rotated page in stream units: the matrix from user space and the size.
struct PagePlacement {
  VxPdf::PDFMatrix matrix;
  double width = 0.0;
  double height = 0.0;
};

// User space -> the crop box's lower-left corner at the origin -> the page's rotation -> the
// rotated box's lower-left corner at the origin -> stream units.
PagePlacement placePage(const PdfPageConversion& c, const VxPdf::PDFMatrix& rotation) {
  // The box's corners may come in either order, so the minima and the absolute sizes are taken
  // here instead of relying on left < right or bottom < top.
  const double minX = std::min(c.left, c.right), minY = std::min(c.bottom, c.top);
  double x1 = 0.0, y1 = 0.0, x2 = std::abs(c.right - c.left), y2 = std::abs(c.top - c.bottom);
  // Mult changes its arguments in place. Two opposite corners are enough to bound the rotated box
  // when the rotation is a multiple of a quarter turn: a 600 x 800 box turned once has corners (0,
  // 0) and (800, -600) or (-800, 600), so it measures 800 x 600 either way.
  rotation.Mult(x1, y1);
  rotation.Mult(x2, y2);
  const double factor = static_cast<double>(c.precisionFactor);
  const VxPdf::PDFMatrix toOrigin = VxPdf::PDFMatrix::translate(-minX, -minY);
  const VxPdf::PDFMatrix rotatedToOrigin = VxPdf::PDFMatrix::translate(-std::min(x1, x2), -std::min(y1, y2));
  const VxPdf::PDFMatrix scale = VxPdf::PDFMatrix::scale(factor * c.unitScaleX, factor * c.unitScaleY);
  PagePlacement placement;
  // The product applies from right to left, so toOrigin acts first and scale last. Another order
  // would turn the page about the wrong point or shift it by unscaled amounts.
  placement.matrix = scale * rotatedToOrigin * rotation * toOrigin;
  // The size is cut to whole stream units: 612 PDF units at unit scale 1 and factor 100000 give
  // 61,200,000.
  placement.width = std::trunc(std::abs(x1 - x2) * c.unitScaleX * factor);
  placement.height = std::trunc(std::abs(y1 - y2) * c.unitScaleY * factor);
  return placement;
}

// The upper bounds let the caller cast both sizes to 32 bits without overflow. At factor 100000 a
// side may reach about 21,474 drawing units.
bool validPlacement(const PagePlacement& p) {
  return std::isfinite(p.width) && std::isfinite(p.height) && p.width >= 1.0 && p.height >= 1.0 &&
         p.width <= 2147483647.0 && p.height <= 2147483647.0;
}

// Opens the stream on the new file and sets up its rendition: white background from the colour
// map, opaque black colour. False when the stream does not open.
bool openConversionStream(ZT_File& file, const VxString& path) {
  file.set_filename(path.c_str());
  file.set_file_mode(2);
  if (file.open() != ZT_Result::Ok) return false;
  file.heuristics().allow_binary_data = true;
  file.heuristics().allow_compression = false;
  ZT_Rendition& target = file.target_rendition();
  const ZT_Color_Map& map = static_cast<const ZT_Rendition&>(target).color_map();
  // The background below takes entry 255 of the map, so a smaller map is refused. The throw lands
  // in the ZT_Result handler of convertPdfPageToN3r, which drops the file.
  if (map.count() < 256) throw ZT_Result(ZT_Result::Not_Supported);
  target.rendering_options().background.color = ZT_Color(255, map);
  target.rendering_options().changed |= 0x02u;
  target.color() = ZT_Color(0xFF000000u);
  return true;
}

// The draw layer and the placeholder image covering the page, then (in the target rendition
// only) the select layer, the page viewport and the outline colour.
void writePageFrame(ZT_File& file, const VxString& drawLayerName, std::int32_t w, std::int32_t h) {
  ZT_Layer draw;
  draw.set(drawLayerName.c_str(), file);
  // The draw layer becomes current before the image is written, so that the image belongs to it.
  file.target_rendition().layer() = draw;
  // The pixel is declared outside the image's block, so the bytes handed to set_data outlive the
  // image object.
  std::uint8_t pixel[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  {
    ZT_Image image(ZT_Image::RGBA);
    image.rows = image.columns = 1;
    image.identifier = 0;
    image.first_corner = {0, 0};
    image.second_corner = {w, h};
    image.set_data(4, pixel);
    (void)image.write(file);
  }
  file.target_rendition().layer() = ZT_Layer(file);
  // The clip contour has the same extent as the image, (0, 0) to (w, h), so outlines and picture
  // share one page area.
  const ZT_Logical_Point corners[4] = {{0, 0}, {0, h}, {w, h}, {w, 0}};
  const ZT_Units units;
  ZT_Viewport viewport(u"pdf underlay", std::make_unique<ZT_Contour_Set>(file, 4, corners), &units, file);
  file.target_rendition().viewport().assign(viewport);
  file.target_rendition().color() = ZT_Color(0u);
}

}  // namespace

int convertPdfPageToN3r(FileConversionCache& cache, VxPdf::PDFDoc& document, PdfPageConversion& c) {
  // An empty error is also the success flag tested at the end, so text left from an earlier run
  // would turn a good conversion into a failed one.
  c.error.clear();
  c.averageVectorColor[0] = c.averageVectorColor[1] = c.averageVectorColor[2] = 0.0;
  c.paperColor = 0xFFFFFFFFu;

  std::unique_ptr<VxPdf::PDFPage> page;
  // For a number outside 1..pageCount the page pointer stays null. The conversion still goes on
  // and writes just the page frame.
  if (c.pageNumber >= 1 && c.pageNumber <= document.pageCount())
    document.getPage(page, static_cast<int>(c.pageNumber));
  const VxPdf::PDFMatrix rotation = page ? VexoPdfSheet::pageRotationMatrix(*page) : VxPdf::PDFMatrix();
  // A factor of 0 would also fail the size check below, as it gives a width of 0. Testing it first
  // gives it a message of its own.
  if (c.precisionFactor == 0) {
    c.error = "the precision factor is 0";
    return kPdfConversionFailed;
  }
  const PagePlacement placement = placePage(c, rotation);
  // Both refusals come before the cache is asked for a file, so a refused page leaves the file
  // recorded earlier for its key in place.
  if (!validPlacement(placement)) {
    c.error = "the page box is empty or too large";
    return kPdfConversionFailed;
  }

  c.n3rPath = cache.createConversionFile(c.pdfPath, c.pageNumber);
  try {
    // The stream object lives inside the try block. It is therefore destroyed before a handler
    // runs and before discard deletes its file further down.
    ZT_File file;
    if (c.n3rPath.isEmpty() || !openConversionStream(file, c.n3rPath)) {
      c.error = "the conversion file cannot be opened";
      return kPdfConversionFailed;  // the empty file stays recorded
    }
    const auto w = static_cast<std::int32_t>(placement.width),
               h = static_cast<std::int32_t>(placement.height);
    // The name must be settled before the frame is written, because the draw layer is made from
    // it. The caller gets the changed name back.
    makeUniqueLayerName(document, c.drawLayerName);
    writePageFrame(file, c.drawLayerName, w, h);
    {
      // The converter's block ends before the file is closed, so the layers it made for this
      // stream are gone by then. The first PDF layer met gets number 2.
      KyPdfToN3r converter(file, placement.matrix, 2);
      if (page) converter.ProcessElements(*page);
      // A failure kept during the walk becomes an exception here, so it takes the same clean-up
      // road as one from the frame or the close.
      if (!converter.failure().empty()) throw std::runtime_error(converter.failure());
      converter.averageColor(c.averageVectorColor);
      // With a white path on the page, paper is reported as 0xFFFEFFFF, one step of red below
      // white. A pixel painted 0xFFFFFFFF can then be told from empty paper.
      c.paperColor = converter.whiteSeen() && !c.hasPageExtras ? 0xFFFEFFFFu : 0xFFFFFFFFu;
    }
    page.reset();
    const ZT_Result closed = file.close();
    // A close that does not return Ok counts as a failed conversion, and the file is dropped like
    // after any other toolkit failure.
    if (closed != ZT_Result::Ok) throw closed;
  } catch (const ZT_Result& r) {
    c.error = "N3R toolkit failure " + std::to_string(static_cast<int>(r.code()));
  } catch (const std::bad_alloc&) {
    c.error = "out of memory";
  } catch (const std::exception& e) {
    c.error = e.what();
  }
  if (c.error.empty()) return kPdfConversionOk;
  // Reached after a caught exception. The record and the file go together, and the path is emptied
  // so that the caller does not hold the name of a deleted file.
  cache.discard(c.pdfPath, c.pageNumber);
  c.n3rPath = VxString();
  return kPdfConversionFailed;
}

// --- the converter

KyPdfToN3r::KyPdfToN3r(ZT_File& file, const VxPdf::PDFMatrix& matrix, std::int32_t firstLayerNumber)
    : m_file(file), m_matrix(matrix), m_nextLayerNumber(firstLayerNumber) {}

// Defined here because the header merely declares ZT_Layer, and destroying the map's unique_ptr
// values needs the complete type.
KyPdfToN3r::~KyPdfToN3r() = default;

bool KyPdfToN3r::ProcessElements(VxPdf::PDFPage& page) {
  VxPdf::PdfElementCallbacks callbacks;
  // A failure is kept and ends the walk here: nothing is thrown through the engine.
  callbacks.onPath = [this](VxPdf::PDFPath* path) {
    // Returning true goes on with the next element, so a clip path is skipped without ending the
    // walk.
    if (!path || path->isClip()) return true;
    try {
      const std::u16string& name = path->layerName();
      // The layer is set before convertPath because the outlines are written under the target
      // rendition's current layer.
      if (!name.empty()) m_file.target_rendition().layer() = getLayer(name);
      convertPath(*path);
      const VxPdf::PDFPathStyle& style = path->style();
      // A path gives one colour to the average. The fill colour wins when the path is both filled
      // and stroked. The bytes are in the order blue, green, red.
      const std::uint8_t* color = path->isFilled() ? style.fillColor : style.strokeColor;
      recordColor(color[0], color[1], color[2]);
      return true;
    } catch (const ZT_Result& r) {
      m_failure = "N3R toolkit failure " + std::to_string(static_cast<int>(r.code()));
    } catch (const std::bad_alloc&) {
      m_failure = "out of memory";
    }
    return false;
  };
  const bool walked = page.processElements(callbacks, nullptr);
  return walked && m_failure.empty();
}

// The number advances only when a name is new: with a first number of 2, the names A, B, A get
// layers 2, 3 and 2. The reference stays valid as long as the converter, which owns the layers.
ZT_Layer& KyPdfToN3r::getLayer(const std::u16string& name) {
  auto found = m_layers.find(name);
  if (found == m_layers.end())
    found =
        m_layers.emplace(name, std::make_unique<ZT_Layer>(m_nextLayerNumber++, name.c_str(), m_file)).first;
  return *found->second;
}

void KyPdfToN3r::recordColor(std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  m_colors.push_back({b, g, r});
  if (b == 255 && g == 255 && r == 255) m_whiteSeen = true;
}

void KyPdfToN3r::averageColor(double rgb[3]) const {
  rgb[0] = rgb[1] = rgb[2] = 0.0;
  // Without this return the division below would be by zero. The result is already black at this
  // point.
  if (m_colors.empty()) return;
  std::uint64_t red = 0, green = 0, blue = 0;
  for (const ColorTriple& t : m_colors) {
    red += t.r;
    green += t.g;
    blue += t.b;
  }
  // Paths weigh the same whatever their size: one pure red and one black path give a red of 127.5
  // / 255 = 0.5.
  const double n = static_cast<double>(m_colors.size());
  rgb[0] = (static_cast<double>(red) / n) / 255.0;
  rgb[1] = (static_cast<double>(green) / n) / 255.0;
  rgb[2] = (static_cast<double>(blue) / n) / 255.0;
}

void KyPdfToN3r::writePolyline(const std::vector<std::pair<double, double>>& points) {
  // Longer runs go out as pieces that share their end points.
  for (std::size_t first = 0; first + 1 < points.size(); first += kMaxPolylinePoints - 1) {
    // The step is one less than the limit, so the last point of a piece starts the next. With
    // 65,792 points the first piece holds 65,791 and the second the last two. A list of fewer than
    // two points writes nothing.
    const std::size_t count = std::min(kMaxPolylinePoints, points.size() - first);
    std::vector<ZT_Logical_Point> logical;
    logical.reserve(count);
    for (std::size_t i = first; i < first + count; ++i)
      logical.push_back(logicalPoint(points[i].first, points[i].second));
    ZT_Polyline polyline(static_cast<std::int32_t>(count), logical.data(), true);
    (void)polyline.write(m_file);
  }
}

void KyPdfToN3r::convertPath(const VxPdf::PDFPath& path) {
  VxPdf::PDFMatrix pathMatrix;
  path.getMatrix(pathMatrix);
  // The path's own matrix acts first, then the page placement. From here on all points are in
  // stream units, including the current and start points.
  const VxPdf::PDFMatrix c = m_matrix * pathMatrix;
  const std::vector<double>& coords = path.coordinates();
  const std::vector<std::int32_t>& ops = path.operators();
  auto mapped = [&c](double x, double y) {
    c.Mult(x, y);
    return std::pair<double, double>(x, y);
  };
  std::pair<double, double> current{0.0, 0.0}, start{0.0, 0.0};
  std::size_t k = 0;
  // This only tests that n more numbers are there; the caller advances k. A list that runs short
  // ends the path, and the outlines written up to then stay.
  auto take = [&](std::size_t n) { return k + n <= coords.size(); };
  for (const std::int32_t op : ops) {
    switch (op) {
      case VxPdf::kPathMoveTo:
        if (!take(2)) return;
        current = start = mapped(coords[k], coords[k + 1]);
        k += 2;
        break;
      case VxPdf::kPathLineTo: {
        if (!take(2)) return;
        const auto p = mapped(coords[k], coords[k + 1]);
        k += 2;
        writePolyline({current, p});
        current = p;
        break;
      }
      case VxPdf::kPathCurveTo: {
        if (!take(6)) return;
        const auto c1 = mapped(coords[k], coords[k + 1]);
        const auto c2 = mapped(coords[k + 2], coords[k + 3]);
        const auto e = mapped(coords[k + 4], coords[k + 5]);
        k += 6;
        const double chain[8] = {current.first, current.second, c1.first, c1.second,
                                 c2.first,      c2.second,      e.first,  e.second};
        // The tolerance is 1/64 of the distance between the curve's ends, so a chord of 6,400
        // units allows 100. The arc is tried first and the polyline is the fallback.
        const double tolerance = std::hypot(e.first - current.first, e.second - current.second) * 0.015625;
        if (tolerance > 0.0 && !bezierToArc(chain, tolerance)) bezierToPolyline(chain, tolerance);
        current = e;
        break;
      }
      case VxPdf::kPathRectangle: {
        if (!take(4)) return;
        const double x = coords[k], y = coords[k + 1], w = coords[k + 2], h = coords[k + 3];
        k += 4;
        // The corners are mapped one by one because the matrix may turn or skew the rectangle.
        // Repeating p0 at the end closes the outline.
        const auto p0 = mapped(x, y);
        writePolyline({p0, mapped(x + w, y), mapped(x + w, y + h), mapped(x, y + h), p0});
        start = p0;
        break;
      }
      case VxPdf::kPathClose:
        // The closing line is written only when there is a gap. The current point then returns to
        // the start, where a following segment begins.
        if (start != current) writePolyline({current, start});
        current = start;
        break;
      default:
        break;
    }
  }
}

bool KyPdfToN3r::bezierToArc(const double chain[8], double tolerance) {
  const PdfBezierChain points = {
      {chain[0], chain[1]}, {chain[2], chain[3]}, {chain[4], chain[5]}, {chain[6], chain[7]}};
  PdfBezierSamples samples;
  // Nothing is written until both the sampling and the fit have succeeded, so the caller's
  // polyline fallback cannot duplicate an arc.
  if (!sampleBezier5(points, samples)) return false;
  PdfBezierPoint centre;
  double radius = 0.0, startAngle = 0.0, endAngle = 0.0;
  if (!fitArcToBezierSamples(samples, tolerance, centre, radius, startAngle, endAngle)) return false;
  // Both angles lie in [0, 2pi) and the arc runs counterclockwise from start to end (a
  // clockwise cubic comes back with its ends exchanged); the outline normalises the end past
  // the start.
  const std::int32_t r = toLogical(radius);
  // One radius serves for both axes, which makes the ellipse a circle. An angle of pi / 2 becomes
  // 16,384 units, a quarter of 65,536.
  ZT_Outline_Ellipse arc(logicalPoint(centre.x, centre.y), r, r, toLogical(startAngle * kTurnUnitsPerRadian),
                         toLogical(endAngle * kTurnUnitsPerRadian));
  (void)arc.write(m_file);
  return true;
}

void KyPdfToN3r::bezierToPolyline(const double chain[8], double tolerance) {
  PdfBezierChain points = {
      {chain[0], chain[1]}, {chain[2], chain[3]}, {chain[4], chain[5]}, {chain[6], chain[7]}};
  // The chain is flattened in place into cubics that share their end points, so every third point
  // lies on the curve: 7 points are two cubics with on-curve points 0, 3 and 6.
  flattenBezier(points, tolerance);
  if (points.size() < 4) return;
  std::vector<std::pair<double, double>> onCurve;
  onCurve.reserve((points.size() - 1) / 3 + 1);
  for (std::size_t i = 0; i < points.size(); i += 3) onCurve.emplace_back(points[i].x, points[i].y);
  writePolyline(onCurve);
}
