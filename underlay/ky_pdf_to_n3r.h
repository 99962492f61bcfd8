// The conversion of one PDF page into a temporary N3R stream, which the printer toolkit opens
// in place of a TVQ sheet. The stream holds no page pixels: a 1 x 1 placeholder image on the
// draw layer covers the page (its pixels come from the raster callbacks), and the page's vector
// paths follow as outlines (polylines and circular arcs) on "__SelectLayer" or on layers named
// after the PDF's optional-content layers, for selection, snapping and intersections.
//
// Stream units are 32-bit logical units: one drawing unit is precisionFactor units. The page is
// laid out as it is shown: its rotation is applied, so the image, the viewport clip and the
// outlines all cover (0, 0)..(W, H) of the rotated page. The measure origin is not part of the
// stream; the sheet matrix carries it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/vx_string.h"
#include "file_conversion_cache.h"
#include "pdf/pdf_interop.h"

class ZT_File;
class ZT_Layer;

// Results of the conversion.
// clang-format 14 misreads an attribute before the underlying type.
// clang-format off
enum [[nodiscard]] PdfConversionStatus : int {
  kPdfConversionOk = 0,
  kPdfConversionFailed = 3,  // no file, a stream that does not open, a refused page or a toolkit failure
};
// clang-format on

// What the sheet hands the conversion of its page, and what it gets back.
struct PdfPageConversion {
  // In: the PDF file and the 1-based page number (the key of the conversion file).
  VxString pdfPath;
  std::uint32_t pageNumber = 0;
  // In: the page's crop box as read (left, bottom, right, top, in PDF units), the unit scales
  // (drawing units per PDF unit) and the precision factor (logical units per drawing unit),
  // all as the sheet's extents computed them.
  double left = 0.0, bottom = 0.0, right = 0.0, top = 0.0;
  double unitScaleX = 1.0, unitScaleY = 1.0;
  std::uint32_t precisionFactor = 100000;
  // In: whether the page has extras (annotations); a page with them never reports white paper.
  bool hasPageExtras = false;
  // In/out: the draw layer's name, made unique among the document's layer names.
  VxString drawLayerName = u"__DrawLayer";

  // Out: the N3R file (empty when none was made), the average colour of the page's paths
  // (R, G, B in 0..1; black without paths), the colour a rendered pixel has on empty paper,
  // and on failure what went wrong.
  VxString n3rPath;
  double averageVectorColor[3] = {0.0, 0.0, 0.0};
  std::uint32_t paperColor = 0xFFFFFFFFu;
  std::string error;
};

// Converts the page into a new temporary N3R file recorded in the cache. kPdfConversionOk with
// n3rPath set; else kPdfConversionFailed with the reason in error. A page whose box (or the
// stream size it gives) is empty, not finite or beyond 32-bit units is refused. A toolkit
// failure is caught here: the part-written file is deleted and its record dropped. A page
// number beyond the document, or a page the document does not return, gives a stream with the
// draw layer and the image only.
[[nodiscard]] int convertPdfPageToN3r(FileConversionCache& cache, VxPdf::PDFDoc& document,
                                      PdfPageConversion& conversion);

// The converter of one page's paths into an open N3R stream being written.
class KyPdfToN3r {
public:
  // matrix maps PDF user space to stream units; firstLayerNumber is the stream number of the
  // first PDF layer met.
  KyPdfToN3r(ZT_File& file, const VxPdf::PDFMatrix& matrix, std::int32_t firstLayerNumber);
  KyPdfToN3r(const KyPdfToN3r&) = delete;
  KyPdfToN3r& operator=(const KyPdfToN3r&) = delete;
  virtual ~KyPdfToN3r();

  // Walks the page and writes the outlines of every path that is not a clip path. False when
  // the walk failed or a toolkit failure stopped it (then failure() says why).
  bool ProcessElements(VxPdf::PDFPage& page);
  // The stream layer of a PDF layer name, made on first use with the next layer number (so the
  // layers are numbered in the order the paths first meet them).
  ZT_Layer& getLayer(const std::u16string& name);
  // Writes the outlines of one path.
  void convertPath(const VxPdf::PDFPath& path);
  void recordColor(std::uint8_t b, std::uint8_t g, std::uint8_t r);
  // Writes the cubic (four points in stream units) as one circular arc when five samples of it
  // lie on a circle within tolerance; false when they do not.
  bool bezierToArc(const double chain[8], double tolerance);
  // Writes the cubic as a polyline through the on-curve points of its flattened chain.
  void bezierToPolyline(const double chain[8], double tolerance);

  // The average of the recorded colours, R, G, B in 0..1; black when none was recorded.
  void averageColor(double rgb[3]) const;
  bool whiteSeen() const { return m_whiteSeen; }
  const std::string& failure() const { return m_failure; }

private:
  void writePolyline(const std::vector<std::pair<double, double>>& points);

  ZT_File& m_file;
  VxPdf::PDFMatrix m_matrix;
  std::int32_t m_nextLayerNumber;
  std::map<std::u16string, std::unique_ptr<ZT_Layer>> m_layers;
  struct ColorTriple {
    std::uint8_t b, g, r;
  };
  std::vector<ColorTriple> m_colors;
  bool m_whiteSeen = false;
  std::string m_failure;
};
