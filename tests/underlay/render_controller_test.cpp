// The background render controller over the scripted engine: requests never wait, answers
// improve as renders finish, the refresh timer's invalidations, cancellation and deletion,
// failing workers, the module-wide worker cap, groups and detail tasks.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "underlay_test_support.h"

namespace {

using namespace UnderlayTest;
using ScriptedPdf::engine;
using ScriptedPdf::kBands;
using ScriptedPdf::kInk;
using ScriptedPdf::PageSpec;
using Clock = std::chrono::steady_clock;
namespace PAL = Brenmoor::Quarnix::PAL;

constexpr std::uint32_t kPaper = 0xFFFFFFFF;

class RenderController : public UnderlayFixture {
protected:
  // Asks until pred holds for the answer (pumping the loop between asks).
  bool askUntil(TestSheet& sheet, TestOwner& owner, const RNZ::VxRasterRequest& request,
                const std::function<bool(const Pixels&)>& pred, int timeoutMs = 20000) {
    return pumpUntil(
        [&] {
          Pixels p = wrap(sheet.controller->requestRender(owner, request), request);
          return p.data && pred(p);
        },
        timeoutMs);
  }
  static bool ownerHasDoneDetail(const TestOwner& owner) {
    return owner.renderTask() && owner.renderTask()->priority == kRenderDetail &&
           owner.renderTask()->isDone();
  }
};

TEST_F(RenderController, FirstRequestQueuesFiveLevelsAndTheDetailAndAnswersPaperWithoutWaiting) {
  addPages({PageSpec{{0, 0, 792, 612}, {}, 0}});
  engine().setBandPermits(0);  // every render is held at its first band
  auto sheet = std::make_unique<TestSheet>(path, 1);
  TestOwner owner(sheet.get());
  const auto request = sized(pageRequest(*sheet, 96));

  Pixels first = wrap(sheet->controller->requestRender(owner, request), request);
  ASSERT_TRUE(first.data);
  EXPECT_EQ(first.count(kPaper), std::size_t(first.width) * first.height);
  ASSERT_TRUE(engine().waitForRenders(1));
  // The worker is held inside the smallest level; a request still answers at once.
  Pixels again = wrap(sheet->controller->requestRender(owner, request), request);
  ASSERT_TRUE(again.data);
  EXPECT_EQ(engine().renders()[0].status, -1);

  ASSERT_EQ(sheet->controller->groups().size(), 1u);
  const auto& levels = sheet->controller->groups().front()->levels;
  const struct {
    std::uint32_t width, height, priority;
  } expected[] = {{4096, 3165, 0}, {2048, 1582, 1}, {1024, 791, 1}, {512, 395, 1}, {256, 197, 1}};
  ASSERT_EQ(levels.size(), 5u);
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(levels[k]->params.width, expected[k].width) << "level " << k;
    EXPECT_EQ(levels[k]->params.height, expected[k].height) << "level " << k;
    EXPECT_EQ(levels[k]->priority, expected[k].priority) << "level " << k;
  }
  // The owner draw waits for the exact resolution, queued right behind the smallest level.
  ASSERT_EQ(sheet->controller->groups().front()->details.size(), 1u);
  EXPECT_EQ(owner.renderTask(), sheet->controller->groups().front()->details.front());
  EXPECT_EQ(owner.renderTask()->priority, std::uint32_t(kRenderDetail));
  EXPECT_EQ(sheet->controller->queuedTasks(), 5u);
  EXPECT_EQ(engine().renders()[0].width, 256);
  EXPECT_FALSE(engine().renders()[0].displayOrder);  // workers render red and blue exchanged
}

TEST_F(RenderController, AnswersImproveFromPaperToSmallestLevelToExactDetailThenLevelsCoarseToFine) {
  addPages({PageSpec{}});
  engine().setBandPermits(0);
  TestSheet sheet(path, 1);
  TestOwner owner(&sheet);
  const auto request = sized(pageRequest(sheet, 72));
  const std::size_t all = std::size_t(request.width) * request.height;

  Pixels paper = wrap(sheet.controller->requestRender(owner, request), request);
  EXPECT_EQ(paper.count(kPaper), all);

  // The smallest level passes: it shows, and its end refreshes the owner draw that waits for
  // the detail.
  engine().addBandPermits(kBands);
  const auto& levels = sheet.controller->groups().front()->levels;
  ASSERT_TRUE(pumpUntil([&] { return levels[4]->isDone() && !owner.invalidations.empty(); }));
  Pixels coarse = wrap(sheet.controller->requestRender(owner, request), request);
  EXPECT_GT(coarse.count(kInk), all / 4);
  EXPECT_FALSE(owner.renderTask()->isDone());

  engine().setBandPermits(-1);
  ASSERT_TRUE(askUntil(sheet, owner, request, [&](const Pixels&) { return ownerHasDoneDetail(owner); }));
  ASSERT_TRUE(engine().waitForEndedRenders(6));
  const auto renders = engine().renders();
  // The exact answer matches a direct render but for the direct render's one-pixel wider span
  // of the page (the rectangle is inclusive), which moves some checker edges by a pixel.
  Pixels exact = wrap(sheet.controller->requestRender(owner, request), request);
  EXPECT_GT(agreement(exact, direct(sheet, request)), 0.95);
  EXPECT_GT(exact.count(kInk), all / 3);

  // Smallest level first, the exact resolution next, the other levels coarse to fine.
  ASSERT_EQ(renders.size(), 6u);
  const int widths[] = {197, int(request.width), 395, 791, 1582, 3165};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(renders[i].width, widths[i]) << "render " << i;
  EXPECT_EQ(renders[1].height, int(request.height));
}

