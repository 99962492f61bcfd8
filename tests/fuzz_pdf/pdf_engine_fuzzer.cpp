// libFuzzer target over PDF files read through the engine: any bytes either fail to open or
// give a document whose first pages walk (paths hold the coordinates their operators take),
// list their text, layers and labels, and render into a small buffer, without a crash.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pdf/pdf_interop.h"

namespace {

// The one input file of the process, removed when the process ends.
class ScratchFile {
public:
  ScratchFile() {
    const char* dir = std::getenv("TMPDIR");
    path = std::string(dir && *dir ? dir : "/tmp") + "/pdffuzz-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) std::abort();
    ::close(fd);
  }
  ~ScratchFile() { std::remove(path.c_str()); }
  std::string path;
};

size_t operands(std::int32_t op) {
  switch (op) {
    case VxPdf::kPathMoveTo:
    case VxPdf::kPathLineTo:
      return 2;
    case VxPdf::kPathCurveTo:
      return 6;
    case VxPdf::kPathRectangle:
      return 4;
    case VxPdf::kPathClose:
      return 0;
    default:
      std::abort();  // an operator the interface does not have
  }
}

bool checkPath(const VxPdf::PDFPath* path) {
  size_t want = 0;
  for (std::int32_t op : path->operators()) want += operands(op);
  if (want != path->coordinates().size()) std::abort();
  path->bounds();
  return true;
}

void walkPage(VxPdf::PDFPage& page) {
  VxPdf::PdfElementCallbacks callbacks;
  int elements = 0;
  callbacks.onPath = [&](VxPdf::PDFPath* path) {
    checkPath(path);
    for (const VxPdf::PDFPath* clip : path->clipPaths()) checkPath(clip);
    return ++elements < 2000;
  };
  callbacks.onImage = [&](VxPdf::PDFImage* image) {
    // Pixels only of images small enough to take here.
    if (!image->isExcluded() && image->pixelWidth() > 0 && image->pixelHeight() > 0 &&
        static_cast<int64_t>(image->pixelWidth()) * image->pixelHeight() <= (1 << 20)) {
      VxPdf::PDFImagePixels pixels;
      image->getPixels(pixels);
    }
    return ++elements < 2000;
  };
  page.processElements(callbacks, nullptr);
  page.processTextContent([](VxPdf::PDFText* text, int n) {
    double quad[8];
    text->getQuad(quad);
    return n < 2000;
  });
  std::vector<std::unique_ptr<VxPdf::PDFLayer>> layers;
  page.getLayers(layers);
  std::vector<VxPdf::PDFMeasure> measures;
  page.getMeasures(measures);
  VxPdf::PDFMatrix matrix;
  page.getPageMatrix(matrix, true);
  auto [height, width] = page.size();
  if (!(width > 0) || !(height > 0)) return;
  constexpr int kSide = 48;
  double scale = kSide / std::max(width, height);
  VxPdf::PDFMatrix toPixels(matrix.a * scale, matrix.b * scale, matrix.c * scale, matrix.d * scale,
                            matrix.e * scale, matrix.f * scale);
  std::vector<std::uint32_t> pixels(kSide * kSide, 0xFFFFFFFFu);
  page.render(pixels.data(), kSide, kSide, toPixels, true, false, false, nullptr, [] { return false; }, {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ScratchFile file;
  static const bool engine = VxPdf::Initialize(u"");
  if (!engine) std::abort();
  if (FILE* f = std::fopen(file.path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  std::u16string path(file.path.begin(), file.path.end());
  std::unique_ptr<VxPdf::PDFDoc> doc =
      VxPdf::openPDFDocument(path, [](VxPdf::PDFSecurityHandler& h) { h.tryPassword(u"user"); });
  if (!doc) return 0;
  std::vector<std::unique_ptr<VxPdf::PDFLayer>> layers;
  doc->getLayers(layers);
  std::unique_ptr<VxPdf::PDFLayerVisibility> visibility;
  doc->getVisibility(visibility);
  doc->creator(), doc->producer();
  const std::uint32_t pages = std::min<std::uint32_t>(doc->pageCount(), 3);
  for (std::uint32_t n = 1; n <= pages; ++n) {
    std::optional<std::u16string> label;
    doc->getPageLabel(label, static_cast<int>(n));
    std::unique_ptr<VxPdf::PDFPage> page;
    doc->getPage(page, static_cast<int>(n));
    if (page) walkPage(*page);
  }
  return 0;
}
