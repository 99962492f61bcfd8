// Time to first pixels and to full detail of a PDF underlay rendered in the background, for
// page 31 of GeoTopo-komprimiert.pdf at 150 and 600 dpi and for all of its pages at 150 dpi,
// each next to `mutool draw` of the same pages at the same resolution run in the same
// benchmark: on one thread, and in bands on as many threads as the engine draws a render with
// (the counter threads). The user-interface thread asks as a display would: once at first, and
// again whenever a rendering finished, until the exact-resolution detail is done; the request
// is the whole page. Counters: first_ms, the first pixels a request could show (part of the
// smallest level while the page is read); coarse_ms, the smallest level finished; rendered_ms,
// the exact detail finished by the workers; full_ms, the exact detail shown (after the
// display's request for it); peak_cache_mb, the task buffers the controller held; peak_rss_mb, the
// process (with the display's own answer buffers).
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
  double firstMs = 0, coarseMs = 0, renderedMs = 0, fullMs = 0, peakMb = 0, cacheMb = 0;
  bool ok = false;
};

PageTimes renderSheet(const std::u16string& path, std::uint32_t pageNumber, double dpi);

// Renders one page in the background until its exact-resolution detail is done; the refreshes
// the workers posted (which hold their tasks) run once the sheet is gone.
PageTimes renderPage(const std::u16string& path, std::uint32_t pageNumber, double dpi) {
  const PageTimes t = renderSheet(path, pageNumber, dpi);
  Brenmoor::Quarnix::PAL::getUiDispatcher().runPending();
  return t;
}

PageTimes renderSheet(const std::u16string& path, std::uint32_t pageNumber, double dpi) {
  PageTimes t;
  EngineSheet sheet(path, pageNumber);
  if (!sheet.page) return t;
  CountingOwner owner(&sheet);
  RNZ::VxRasterRequest request = pageRequest(sheet, dpi);
  if (!sizeRasterRequest(request, nullptr, false)) return t;
  PdfRenderTask::heldBytesPeak(true);
  const auto start = Clock::now();
  auto ms = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
  delete[] sheet.controller->requestRender(owner, request);
  const auto tasks = [&] {
    std::vector<std::shared_ptr<PdfRenderTask>> all;
    for (const auto& g : sheet.controller->groups()) {
      all.insert(all.end(), g->levels.begin(), g->levels.end());
      all.insert(all.end(), g->details.begin(), g->details.end());
    }
    return all;
  };
  const auto smallest = sheet.controller->groups().front()->levels.back();
  // Memory is watched on a thread of its own: a large request keeps the loop busy for a while.
  std::atomic<bool> watching{true};
  std::thread watcher([&] {
    while (watching.load()) {
      t.peakMb = std::max(t.peakMb, rssMb());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  int finished = -1;
  while (ms() < 120000) {
    int now = 0;
    for (const auto& task : tasks()) now += task->isDone() || task->hasFailed();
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
  t.cacheMb = double(PdfRenderTask::heldBytesPeak(true)) / (1 << 20);
  auto at = [&](std::chrono::steady_clock::time_point when) {
    return when.time_since_epoch().count() ? std::chrono::duration<double, std::milli>(when - start).count()
                                           : t.fullMs;
  };
  t.coarseMs = at(smallest->doneAt());
  if (owner.renderTask()) t.renderedMs = at(owner.renderTask()->doneAt());
  // First pixels: the first rendering a request could show (the published part of a task).
  t.firstMs = t.fullMs;
  for (const auto& task : tasks())
    if (task->firstShown().time_since_epoch().count() != 0)
      t.firstMs =
          std::min(t.firstMs, std::chrono::duration<double, std::milli>(task->firstShown() - start).count());
  return t;
}

// mutool draw of the same pages at the same resolution: in one pass on one thread, or with
// threads > 1 in bands of 256 rows drawn by that many threads (as the engine draws a render).
double mutoolMs(const std::string& pages, double dpi, unsigned threads = 1) {
  const std::string out = (std::filesystem::temp_directory_path() / "vx-bench-underlay-%d.pnm").string();
  const std::string banded = threads > 1 ? "-B 256 -T " + std::to_string(threads) + " " : "";
  const std::string cmd = "mutool draw " + banded + "-c rgb -r " + std::to_string(int(dpi)) + " -o '" + out +
                          "' '" + geoTopo() + "' " + pages + " >/dev/null 2>&1";
  const auto start = Clock::now();
  const int rc = std::system(cmd.c_str());
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
    if (e.path().filename().string().rfind("vx-bench-underlay-", 0) == 0) std::filesystem::remove(e.path());
  return rc == 0 ? ms : -1.0;
}

void report(benchmark::State& state, const PageTimes& t, const std::string& pages, double dpi) {
  const double mutool = mutoolMs(pages, dpi);
  const unsigned threads = VxPdf::renderThreads();
  const double mutoolThreads = threads > 1 ? mutoolMs(pages, dpi, threads) : mutool;
  state.counters["threads"] = threads;
  state.counters["mutool_threads_ms"] = mutoolThreads;
  state.counters["full_vs_mutool_threads"] = mutoolThreads > 0 ? t.fullMs / mutoolThreads : 0;
  state.counters["first_ms"] = t.firstMs;
  state.counters["coarse_ms"] = t.coarseMs;
  state.counters["rendered_ms"] = t.renderedMs;
  state.counters["full_ms"] = t.fullMs;
  state.counters["mutool_ms"] = mutool;
  state.counters["full_vs_mutool"] = mutool > 0 ? t.fullMs / mutool : 0;
  state.counters["first_vs_full"] = t.fullMs > 0 ? t.firstMs / t.fullMs : 0;
  state.counters["peak_rss_mb"] = t.peakMb;
  state.counters["peak_cache_mb"] = t.cacheMb;
}

void BM_Page31(benchmark::State& state) {
  const double dpi = static_cast<double>(state.range(0));
  VxPdf::Initialize(u"");
  for (auto _ : state) {
    const PageTimes t = renderPage(wide(geoTopo()), 31, dpi);
    if (!t.ok) {
      state.SkipWithError("the page did not reach full detail");
      break;
    }
    state.SetIterationTime(t.fullMs / 1000.0);
    report(state, t, "31", dpi);
  }
  VxPdf::Terminate();
}
BENCHMARK(BM_Page31)->Arg(150)->Arg(600)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AllPages150(benchmark::State& state) {
  VxPdf::Initialize(u"");
  for (auto _ : state) {
    auto doc = VxPdf::openPDFDocument(wide(geoTopo()), u"");
    const std::uint32_t pages = doc ? doc->pageCount() : 0;
    doc.reset();
    PageTimes sum;
    sum.ok = pages > 0;
    for (std::uint32_t p = 1; p <= pages && sum.ok; ++p) {
      const PageTimes t = renderPage(wide(geoTopo()), p, 150);
      sum.ok = t.ok;
      sum.firstMs += t.firstMs, sum.coarseMs += t.coarseMs, sum.renderedMs += t.renderedMs,
          sum.fullMs += t.fullMs;
      sum.peakMb = std::max(sum.peakMb, t.peakMb), sum.cacheMb = std::max(sum.cacheMb, t.cacheMb);
    }
    if (!sum.ok) {
      state.SkipWithError("a page did not reach full detail");
      break;
    }
    state.SetIterationTime(sum.fullMs / 1000.0);
    report(state, sum, "1-" + std::to_string(pages), 150);
    state.counters["pages"] = pages;
  }
  VxPdf::Terminate();
}
BENCHMARK(BM_AllPages150)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
