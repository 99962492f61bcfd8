// Time to first pixels and to full detail of a PDF underlay rendered in the background, for
// page 31 of GeoTopo-komprimiert.pdf at 150 and 600 dpi and for all of its pages at 150 dpi,
// each next to `mutool draw` of the same pages at the same resolution run in the same
// benchmark. The user-interface thread asks as a display would: once at first, and again
// whenever a rendering finished, until the exact-resolution detail is done.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "pal/pal_thread.h"
#include "pdf_page_rasterizer.h"
#include "pdf_render_controller.h"
#include "underlay/engine_sheet.h"

namespace PI = Brenmoor::Quarnix::PDFInterop;
using Clock = std::chrono::steady_clock;

namespace {

std::string geoTopo() {
  const char* env = std::getenv("VX_SHARED_DIR");
  return std::string(env && *env ? env : VX_TEST_SHARED_DIR) + "/testdata/realpdfs/GeoTopo-komprimiert.pdf";
}

std::u16string wide(const std::string& s) {
  return std::u16string(s.begin(), s.end());
}

double rssMb() {
  std::ifstream in("/proc/self/status");
  std::string key;
  while (in >> key) {
    if (key == "VmRSS:") {
      double kb = 0;
      in >> kb;
      return kb / 1024.0;
    }
    std::getline(in, key);
  }
  return 0.0;
}

struct PageTimes {
  double firstMs = 0, fullMs = 0, peakMb = 0;
  bool ok = false;
};

// Renders one page in the background until its exact-resolution detail is done.
PageTimes renderPage(const std::u16string& path, std::uint32_t pageNumber, double dpi) {
  PageTimes t;
  EngineSheet sheet(path, pageNumber);
  if (!sheet.page) return t;
  CountingOwner owner(&sheet);
  RNZ::VxRasterRequest request = pageRequest(sheet, dpi);
  if (!sizeRasterRequest(request, nullptr, false)) return t;
  const auto start = Clock::now();
  auto ms = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
  delete[] sheet.controller->requestRender(owner, request);
  // First pixels: the first rendering a request can show (a finished one, or the published part
  // of one that runs), watched on a thread of its own so that the display's own work on a
  // request does not hide it. The first request made the tasks it watches.
  std::vector<std::shared_ptr<PdfRenderTask>> watched(sheet.controller->groups().front()->levels);
  if (owner.renderTask()) watched.push_back(owner.renderTask());
  std::atomic<bool> watching{true};
  std::atomic<double> firstMs{0.0};
  std::thread watcher([&] {
    while (watching.load()) {
      for (const auto& task : watched)
        if (task->withPixels([](const std::uint32_t*) {})) {
          firstMs.store(ms());
          return;
        }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  int finished = -1;
  while (ms() < 120000) {
    t.peakMb = std::max(t.peakMb, rssMb());
    int now = 0;
    for (const auto& g : sheet.controller->groups()) {
      for (const auto& l : g->levels) now += l->isDone() || l->hasFailed();
      for (const auto& d : g->details) now += d->isDone() || d->hasFailed();
    }
    if (now != finished) {
      finished = now;
      delete[] sheet.controller->requestRender(owner, request);
      const auto& task = owner.renderTask();
      if (task && task->priority == kRenderDetail && task->isDone()) {
        t.fullMs = ms();
        t.ok = true;
        break;
      }
    }
    Brenmoor::Quarnix::PAL::getUiDispatcher().runPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  watching.store(false);
  watcher.join();
  t.firstMs = firstMs.load() > 0 ? firstMs.load() : t.fullMs;
  return t;
}

double mutoolMs(const std::string& pages, double dpi) {
  const std::string out = (std::filesystem::temp_directory_path() / "vx-bench-underlay-%d.pnm").string();
  const std::string cmd = "mutool draw -c rgb -r " + std::to_string(int(dpi)) + " -o '" + out + "' '" +
                          geoTopo() + "' " + pages + " >/dev/null 2>&1";
  const auto start = Clock::now();
  const int rc = std::system(cmd.c_str());
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
    if (e.path().filename().string().rfind("vx-bench-underlay-", 0) == 0) std::filesystem::remove(e.path());
  return rc == 0 ? ms : -1.0;
}

void report(benchmark::State& state, const PageTimes& t, double mutool) {
  state.counters["first_ms"] = t.firstMs;
  state.counters["full_ms"] = t.fullMs;
  state.counters["mutool_ms"] = mutool;
  state.counters["full_vs_mutool"] = mutool > 0 ? t.fullMs / mutool : 0;
  state.counters["first_vs_full"] = t.fullMs > 0 ? t.firstMs / t.fullMs : 0;
  state.counters["peak_rss_mb"] = t.peakMb;
}

void BM_Page31(benchmark::State& state) {
  const double dpi = static_cast<double>(state.range(0));
  PI::Initialize(u"");
  for (auto _ : state) {
    const PageTimes t = renderPage(wide(geoTopo()), 31, dpi);
    if (!t.ok) {
      state.SkipWithError("the page did not reach full detail");
      break;
    }
    state.SetIterationTime(t.fullMs / 1000.0);
    report(state, t, mutoolMs("31", dpi));
  }
  PI::Terminate();
}
BENCHMARK(BM_Page31)->Arg(150)->Arg(600)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AllPages150(benchmark::State& state) {
  PI::Initialize(u"");
  for (auto _ : state) {
    auto doc = PI::openPDFDocument(wide(geoTopo()), u"");
    const std::uint32_t pages = doc ? doc->pageCount() : 0;
    doc.reset();
    PageTimes sum;
    sum.ok = pages > 0;
    for (std::uint32_t p = 1; p <= pages && sum.ok; ++p) {
      const PageTimes t = renderPage(wide(geoTopo()), p, 150);
      sum.ok = t.ok;
      sum.firstMs += t.firstMs, sum.fullMs += t.fullMs, sum.peakMb = std::max(sum.peakMb, t.peakMb);
    }
    if (!sum.ok) {
      state.SkipWithError("a page did not reach full detail");
      break;
    }
    state.SetIterationTime(sum.fullMs / 1000.0);
    report(state, sum, mutoolMs("1-" + std::to_string(pages), 150));
    state.counters["pages"] = pages;
  }
  PI::Terminate();
}
BENCHMARK(BM_AllPages150)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
