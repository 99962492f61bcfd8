// The PDF import beside MuPDF's own walk of the same content. GeoTopo-komprimiert.pdf from the
// shared folder (VX_SHARED_DIR or the build's idea of it): page 31 (about 6,000 paths) and all
// 117 pages, each imported into a fresh drawing (conversion, append, the default passes) and
// saved as DXF (into memory, see scratchFolder), beside `mutool trace` of the same pages (MuPDF
// only walking the content, its output thrown away). The goal is an import and save at most
// twice the trace. Also the conversion alone (the old figure) and 5,000 nested clips (linear,
// not quadratic).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ed/vxed_output.h"
#include "ky_pdf_to_krt.h"
#include "pdf_import_pipeline.h"
#include "rx/vxdb_host_services.h"

namespace {

// A benchmark whose drawing could not be saved would measure nothing: it stops at once.
void require(Vexo::ErrorStatus es) {
  if (es != Vexo::eOk) {
    std::fprintf(stderr, "saving the drawing failed: status %d\n", static_cast<int>(es));
    std::exit(1);
  }
}

std::string sharedFile(const char* name) {
  const char* env = std::getenv("VX_SHARED_DIR");
  return std::string(env && *env ? env : VX_TEST_SHARED_DIR) + "/testdata/realpdfs/" + name;
}
std::string geoTopo() {
  return sharedFile("GeoTopo-komprimiert.pdf");
}

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// The saved drawing goes into memory (/dev/shm) where the system has such a folder, as
// mutool's output goes to /dev/null: the time is then the import's and the writer's, not the
// wait for a shared disk to take the file (the save flushes it to the disk), which other
// programs' writes make vary by a second and more. VX_BENCH_SCRATCH names another folder.
std::filesystem::path scratchFolder() {
  const char* env = std::getenv("VX_BENCH_SCRATCH");
  if (env && *env) return env;
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

std::string scratchDxf() {
  return (scratchFolder() / ("bench-pdfimport-" + std::to_string(::getpid()) + ".dxf")).string();
}

// Runs mutool with its output thrown away; false when it could not run or failed.
bool runMutool(const std::vector<std::string>& args) {
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    std::FILE* null = std::freopen("/dev/null", "w", stdout);
    (void)null;
    std::freopen("/dev/null", "w", stderr);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("mutool"));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp("mutool", argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Quiet output and the engine for one benchmark.
struct Quiet {
  Quiet() {
    VxPdf::Initialize(u"");
    sink = std::tmpfile();
    vxedSetOutputStreams(sink, sink);
  }
  ~Quiet() {
    vxedSetOutputStreams(nullptr, nullptr);
    if (sink) std::fclose(sink);
    VxPdf::Terminate();
  }
  std::FILE* sink = nullptr;
};

// One page imported as the command does (default mode 6, images left out) into a fresh drawing,
// then saved; the number of entities made.
size_t importAndSave(const std::string& file, uint32_t page, const std::string& dxf) {
  VxDbDatabase db;
  vxdbHostApplicationServices()->setWorkingDatabase(&db);
  PdfImportResult result;
  importPdfPage(result, false, VxString::fromUtf8(file), page, PdfImportPlacement(), PdfImportScope(),
                VxRxResourceInstance(), nullptr, KyPdfToKrt::ImportOptions{6, 8});
  require(db.saveAs(VxString::fromUtf8(dxf)));
  vxdbHostApplicationServices()->setWorkingDatabase(nullptr);
  return result.ids.size();
}

void BM_MutoolTracePage31(benchmark::State& state) {
  for (auto _ : state)
    if (!runMutool({"trace", geoTopo(), "31"})) {
      state.SkipWithError("mutool trace failed (mutool-tools missing, or GeoTopo-komprimiert.pdf not found)");
      return;
    }
}
BENCHMARK(BM_MutoolTracePage31)->Unit(benchmark::kMillisecond)->UseRealTime();

// The benchmark loop of one page imported and saved, with its counters.
void importAndSaveLoop(benchmark::State& state, const std::string& file, uint32_t page, const char* missing) {
  Quiet quiet;
  if (!std::filesystem::exists(file)) {
    state.SkipWithError(missing);
    return;
  }
  const std::string dxf = scratchDxf();
  size_t entities = 0;
  for (auto _ : state) entities = importAndSave(file, page, dxf);
  std::filesystem::remove(dxf);
  state.counters["entities"] = static_cast<double>(entities);
  state.counters["peak_MB"] = peakMegabytes();
}

void BM_ImportAndSavePage31(benchmark::State& state) {
  importAndSaveLoop(state, geoTopo(), 31, "GeoTopo-komprimiert.pdf not found (set VX_SHARED_DIR)");
}
BENCHMARK(BM_ImportAndSavePage31)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MutoolTraceAllPages(benchmark::State& state) {
  for (auto _ : state)
    if (!runMutool({"trace", geoTopo()})) {
      state.SkipWithError("mutool trace failed");
      return;
    }
}
BENCHMARK(BM_MutoolTraceAllPages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Every page into a fresh drawing of its own, saved, the document opened once as mutool does.
void BM_ImportAndSaveAllPages(benchmark::State& state) {
  Quiet quiet;
  auto doc = VxPdf::openPDFDocument(vxUtf8ToUtf16(geoTopo()), std::u16string());
  if (!doc) {
    state.SkipWithError("GeoTopo-komprimiert.pdf not found (set VX_SHARED_DIR)");
    return;
  }
  const std::string dxf = scratchDxf();
  size_t entities = 0;
  for (auto _ : state) {
    entities = 0;
    for (uint32_t page = 1; page <= doc->pageCount(); ++page) {
      VxDbDatabase db;
      vxdbHostApplicationServices()->setWorkingDatabase(&db);
      PdfImportResult result;
      importPdfPageCore(result, false, doc.get(), page, PdfImportPlacement(), PdfImportScope(), nullptr,
                        KyPdfToKrt::ImportOptions{6, 8}, VxRxResourceInstance());
      require(db.saveAs(VxString::fromUtf8(dxf)));
      vxdbHostApplicationServices()->setWorkingDatabase(nullptr);
      entities += result.ids.size();
    }
  }
  std::filesystem::remove(dxf);
  state.counters["entities"] = static_cast<double>(entities);
  state.counters["peak_MB"] = peakMegabytes();
  doc.reset();
}
BENCHMARK(BM_ImportAndSaveAllPages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The conversion and append of page 31 alone, without passes or saving.
void BM_ConvertGeoTopoPage31(benchmark::State& state) {
  Quiet quiet;
  auto doc = VxPdf::openPDFDocument(vxUtf8ToUtf16(geoTopo()), std::u16string());
  if (!doc) {
    state.SkipWithError("GeoTopo-komprimiert.pdf not found (set VX_SHARED_DIR)");
    return;
  }
  size_t entities = 0;
  for (auto _ : state) {
    VxDbDatabase db;
    vxdbHostApplicationServices()->setWorkingDatabase(&db);
    KyPdfToKrt converter(doc.get(), {6 | 2 | 8, 8}, VxRxResourceInstance());
    std::unique_ptr<VxPdf::PDFPage> page;
    doc->getPage(page, 31);
    VxPdf::PDFMatrix pageMatrix;
    page->getPageMatrix(pageMatrix, false);
    converter.setPageTransform(pageMatrix);
    page.reset();
    converter.setTolerances(1e-6, 0.04);
    converter.translateToKrt(31);
    converter.appendToTargetSpace();
    std::vector<VxDbObjectId> ids;
    converter.collectResultIds(ids, false);
    entities = ids.size();
    vxdbHostApplicationServices()->setWorkingDatabase(nullptr);
  }
  state.counters["entities"] = static_cast<double>(entities);
  doc.reset();
}
BENCHMARK(BM_ConvertGeoTopoPage31)->Unit(benchmark::kMillisecond);

// 5,000 nested clips, each followed by a line (the build's fixture), beside `mutool draw`.
const std::string kNestedClips = std::string(VX_TEST_BUILD_DIR) + "/fixtures/pdf/nested-clips.pdf";

void BM_MutoolDrawNestedClips(benchmark::State& state) {
  for (auto _ : state)
    if (!runMutool({"draw", "-q", "-o", "/dev/null", "-F", "png", kNestedClips, "1"})) {
      state.SkipWithError("mutool draw failed (build the pdf_fixtures target first)");
      return;
    }
}
BENCHMARK(BM_MutoolDrawNestedClips)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportAndSaveNestedClips(benchmark::State& state) {
  importAndSaveLoop(state, kNestedClips, 1,
                    "nested-clips.pdf not found (build the pdf_fixtures target first)");
}
BENCHMARK(BM_ImportAndSaveNestedClips)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
