// Text recognition over a paragraph of N words (2.5 mm text, tight line spacing) drawn with
// the simplex fixture font: the whole run over the curves (prefilter, regions, three passes,
// commit) in a fresh drawing per iteration. Reports characters recognised per second, MTexts
// made, and the process's peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ed/vxed_output.h"
#include "rx/vxdb_host_services.h"
#include "zyl_font_cache.h"
#include "zyl_recognition_run.h"
#include "zyl_scenes.h"
#include "zyl_text_settings.h"

namespace {

// Linux gives ru_maxrss in kilobytes, so 204800 becomes 200 MB. It is the high-water mark of the
// whole process and does not fall again, so the figure for 1200 words also covers the 300-word run
// when both run in one process.
double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// An empty name gives the fixture folder itself with a trailing slash, which is how the support
// folder is set below.
std::string fixture(const std::string& name) {
  return std::string(VX_TEST_BUILD_DIR) + "/fixtures/zyl/" + name;
}

void BM_RecogniseParagraph(benchmark::State& state) {
  const size_t wordCount = static_cast<size_t>(state.range(0));
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vx-bench-zyl";
  std::filesystem::create_directories(folder);
  ZylFontCandidate simplex;
  simplex.key = ZylFontKey(VxString(), VxString(u"simplex"));
  simplex.fontPath = VxString::fromUtf8(fixture("simplex.zyl"));
  simplex.cacheDrawingPath = VxString::fromUtf8((folder / "pdfFontCache-simplex.krt").string());
  uint32_t status = 0;
  // The cache drawing is made once, ahead of the loop, so its cost stays out of the measured time.
  // A failure returns here, before the output streams or the working database have been changed.
  if (!makeFontCacheDrawing(status, simplex.fontPath, simplex.cacheDrawingPath)) {
    state.SkipWithError("simplex.zyl not found (build zyl_fixtures)");
    return;
  }
  VxDbHostApplicationServices* services = vxdbHostApplicationServices();
  services->setSupportFolders({VxString::fromUtf8(fixture(""))});
  const VxDbZylFile font(simplex.fontPath);
  const std::vector<std::string> lines = sceneLines(sceneWords(wordCount), 60);
  size_t characters = 0;
  for (const std::string& l : lines) characters += l.size();

  std::FILE* sink = std::tmpfile();
  vxedSetOutputStreams(sink, sink);
  size_t made = 0;
  for (auto _ : state) {
    // Building the drawing and the settings is not part of the measurement, so the clock stands
    // still until both are ready.
    state.PauseTiming();
    auto db = std::make_unique<VxDbDatabase>();
    services->setWorkingDatabase(db.get());
    RecogScene scene(*db, font);
    for (size_t k = 0; k < lines.size(); ++k) scene.text(lines[k], 2.5, {0, -1.4 * 2.5 * double(k), 0});
    const VxPdfZylText::SettingsDefaults defaults{VxString()};
    auto data = std::make_unique<VxPdfZylTextSettingsData>(VxPdfZylTextSettingsData::fromDefaults(defaults));
    data->fonts.push_back({1, simplex});
    const VxPdfZylTextSettings settings(std::move(data));
    state.ResumeTiming();

    RecognitionOutcome outcome;
    recognizeCurves(scene.all(), settings, VxRxResourceInstance(), outcome);
    // Templates kept from one iteration would make the next one faster, so the cache is emptied
    // each time. This happens before the clock stops and so counts in the result.
    clearGlyphTemplateCache();
    made = outcome.allCreated.size();

    state.PauseTiming();
    // The services hold a plain pointer to the database, so it is taken back before the database
    // is deleted.
    services->setWorkingDatabase(nullptr);
    db.reset();
    state.ResumeTiming();
  }
  // The streams are reset before the sink is closed, so that later output does not go to a closed
  // file.
  vxedSetOutputStreams(nullptr, nullptr);
  std::fclose(sink);
  // The count is for one iteration, and the library scales it by the iterations and divides by the
  // time: 1800 characters in 0.5 s show as 3600. Spaces within the lines count as characters too.
  state.counters["chars_per_s"] =
      benchmark::Counter(static_cast<double>(characters), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["mtexts"] = static_cast<double>(made);
  state.counters["peak_MB"] = peakMegabytes();
  // With an error code, a folder that cannot be removed does not throw and end the benchmark.
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_RecogniseParagraph)->Arg(300)->Arg(1200)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