// Rows [y0, y1) of an answer: how many pixels show ink, and whether all others are paper.
std::size_t inkInRows(const Pixels& p, std::uint32_t y0, std::uint32_t y1) {
  std::size_t n = 0;
  for (std::uint32_t y = y0; y < y1; ++y)
    for (std::uint32_t x = 0; x < p.width; ++x) n += p.at(x, y) == kInk;
  return n;
}

TEST_F(RenderController, BeforeAnyLevelIsFinishedTheSmallestShowsAsFarAsItIsDrawn) {
  addPages({PageSpec{}});
  engine().setBandPermits(1);  // the smallest level draws its first band, then waits
  TestSheet sheet(path, 1);
  TestOwner owner(&sheet);
  const auto request = sized(pageRequest(sheet, 72));
  delete[] sheet.controller->requestRender(owner, request);
  const auto smallest = sheet.controller->groups().front()->levels.back();
  // Its first pixels refresh the owner draw that waits for the detail.
  ASSERT_TRUE(pumpUntil([&] {
    return smallest->firstShown().time_since_epoch().count() != 0 && !owner.invalidations.empty();
  }));
  EXPECT_FALSE(smallest->isDone());
  Pixels partial = wrap(sheet.controller->requestRender(owner, request), request);
  EXPECT_GT(inkInRows(partial, 0, partial.height / (2 * kBands)), 0u);
  EXPECT_EQ(inkInRows(partial, partial.height / 2, partial.height), 0u);
  EXPECT_EQ(partial.count(kPaper) + inkInRows(partial, 0, partial.height),
            std::size_t(partial.width) * partial.height);
  engine().setBandPermits(-1);
}

TEST_F(RenderController, AFullLevelRenderedInPlaceShowsItsFinishedRowsWithoutACopy) {
  addPages({PageSpec{}});
  engine().setBandPermits(4 * kBands + 2);  // the smaller levels pass, the full level draws two bands
  TestSheet sheet(path, 1);
  TestOwner preview(&sheet);
  preview.plotPreview = true;  // waits for the full level, shown as it renders
  const auto request = sized(pageRequest(sheet, 200));
  delete[] sheet.controller->requestRender(preview, request);
  const auto full = sheet.controller->groups().front()->levels.front();
  ASSERT_EQ(preview.renderTask(), full);
  ASSERT_TRUE(full->rendersInPlace());
  // Its two finished bands are shown, drawn, from its one buffer.
  const std::uint32_t bandRows = (full->params.height + kBands - 1) / kBands;
  std::uint32_t shownRows = 0;
  std::size_t drawn = 0;
  ASSERT_TRUE(pumpUntil([&] {
    full->withPixels([&](const std::uint32_t* pixels, std::uint32_t rows) {
      shownRows = rows;
      drawn = std::size_t(std::count_if(pixels, pixels + std::size_t(rows) * full->params.width,
                                        [](std::uint32_t v) { return v != kPaper; }));
    });
    return shownRows == 2 * bandRows;
  }));
  EXPECT_FALSE(full->isDone());
  EXPECT_EQ(full->heldBytes(), std::uint64_t(full->params.width) * full->params.height * 4);
  EXPECT_GT(drawn, std::size_t(shownRows) * full->params.width / 4);
  engine().setBandPermits(-1);
  ASSERT_TRUE(pumpUntil([&] { return full->isDone(); }));
  EXPECT_EQ(full->heldBytes(), std::uint64_t(full->params.width) * full->params.height * 4);
  Pixels whole = wrap(sheet.controller->requestRender(preview, request), request);
  EXPECT_GT(inkInRows(whole, whole.height / 2, whole.height), 0u);
}

