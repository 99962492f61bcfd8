// Converts page 31 of the shared GeoTopo-komprimiert.pdf (about 6,000 paths) into a fresh
// drawing and appends it, as the import does; reports entities made and the process's peak
// resident memory. The shared folder is VX_SHARED_DIR or the build's idea of it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ed/vxed_output.h"
#include "pdfimport/ky_pdf_to_krt.h"
#include "rx/vxdb_host_services.h"

namespace {

std::string geoTopo() {
  const char* env = std::getenv("VX_SHARED_DIR");
  return std::string(env && *env ? env : VX_TEST_SHARED_DIR) + "/testdata/realpdfs/GeoTopo-komprimiert.pdf";
}

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

void BM_ImportGeoTopoPage31(benchmark::State& state) {
  PDFI::Initialize(u"");
  auto doc = PDFI::openPDFDocument(vxUtf8ToUtf16(geoTopo()), std::u16string());
  if (!doc) {
    state.SkipWithError("GeoTopo-komprimiert.pdf not found (set VX_SHARED_DIR)");
    return;
  }
  std::FILE* sink = std::tmpfile();
  vxedSetOutputStreams(sink, sink);
  size_t entities = 0;
  for (auto _ : state) {
    VxDbDatabase db;
    vxdbHostApplicationServices()->setWorkingDatabase(&db);
    KyPdfToKrt converter(doc.get(), {6 | 2 | 8, 8}, VxRxResourceInstance());
    std::unique_ptr<PDFI::PDFPage> page;
    doc->getPage(page, 31);
    page->getPageMatrix(converter.pageTransform, false);
    page.reset();
    converter.pointTol = VxGeTol(1e-6, 1e-12);
    converter.joinTol = VxGeTol(0.04, 1e-12);
    converter.translateToKrt(31);
    converter.appendToTargetSpace();
    std::vector<VxDbObjectId> ids;
    converter.collectResultIds(ids, false);
    entities = ids.size();
    vxdbHostApplicationServices()->setWorkingDatabase(nullptr);
  }
  vxedSetOutputStreams(nullptr, nullptr);
  std::fclose(sink);
  state.counters["entities"] = static_cast<double>(entities);
  state.counters["peak_MB"] = peakMegabytes();
  doc.reset();
  PDFI::Terminate();
}
BENCHMARK(BM_ImportGeoTopoPage31)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
