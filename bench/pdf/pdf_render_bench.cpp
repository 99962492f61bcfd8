// Renders page 31 of GeoTopo-komprimiert.pdf at 150 dpi through the engine, and times
// `mutool draw -r 150` of the same page in the same run, so the two can be compared.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pdf/pdf_interop.h"

namespace {

std::string geoTopo() {
  const char* env = std::getenv("VX_SHARED_DIR");
  return std::string(env && *env ? env : VX_TEST_SHARED_DIR) + "/testdata/realpdfs/GeoTopo-komprimiert.pdf";
}

constexpr int kPage = 31;
constexpr int kDpi = 150;

// Opening, listing and drawing the page, as one mutool draw run does (minus its process start).
void BM_EngineRenderPage31(benchmark::State& state) {
  VxPdf::Initialize(u"");
  const std::string path = geoTopo();
  for (auto _ : state) {
    auto doc = VxPdf::openPDFDocument(std::u16string(path.begin(), path.end()), u"");
    if (!doc) {
      state.SkipWithError("cannot open GeoTopo-komprimiert.pdf");
      break;
    }
    std::unique_ptr<VxPdf::PDFPage> page;
    doc->getPage(page, kPage);
    const auto size = page->size();
    const double s = kDpi / 72.0;
    const int w = static_cast<int>(std::ceil(size.second * s - 0.001)),
              h = static_cast<int>(std::ceil(size.first * s - 0.001));
    std::vector<std::uint32_t> pixels(static_cast<size_t>(w) * h, 0xFFFFFFFFu);
    VxPdf::PDFMatrix m;
    page->getPageMatrix(m, true);
    const int status = page->render(pixels.data(), w, h, VxPdf::PDFMatrix::scale(s, s) * m, true, false,
                                    false, nullptr, {}, {});
    benchmark::DoNotOptimize(pixels.data());
    if (status != VxPdf::kRenderOk) state.SkipWithError("render failed");
  }
  VxPdf::Terminate();
}
BENCHMARK(BM_EngineRenderPage31)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same page with mutool draw (a whole process: start, open, render, encode a PNM).
void BM_MutoolDrawPage31(benchmark::State& state) {
  const std::string out = (std::filesystem::temp_directory_path() / "vx-bench-mutool.pnm").string();
  const std::string cmd = "mutool draw -c rgb -r " + std::to_string(kDpi) + " -o '" + out + "' '" +
                          geoTopo() + "' " + std::to_string(kPage) + " >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("mutool draw failed");
      break;
    }
  }
  std::filesystem::remove(out);
}
BENCHMARK(BM_MutoolDrawPage31)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