TEST_F(RenderController, RefreshTimerInvalidatesRunningOwnersEvery300msAndOnceMoreWhenDone) {
  addPages({PageSpec{}});
  engine().setBandPermits(4 * kBands);  // the smaller levels pass, the full level is held
  TestSheet sheet(path, 1);
  TestOwner a(&sheet), b(&sheet), gone(&sheet);
  // Plot previews finer than 2,048 pixels wait for the full level.
  const auto request = sized(pageRequest(sheet, 200));
  for (TestOwner* o : {&a, &b, &gone}) {
    o->plotPreview = true;
    delete[] sheet.controller->requestRender(*o, request);
  }
  ASSERT_EQ(a.renderTask(), sheet.controller->groups().front()->levels[0]);
  gone.setRenderTask(nullptr);  // no longer waits: never invalidated
  ASSERT_TRUE(engine().waitForRenders(5));

  ASSERT_TRUE(
      pumpUntil([] { return PdfEntityUpdateHelper::refreshTimerArmed() && PAL::Timer::activeCount() > 0; }));
  const auto until = Clock::now() + std::chrono::milliseconds(1000);
  while (Clock::now() < until) PAL::getUiDispatcher().waitAndRun(std::chrono::milliseconds(20));
  const std::size_t ticks = a.invalidations.size();
  EXPECT_GE(ticks, 2u);
  EXPECT_LE(ticks, 4u);
  EXPECT_EQ(b.invalidations.size(), ticks);
  EXPECT_TRUE(gone.invalidations.empty());
  for (size_t i = 1; i < ticks; ++i)
    EXPECT_GE(a.invalidations[i] - a.invalidations[i - 1], std::chrono::milliseconds(250));

  // Let every render end without running the loop, then the loop: one refresh for the level.
  engine().setBandPermits(-1);
  ASSERT_TRUE(engine().waitForEndedRenders(5));
  // The full level leaves the running set and posts its refresh under one lock; a timer tick
  // run after that invalidates nothing.
  const auto limit = Clock::now() + std::chrono::seconds(10);
  while (PdfEntityUpdateHelper::runningFullTasks() != 0 && Clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(pumpUntil([] { return PdfEntityUpdateHelper::pendingPosts() == 0; }));
  EXPECT_EQ(a.invalidations.size(), ticks + 1);
  EXPECT_EQ(b.invalidations.size(), ticks + 1);
  const auto quiet = Clock::now() + std::chrono::milliseconds(700);
  while (Clock::now() < quiet) PAL::getUiDispatcher().waitAndRun(std::chrono::milliseconds(20));
  EXPECT_EQ(a.invalidations.size(), ticks + 1);
  EXPECT_FALSE(PdfEntityUpdateHelper::refreshTimerArmed());
  EXPECT_TRUE(gone.invalidations.empty());
}

TEST_F(RenderController, ShutdownLeavesNoTimerAndNoPostedWorkBehind) {
  addPages({PageSpec{}});
  engine().setBandPermits(0);
  engine().setBandPermits(5 * kBands);  // all but the full level, which is rendered last
  TestSheet sheet(path, 1);
  TestOwner owner(&sheet);
  delete[] sheet.controller->requestRender(owner, sized(pageRequest(sheet, 72)));
  ASSERT_TRUE(
      pumpUntil([] { return PdfEntityUpdateHelper::refreshTimerArmed() && PAL::Timer::activeCount() > 0; }));
  const std::size_t timers = PAL::Timer::activeCount();
  // A finished render posts its refresh; the module unloads before the loop runs it.
  engine().setBandPermits(-1);
  ASSERT_TRUE(engine().waitForEndedRenders(6));
  ASSERT_TRUE(pumpUntil([] { return PdfEntityUpdateHelper::runningFullTasks() == 0; }));
  PdfEntityUpdateHelper::shutdown();
  EXPECT_EQ(PAL::Timer::activeCount(), timers - 1);
  EXPECT_EQ(PdfEntityUpdateHelper::pendingPosts(), 0u);
  EXPECT_FALSE(PdfEntityUpdateHelper::refreshTimerArmed());
  // Renders that end after the unload post nothing.
  PAL::getUiDispatcher().runPending();
  sheet.paperColor = 0xFFFFFFF0;
  delete[] sheet.controller->requestRender(owner, sized(pageRequest(sheet, 72)));
  ASSERT_TRUE(engine().waitForEndedRenders(12));
  EXPECT_EQ(PdfEntityUpdateHelper::pendingPosts(), 0u);
  EXPECT_EQ(PAL::getUiDispatcher().pendingCount(), 0u);
}

TEST_F(RenderController, DeletingTheSheetWhileRenderingAbortsTheRenderAndJoinsPromptly) {
  addPages({PageSpec{}});
  engine().setBandPermits(0);
  auto sheet = std::make_unique<TestSheet>(path, 1);
  TestOwner owner(sheet.get());
  delete[] sheet->controller->requestRender(owner, sized(pageRequest(*sheet, 72)));
  ASSERT_TRUE(engine().waitForRenders(1));

  const auto start = Clock::now();
  sheet.reset();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(engine().renders()[0].status, VxPdf::kRenderAborted);
  EXPECT_EQ(engine().renders().size(), 1u);  // nothing else was started after the stop
  EXPECT_TRUE(pumpUntil([] { return runningRenderWorkers() == 0; }));
}

TEST_F(RenderController, ADetailNobodyWaitsForIsCancelledAndItsRenderEnds) {
  addPages({PageSpec{}});
  // The smallest level is held until the request has queued the detail behind it (a worker may
  // start on it at once), then it passes and the detail is held.
  engine().setBandPermits(0);
  TestSheet sheet(path, 1);
  TestOwner owner(&sheet);
  const auto request = sized(pageRequest(sheet, 72));
  delete[] sheet.controller->requestRender(owner, request);
  ASSERT_TRUE(owner.renderTask());
  ASSERT_EQ(owner.renderTask()->priority, std::uint32_t(kRenderDetail));
  engine().addBandPermits(kBands);
  // Leave the held detail: the next request's prune cancels it.
  auto detail = owner.renderTask();
  ASSERT_TRUE(engine().waitForRenders(2));
  ASSERT_EQ(engine().renders()[1].width, int(request.width));
  owner.setRenderTask(nullptr);
  sheet.paperColor = 0xFFFFFFF0;  // a new group: its levels are submitted, the prune runs
  delete[] sheet.controller->requestRender(owner, request);
  EXPECT_TRUE(detail->cancelled.load());
  ASSERT_TRUE(engine().waitForEndedRenders(2, 5000));
  EXPECT_EQ(engine().renders()[1].status, VxPdf::kRenderAborted);
  EXPECT_EQ(engine().renders()[1].width, int(request.width));
  EXPECT_FALSE(detail->isDone());
}

TEST_F(RenderController, WorkerThatCannotOpenItsDocumentFailsItsTasksAndTheRoadFallsBack) {
  addPages({PageSpec{}});
  TestSheet sheet(path, 1, false);
  sheet.controller = std::make_unique<PdfRenderController>(u"/scripted/missing.pdf", u"", 1);
  TestOwner owner(&sheet);
  auto request = pageRequest(sheet, 72);
  std::uint32_t* buffer = nullptr;
  request.buffer = &buffer;

  ASSERT_TRUE(processRasterRequest(sheet, request, nullptr, false, &owner));
  Pixels first = wrap(buffer, request);
  const auto task = owner.renderTask();
  ASSERT_TRUE(task);
  ASSERT_TRUE(pumpUntil([&] { return sheet.controller->renderFailed() && task->hasFailed(); }, 5000));
  EXPECT_FALSE(task->isPending());
  EXPECT_TRUE(pumpUntil([] { return runningRenderWorkers() == 0; }, 5000));
  EXPECT_EQ(sheet.controller->liveWorkers(), 0u);

  // The raster road renders by itself now.
  buffer = nullptr;
  ASSERT_TRUE(processRasterRequest(sheet, request, nullptr, false, &owner));
  Pixels fallback = wrap(buffer, request);
  EXPECT_GT(fallback.count(kInk), std::size_t(request.width) * request.height / 3);
}

TEST_F(RenderController, AllControllersTogetherNeverRunMoreWorkersThanTheLimit) {
  addPages({PageSpec{}});
  setRenderWorkerLimit(2);
  PdfRenderController::setWorkerLinger(std::chrono::milliseconds(20));
  engine().setBandPermits(0);
  std::vector<std::unique_ptr<TestSheet>> sheets;
  std::vector<std::unique_ptr<TestOwner>> owners;
  for (int i = 0; i < 4; ++i) {
    sheets.push_back(std::make_unique<TestSheet>(path, 1));
    owners.push_back(std::make_unique<TestOwner>(sheets.back().get()));
    delete[] sheets.back()->controller->requestRender(*owners.back(), sized(pageRequest(*sheets.back(), 72)));
  }
  ASSERT_TRUE(engine().waitForRenders(2));
  EXPECT_EQ(runningRenderWorkers(), 2u);

  engine().setBandPermits(-1);
  unsigned most = 0;
  auto allLevelsDone = [&] {
    most = std::max(most, runningRenderWorkers());
    return std::all_of(sheets.begin(), sheets.end(), [](const auto& s) {
      const auto& levels = s->controller->groups().front()->levels;
      // Levels beyond what the other sheets leave of the cache limit are not rendered.
      return std::all_of(levels.begin(), levels.end(),
                         [](const auto& t) { return t->isDone() || t->isReleased(); });
    });
  };
  ASSERT_TRUE(pumpUntil(allLevelsDone, 30000));
  EXPECT_LE(most, 2u);
  EXPECT_TRUE(pumpUntil([] { return runningRenderWorkers() == 0; }, 5000));
}

TEST_F(RenderController, ASheetThatWaitsForAWorkerCanBeDeletedAndIsNeverServed) {
  addPages({PageSpec{}});
  setRenderWorkerLimit(1);
  engine().setBandPermits(0);
  TestSheet first(path, 1);
  TestOwner firstOwner(&first);
  delete[] first.controller->requestRender(firstOwner, sized(pageRequest(first, 72)));
  ASSERT_TRUE(engine().waitForRenders(1));  // the only worker is held by the first sheet

  auto second = std::make_unique<TestSheet>(path, 1);
  {
    TestOwner owner(second.get());
    delete[] second->controller->requestRender(owner, sized(pageRequest(*second, 72)));
  }
  EXPECT_EQ(second->controller->liveWorkers(), 1u);  // asked for, none free
  const auto start = Clock::now();
  second.reset();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));

  // The worker finishes the first sheet's six tasks and nothing of the deleted one.
  engine().setBandPermits(-1);
  const auto& levels = first.controller->groups().front()->levels;
  ASSERT_TRUE(pumpUntil([&] { return levels[0]->isDone() && first.controller->liveWorkers() == 0; }));
  EXPECT_EQ(engine().renders().size(), 6u);
  EXPECT_LE(runningRenderWorkers(), 1u);
}

