// Drawing files: write and read a DXF drawing of 1,000,000 polyline vertices (1000
// polylines of 1000 vertices with bulges and widths), reporting MB/s and the peak memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "dxf/vxdxf_file.h"

namespace {

// A benchmark whose input could not be made would measure nothing: it stops at once.
void require(Vexo::ErrorStatus es) {
  if (es != Vexo::eOk) {
    std::fprintf(stderr, "benchmark input failed: status %d\n", static_cast<int>(es));
    std::exit(1);
  }
}

// Peak resident memory of the process so far, in megabytes.
double peakMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      double kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
    status.ignore(1 << 20, '\n');
  }
  return 0;
}

void fill(VxDbDatabase& db) {
  VxDbBlockTableRecord* ms = nullptr;
  require(vxdbOpenObject(ms, db.modelSpaceId(), VxDb::kForWrite));
  for (int p = 0; p < 1000; ++p) {
    auto pl = std::make_unique<VxDbPolyline>(1000u);
    for (unsigned v = 0; v < 1000; ++v)
      require(pl->addVertexAt(v, {p * 10.0 + v * 0.01, std::sin(v * 0.1) * 3}, v % 7 == 0 ? 0.25 : 0,
                              v % 5 == 0 ? 0.1 : -1, -1));
    VxDbObjectId id;
    VxDbEntity* raw = pl.get();
    std::unique_ptr<VxDbEntity> e(pl.release());
    require(ms->appendVxDbEntity(id, e));
    static_cast<void>(raw->close());  // close() cannot fail
  }
  static_cast<void>(ms->close());  // close() cannot fail
}

std::filesystem::path benchFile() {
  return std::filesystem::temp_directory_path() / ("vxdb_bench_" + std::to_string(::getpid()) + ".dxf");
}

void BM_WriteDxf(benchmark::State& state) {
  VxDbDatabase db;
  fill(db);
  std::filesystem::path file = benchFile();
  for (auto _ : state) {
    if (vxdxfWriteFile(&db, VxString::fromUtf8(file.string())) != Vexo::eOk)
      state.SkipWithError("write failed");
  }
  auto bytes = static_cast<int64_t>(std::filesystem::file_size(file));
  state.SetBytesProcessed(bytes * state.iterations());
  state.counters["file_MB"] = bytes / 1e6;
  state.counters["peak_MB"] = peakMegabytes();
  std::filesystem::remove(file);
}

void BM_ReadDxf(benchmark::State& state) {
  std::filesystem::path file = benchFile();
  {
    VxDbDatabase db;
    fill(db);
    require(vxdxfWriteFile(&db, VxString::fromUtf8(file.string())));
  }
  auto bytes = static_cast<int64_t>(std::filesystem::file_size(file));
  for (auto _ : state) {
    VxDbDatabase db(false);
    if (vxdxfReadFile(&db, VxString::fromUtf8(file.string())) != Vexo::eOk)
      state.SkipWithError("read failed");
  }
  state.SetBytesProcessed(bytes * state.iterations());
  state.counters["file_MB"] = bytes / 1e6;
  state.counters["peak_MB"] = peakMegabytes();
  std::filesystem::remove(file);
}

}  // namespace

BENCHMARK(BM_WriteDxf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadDxf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