TEST_F(RenderController, AWorkerKeepsItsDocumentForTheNextSheetOfTheFileUntilTheFileChanges) {
  // The scripted engine never reads the file; a worker looks at it to tell that it changed.
  const std::filesystem::path file = std::filesystem::temp_directory_path() / ("vx-" + testName() + ".pdf");
  const auto write = [&](const char* text) { std::ofstream(file, std::ios::binary) << text; };
  write("first");
  const std::string name = file.string();
  path = std::u16string(name.begin(), name.end());
  addPages({PageSpec{}, PageSpec{}});
  // Long enough for the worker to wait idle from one sheet to the next under any load.
  PdfRenderController::setWorkerLinger(std::chrono::seconds(2));
  const auto renderSheet = [&](std::uint32_t page) {
    TestSheet sheet(path, page);
    TestOwner owner(&sheet);
    EXPECT_TRUE(askUntil(sheet, owner, sized(pageRequest(sheet, 72)),
                         [&](const Pixels&) { return ownerHasDoneDetail(owner); }));
  };
  const int before = engine().opens();
  renderSheet(1);
  EXPECT_EQ(engine().opens(), before + 2);  // the sheet's own document and its worker's
  renderSheet(2);
  EXPECT_EQ(engine().opens(), before + 3);  // the sheet's only: the worker kept its document
  write("second, longer");
  renderSheet(2);
  EXPECT_EQ(engine().opens(), before + 5);  // the file changed, so the worker opened it again
  std::filesystem::remove(file);
}

TEST(RenderWorkerCap, WorkersAndTheEnginesBandHelpersTogetherStayWithinTheCores) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned threads : {1u, 2u, 4u}) {
    SCOPED_TRACE(threads);
    VxPdf::setRenderThreads(threads);
    EXPECT_GE(renderWorkerLimit(), 1u);
    EXPECT_LE(renderWorkerLimit() + threads - 1, std::max(cores, threads));
  }
  VxPdf::setRenderThreads(0);
  // By default a render's helpers take at most half the machine.
  EXPECT_LE(VxPdf::renderThreads(), std::max(1u, cores / 2));
  EXPECT_LE(renderWorkerLimit() + VxPdf::renderThreads() - 1, cores);
}

TEST_F(RenderController, GroupsFollowPaperAndLayersAndADetailServesOnlyItsGroup) {
  addPages({PageSpec{{0, 0, 612, 792}, {u"A", u"B"}, 0}});
  TestSheet sheet(path, 1);
  TestOwner one(&sheet), two(&sheet);
  const auto request = sized(pageRequest(sheet, 72));
  delete[] sheet.controller->requestRender(one, request);
  delete[] sheet.controller->requestRender(two, request);
  ASSERT_EQ(sheet.controller->groups().size(), 1u);
  EXPECT_EQ(one.renderTask(), two.renderTask());

  ASSERT_TRUE(askUntil(sheet, one, request, [&](const Pixels&) { return ownerHasDoneDetail(one); }));
  const auto firstGroup = sheet.controller->groups().front();
  const auto firstDetail = one.renderTask();

  // Layer B off: a second group, driven to its levels by the other owner.
  sheet.visibility->setVisible(*sheet.layers[1], false);
  ASSERT_TRUE(askUntil(sheet, two, request, [&](const Pixels&) { return ownerHasDoneDetail(two); }));
  ASSERT_EQ(sheet.controller->groups().size(), 2u);
  const auto secondGroup = sheet.controller->groups().back();
  EXPECT_EQ(secondGroup->levels[0]->params.layerNames, std::set<std::u16string>{u"A"});

  // The first owner still holds the first group's detail, which covers the request exactly;
  // it must not be reused for the other layers.
  ASSERT_EQ(one.renderTask(), firstDetail);
  delete[] sheet.controller->requestRender(one, request);
  EXPECT_NE(one.renderTask(), firstDetail);
  EXPECT_NE(std::find(secondGroup->details.begin(), secondGroup->details.end(), one.renderTask()),
            secondGroup->details.end());
  (void)firstGroup;
}

TEST_F(RenderController, WhileABetterLevelPendsTheFinestFinishedLevelIsShown) {
  addPages({PageSpec{}});
  engine().setBandPermits(5 * kBands);  // all but the full level, which is held
  TestSheet sheet(path, 1);
  TestOwner owner(&sheet);
  delete[] sheet.controller->requestRender(owner, sized(pageRequest(sheet, 72)));
  const auto& levels = sheet.controller->groups().front()->levels;
  ASSERT_TRUE(pumpUntil([&] { return levels[1]->isDone(); }));

  // Zoomed in past 2,048 pixels: the full level is the one at least as fine, and pending, as is
  // the new detail; the 2,048-pixel level is shown meanwhile, never the paper alone.
  const auto request = sized(pageRequest(sheet, 200));
  Pixels shown = wrap(sheet.controller->requestRender(owner, request), request);
  EXPECT_FALSE(levels[0]->isDone());
  ASSERT_TRUE(owner.renderTask());
  EXPECT_FALSE(owner.renderTask()->isDone());
  EXPECT_GT(agreement(shown, direct(sheet, request)), 0.95);
}

TEST_F(RenderController, CacheLimitBoundsTheLevelsAndTheDetailTogether) {
  // A 720-point square page at 200 dpi: a 2,001 x 2,001-pixel image. Its levels take 94.9 MB
  // (a buffer of at most 4 MB counts twice, as it is copied while it renders): the default
  // 128 MB leaves room for the whole image (16 MB); 100 MB for the visible part only, or for
  // the whole page at a smaller scale; 16 MB keeps the three smallest levels and the visible
  // part; 1 MB keeps only the smallest level and leaves 512 KB, in which a copied buffer of
  // the visible part fits only at a smaller scale.
  const struct {
    short limitMb;
    int visibleWidth, visibleHeight;  // 0: the whole image is visible
    bool wholeImage;                  // the detail's region: the image, else the visible part
    std::uint32_t width, height;      // of the detail
    std::size_t finestLevel;          // levels finer than this one are not rendered
    double agreement;                 // with a direct render
  } cases[] = {
      {128, 500, 400, true, 2001, 2001, 0, 0.95}, {100, 500, 400, false, 501, 401, 0, 0.95},
      {100, 0, 0, false, 1578, 1578, 0, 0.9},     {16, 500, 400, false, 501, 401, 2, 0.95},
      {1, 500, 400, false, 286, 229, 4, 0.9},     {1, 1000, 600, false, 330, 198, 4, 0.8},
  };
  addPages({PageSpec{{0, 0, 720, 720}, {}, 0}});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.limitMb) + " MB, visible width " + std::to_string(c.visibleWidth));
    resbuf limit = vxrbShort(c.limitMb);
    ASSERT_EQ(vxedSetVar(u"PDFRENDERCACHELIMIT", &limit), VXED_NORMAL);
    const std::uint64_t limitBytes = std::uint64_t(c.limitMb) << 20;
    PdfRenderTask::heldBytesPeak(true);
    const std::uint64_t before = PdfRenderTask::heldBytesPeak();
    TestSheet sheet(path, 1);
    TestOwner owner(&sheet);
    auto r = pageRequest(sheet, 200);
    ASSERT_EQ(r.imageRect.x2 - r.imageRect.x1, 2000);
    if (c.visibleWidth)
      r.visibleRect = {r.imageRect.x1 + 300, r.imageRect.y1 + 200, r.imageRect.x1 + 300 + c.visibleWidth,
                       r.imageRect.y1 + 200 + c.visibleHeight};
    const auto request = sized(r);
    ASSERT_TRUE(askUntil(sheet, owner, request, [&](const Pixels&) { return ownerHasDoneDetail(owner); }));
    const auto& detail = owner.renderTask()->params;
    EXPECT_EQ(detail.width, c.width);
    EXPECT_EQ(detail.height, c.height);
    // The detail is its region at a scale: the region's exact matrix, scaled.
    const auto region = sheet.controller->computeDetailTaskRegion(
        sheet, request, c.wholeImage ? request.imageRect : request.visibleRect, PdfRenderTaskParams{});
    const VxPdf::PDFMatrix Y = detail.matrix * region.matrix.Inverse();
    EXPECT_NEAR(Y.a, double(c.width) / region.width, 0.002);
    EXPECT_NEAR(Y.d, double(c.height) / region.height, 0.002);
    EXPECT_LT(std::fabs(Y.e) + std::fabs(Y.f), 1.0);
    // Asked again, the request finds the same detail.
    const auto task = owner.renderTask();
    Pixels exact = wrap(sheet.controller->requestRender(owner, request), request);
    EXPECT_EQ(owner.renderTask(), task);
    EXPECT_GT(agreement(exact, direct(sheet, request)), c.agreement);

    // The levels kept are rendered, the others never; the buffers never held more than the
    // limit, but for the smallest level, which is always kept.
    const auto& levels = sheet.controller->groups().front()->levels;
    ASSERT_TRUE(pumpUntil([&] {
      return std::all_of(levels.begin() + c.finestLevel, levels.end(),
                         [](const auto& t) { return t->isDone(); });
    }));
    for (std::size_t k = 0; k < c.finestLevel; ++k) {
      EXPECT_TRUE(levels[k]->isReleased()) << "level " << k;
      EXPECT_FALSE(levels[k]->isDone()) << "level " << k;
    }
    EXPECT_LE(PdfRenderTask::heldBytesPeak() - before, limitBytes);
  }

  // No room at all: the smallest level alone, and the owner draw waits for it.
  resbuf none = vxrbShort(0);
  ASSERT_EQ(vxedSetVar(u"PDFRENDERCACHELIMIT", &none), VXED_NORMAL);
  TestSheet sheet(path, 1);
  TestOwner owner(&sheet);
  const auto request = sized(pageRequest(sheet, 72));
  const std::size_t all = std::size_t(request.width) * request.height;
  ASSERT_TRUE(askUntil(sheet, owner, request, [&](const Pixels& p) { return p.count(kInk) > all / 4; }));
  const auto& group = *sheet.controller->groups().front();
  EXPECT_TRUE(group.details.empty());
  EXPECT_TRUE(group.levels[4]->isDone());
  EXPECT_TRUE(group.levels[3]->isReleased());
  EXPECT_EQ(owner.shownTask(), group.levels[4]);
}

TEST_F(RenderController, AllSheetsTogetherKeepTheirFinishedBuffersWithinTheLimit) {
  // 20 MB keeps the three smallest levels of a letter page (4.25 MB once finished): four sheets
  // fit, a fifth takes them past the limit, and the least recently shown level that nobody
  // shows now is released, never a smallest level.
  addPages({PageSpec{}});
  resbuf limit = vxrbShort(20);
  ASSERT_EQ(vxedSetVar(u"PDFRENDERCACHELIMIT", &limit), VXED_NORMAL);
  const std::uint64_t limitBytes = 20u << 20;
  std::vector<std::unique_ptr<TestSheet>> sheets;
  std::vector<std::unique_ptr<TestOwner>> previews;  // a plot preview shows a level, no detail
  for (int i = 0; i < 5; ++i) {
    sheets.push_back(std::make_unique<TestSheet>(path, 1));
    previews.push_back(std::make_unique<TestOwner>(sheets.back().get()));
    previews.back()->plotPreview = true;
  }
  auto level = [&](int i, int k) { return sheets[i]->controller->groups().front()->levels[k]; };
  // At 80 dpi a preview shows the 1,024-pixel level (k = 2), at 40 dpi the 512-pixel one.
  auto shows = [&](int i, double zoom, int k) {
    const auto request = sized(pageRequest(*sheets[i], zoom));
    return askUntil(*sheets[i], *previews[i], request, [&](const Pixels&) {
      return previews[i]->shownTask() == level(i, k) && level(i, k)->isShowable();
    });
  };
  for (int i = 3; i >= 0; --i) ASSERT_TRUE(shows(i, 80, 2)) << "sheet " << i;
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(shows(i, 40, 3)) << "sheet " << i;
  EXPECT_FALSE(level(0, 1)->isDone());  // beyond each sheet's own limit
  EXPECT_LE(PdfRenderTask::finishedBytes(), limitBytes);

  // The fifth sheet's 1,024-pixel level was never shown: it goes first.
  ASSERT_TRUE(shows(4, 40, 3));
  const auto neverShown = level(4, 2);
  ASSERT_TRUE(pumpUntil([&] { return neverShown->isReleased(); }));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(level(i, 2)->isShowable()) << "sheet " << i;
  EXPECT_LE(PdfRenderTask::finishedBytes(), limitBytes);

  // Asked for, it is rendered again; meanwhile the finest finished level is shown. Then the
  // level shown least recently goes: the first sheet's that was asked at 80 dpi.
  engine().setBandPermits(0);
  const auto request = sized(pageRequest(*sheets[4], 80));
  Pixels meanwhile = wrap(sheets[4]->controller->requestRender(*previews[4], request), request);
  EXPECT_EQ(previews[4]->shownTask(), level(4, 3));
  EXPECT_GT(meanwhile.count(kInk), std::size_t(request.width) * request.height / 4);
  ASSERT_NE(level(4, 2), neverShown);
  EXPECT_EQ(previews[4]->renderTask(), level(4, 2));
  const auto leastRecent = level(3, 2);
  engine().setBandPermits(-1);
  ASSERT_TRUE(shows(4, 80, 2));
  ASSERT_TRUE(pumpUntil([&] { return leastRecent->isReleased(); }));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(level(i, 2)->isShowable()) << "sheet " << i;
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(level(i, 4)->isShowable()) << "sheet " << i;
  EXPECT_LE(PdfRenderTask::finishedBytes(), limitBytes);
}

TEST_F(RenderController, ANewSheetRendersTheLevelsTheOtherSheetsLeaveRoomForAndTheOthersWhenAsked) {
  addPages({PageSpec{}});
  engine().setBandPermits(0);  // the first sheet's tasks stay queued or rendering
  TestSheet first(path, 1), second(path, 1);
  TestOwner a(&first), b(&second);
  const auto request = sized(pageRequest(first, 72));
  delete[] first.controller->requestRender(a, request);
  // The first sheet's levels and detail (77 MB planned) leave 57 of the 134 MB (128 MiB): too
  // little for the second sheet's five levels (73 MB), whose 4,096-pixel level is not rendered.
  delete[] second.controller->requestRender(b, request);
  const auto& levels = second.controller->groups().front()->levels;
  EXPECT_TRUE(levels[0]->isReleased());
  for (int k = 1; k < 5; ++k) EXPECT_TRUE(levels[k]->isPending()) << "level " << k;
  EXPECT_TRUE(first.controller->groups().front()->levels[0]->isPending());

  // Zoomed in past 2,048 pixels, the second sheet asks for it: it is rendered then.
  engine().setBandPermits(-1);
  TestOwner preview(&second);
  preview.plotPreview = true;
  const auto near = sized(pageRequest(second, 200));
  ASSERT_TRUE(askUntil(second, preview, near, [&](const Pixels&) {
    return preview.shownTask() == levels[0] && levels[0]->isShowable();
  }));
}

TEST_F(RenderController, ZoomingOutWhileACoarserLevelIsRenderedAgainShowsTheFinerOneResampled) {
  addPages({PageSpec{}});
  TestSheet sheet(path, 1);
  TestOwner preview(&sheet);  // shows the level that serves it, no detail
  preview.plotPreview = true;
  const auto near = sized(pageRequest(sheet, 80)), far = sized(pageRequest(sheet, 40));
  auto level = [&](int k) { return sheet.controller->groups().front()->levels[k]; };
  ASSERT_TRUE(askUntil(sheet, preview, near,
                       [&](const Pixels&) { return preview.shownTask() == level(2) && level(0)->isDone(); }));
  // The 512-pixel level gave up its buffer (as the bound of all sheets' buffers does). Zooming
  // out asks for it: it is rendered again, and meanwhile the finest finished level (the
  // 4,096-pixel one) is shown resampled, not the paper.
  const auto released = level(3);
  released->release();
  engine().setBandPermits(0);
  Pixels meanwhile = wrap(sheet.controller->requestRender(preview, far), far);
  ASSERT_NE(level(3), released);
  EXPECT_EQ(preview.renderTask(), level(3));
  EXPECT_EQ(preview.shownTask(), level(0));
  EXPECT_GT(agreement(meanwhile, direct(sheet, far)), 0.9);
  engine().setBandPermits(-1);
  ASSERT_TRUE(askUntil(sheet, preview, far, [&](const Pixels&) { return preview.shownTask() == level(3); }));
}

TEST(RenderTaskGeometry, CoversRequestWithinTwoPixelsAtTheSameScale) {
  PdfRenderTaskParams task;
  task.width = 100, task.height = 80;
  const struct {
    const char* what;
    VxPdf::PDFMatrix shift;  // request = shift * task
    std::uint32_t width, height;
    bool covers;
  } cases[] = {
      {"same region", {}, 100, 80, true},
      {"two pixels off", VxPdf::PDFMatrix::translate(2, 2), 100, 80, true},
      {"three pixels off", VxPdf::PDFMatrix::translate(3, 0), 100, 80, false},
      {"larger request", {}, 103, 80, false},
      {"other scale", VxPdf::PDFMatrix::scale(1.01, 1.01), 100, 80, false},
      {"mirrored", VxPdf::PDFMatrix(-1, 0, 0, 1, 99, 0), 100, 80, false},
  };
  for (const auto& c : cases) {
    PdfRenderTaskParams request;
    request.matrix = c.shift * task.matrix;
    request.width = c.width, request.height = c.height;
    EXPECT_EQ(taskCoversRequest(task, request), c.covers) << c.what;
  }
}

TEST(RenderTaskGeometry, ResampleExchangesRedAndBlueAndLeavesUncoveredPixels) {
  const std::uint32_t src[4] = {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC};  // 2 x 2
  std::vector<std::uint32_t> dst(16, 0xFFFFFFFF);                                 // 4 x 4
  // Task pixels shown at twice their size, one pixel right.
  resampleTaskBuffer(src, 2, 2, dst.data(), 4, 4, VxPdf::PDFMatrix(2, 0, 0, 2, 1, 0));
  EXPECT_EQ(dst[0], 0xFFFFFFFFu);  // left of the task
  EXPECT_EQ(dst[1], 0xFF332211u);
  EXPECT_EQ(dst[3], 0xFF665544u);
  EXPECT_EQ(dst[3 * 4 + 3], 0xFFCCBBAAu);
  EXPECT_EQ(dst[3 * 4 + 2], 0xFF998877u);
}

}  // namespace
