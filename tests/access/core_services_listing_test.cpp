// Tests of the page count, page list and the core services' page listing over the fake
// engine: settings, labels, sizes and rotations, skipped pages, cancelling, the progress
// meter, background delivery on the user-interface thread, failures and the end at unload.
#include <atomic>
#include <list>
#include <thread>

#include "core_services.h"
#include "pal/pal_thread.h"
#include "pdf_access_fixture.h"
#include "pdf_underlay_file.h"
#include "printer/ky_printer_toolkit.h"
#include "vexo_pdf_sheet.h"

namespace PAL = Brenmoor::Quarnix::PAL;
using Services = VxTvqMarkupCoreServices;
using VxTvqCore::VxTvqMarkupCoreServicesImp;

namespace {

// What a handler saw, kept beyond its deletion.
struct HandlerLog {
  // Page numbers in the order onPage received them, so a test can compare both the set of pages
  // and their sequence.
  std::vector<std::uint32_t> pages;
  std::vector<Services::PdfPageInfo> infos;
  int questions = 0;
  int failures = 0;
  bool deleted = false;
  // Stays false when the handler was never deleted, so expecting it to be true also proves that
  // the deletion took place.
  bool deletedOnUiThread = false;
  bool pageOffUiThread = false;
  int cancelFromQuestion = 0;  // 0: never cancelled
};

// The service owns and deletes the handler, so the handler writes what it sees into a log that the
// test shares. The log outlives the handler, and the test can read it after the deletion.
class RecordingHandler : public Services::IGetPdfPagesHandler {
public:
  explicit RecordingHandler(std::shared_ptr<HandlerLog> log) : m_log(std::move(log)) {}
  ~RecordingHandler() override {
    m_log->deleted = true;
    m_log->deletedOnUiThread = PAL::Thread::isMainThread();
  }
  void onPage(const Services::PdfPageInfo& page) override {
    // The flag is only ever raised. A single page delivered off the main thread therefore stays
    // visible, however many follow on the right one.
    if (!PAL::Thread::isMainThread()) m_log->pageOffUiThread = true;
    m_log->pages.push_back(page.pageNumber);
    m_log->infos.push_back(page);
  }
  bool isCancelled() override {
    const int n = ++m_questions;
    m_log->questions = n;
    // Once the chosen question is reached, each later one is answered with true as well. With
    // cancelFromQuestion at 3, questions 1 and 2 get false, and 3, 4 and so on get true.
    return m_log->cancelFromQuestion > 0 && n >= m_log->cancelFromQuestion;
  }
  void onListingFailed() override { ++m_log->failures; }

private:
  std::shared_ptr<HandlerLog> m_log;
  std::atomic<int> m_questions{0};
};

// Runs the user-interface loop until the handler is gone (bounded).
void drainUntilDeleted(const HandlerLog& log) {
  // At most 2000 waits of 5 ms, about ten seconds of waiting. Running out of turns is not reported
  // here, so callers must check the log for the deletion themselves.
  for (int i = 0; i < 2000 && !log.deleted; ++i)
    PAL::getUiDispatcher().waitAndRun(std::chrono::milliseconds(5));
}

std::vector<std::uint32_t> numbers(const std::list<Services::PdfPageInfo>& pages) {
  std::vector<std::uint32_t> out;
  for (const auto& p : pages) out.push_back(p.pageNumber);
  return out;
}

// Adds the core services to the PDF access fixture. The services object comes from instance() and
// is not created by the test, so state left behind in it could reach the next test.
class CoreServicesListing : public PdfAccessTest {
protected:
  VxTvqMarkupCoreServicesImp& services = VxTvqMarkupCoreServicesImp::instance();
  void TearDown() override {
    // The session has to end while the fake engine is still installed. The base TearDown takes
    // that engine away, and the engine object itself dies with the fixture.
    endPdfEngineSession();
    PdfAccessTest::TearDown();
  }
};

// In the settings, the first value is the first page and the third is the last page, both counted
// from 1, and zeros in both mean the whole document. A range such as 2 to 5 in a three-page file
// is refused as a whole and not cut down to 2 and 3.
TEST_F(CoreServicesListing, SettingsDecideWhichPagesAreListed) {
  engine.addDocument(u"/d/five.pdf", document(5));
  engine.addDocument(u"/d/three.pdf", document(3));
  const struct {
    const char* name;
    const char16_t* path;
    Services::GetPdfPagesSettings settings;
    std::vector<std::uint32_t> pages;
  } rows[] = {
      {"all_pages", u"/d/five.pdf", {0, 0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5}},
      {"range_with_image_height", u"/d/five.pdf", {2, 100, 3, 0, 0, 0, 0}, {2, 3}},
      {"one_page", u"/d/five.pdf", {5, 0, 5, 0, 0, 0, 0}, {5}},
      {"first_above_last_refused", u"/d/five.pdf", {3, 0, 2, 0, 0, 0, 0}, {}},
      {"last_without_first_refused", u"/d/five.pdf", {0, 0, 5, 0, 0, 0, 0}, {}},
      {"last_beyond_count", u"/d/three.pdf", {2, 0, 5, 0, 0, 0, 0}, {}},
      {"not_a_pdf_path", u"/d/five.txt", {0, 0, 0, 0, 0, 0, 0}, {}},
      {"missing_file", u"/d/none.pdf", {0, 0, 0, 0, 0, 0, 0}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The list starts with two default entries. If a successful listing appended to it, "one_page"
    // would yield three numbers where only {5} is expected.
    std::list<Services::PdfPageInfo> pages(2);  // emptied by a listing that runs
    const std::uint32_t n = services.getPdfPages(pages, row.path, row.settings);
    EXPECT_EQ(n, row.pages.size());
    // For refused rows only the returned count of 0 is checked. What such a call does to the two
    // entries already in the list is left open.
    if (!row.pages.empty()) {
      EXPECT_EQ(numbers(pages), row.pages);
    }
  }
}

// Each of the four pages varies something else: a label, a quarter turn, a user unit or a measure.
// The crop box is 200 wide and 100 high throughout, so any difference in the sizes comes from the
// rotation.
TEST_F(CoreServicesListing, PageInfoCarriesLabelSizeRotationScaleAndUserUnit) {
  Fake::FakeDocumentRecord rec = document(4);
  // Labels are keyed by page number from 1, while rec.pages is indexed from 0. Pages 2 and 4 get
  // no label here and are expected to show their own number.
  rec.labels = {{1, u"i"}, {3, u"A-3"}};
  // Rotation codes 0, 1 and 3 are expected as 0, 90 and 270 degrees. Code 7 is no quarter turn and
  // comes out as plain 7, with the sizes left unswapped.
  const int codes[] = {0, 1, 3, 7};
  for (int i = 0; i < 4; ++i) {
    rec.pages[i].rotation = codes[i];
    rec.pages[i].cropBox = {0, 0, 200, 100};
  }
  rec.pages[2].userUnit = 2.0;
  // A measure replaces the point scale: page 4 is expected at 0.5, not 1/72. Page 3 has only a
  // user unit of 2, which multiplies the scale to 2/72.
  rec.pages[3].measures = {{{}, u"m", 0.5, true}};
  engine.addDocument(u"/d/info.pdf", rec);
  std::list<Services::PdfPageInfo> pages;
  // This must be an ASSERT, because the loop below indexes the four rows of want by the number of
  // pages returned.
  ASSERT_EQ(services.getPdfPages(pages, u"/d/info.pdf", {}), 4u);
  const struct {
    const char16_t* label;
    double rotation, size1, size2, unitScale, userUnit;
  } want[] = {
      {u"i", 0, 100, 200, 1.0 / 72, 1},
      {u"2", 90, 200, 100, 1.0 / 72, 1},
      {u"A-3", 270, 200, 100, 2.0 / 72, 2},
      {u"4", 7, 100, 200, 0.5, 1},
  };
  int i = 0;
  for (const Services::PdfPageInfo& p : pages) {
    SCOPED_TRACE(i);
    EXPECT_EQ(p.label.str(), want[i].label);
    EXPECT_EQ(p.rotation, want[i].rotation);
    EXPECT_EQ(p.size1, want[i].size1);
    EXPECT_EQ(p.size2, want[i].size2);
    EXPECT_DOUBLE_EQ(p.unitScale, want[i].unitScale);
    EXPECT_EQ(p.userUnit, want[i].userUnit);
    EXPECT_EQ(p.reserved, 0u);
    EXPECT_EQ(p.image1, nullptr);  // page images are not rendered yet
    ++i;
  }
}

TEST_F(CoreServicesListing, PagesTheDocumentDoesNotReturnAreSkippedEverywhere) {
  Fake::FakeDocumentRecord rec = document(5);
  // Page 3 still counts towards the document's five pages but cannot be fetched. The listings
  // therefore return four pages under their real numbers, without renumbering 4 and 5, while the
  // page count remains 5.
  rec.missingPages = {3};
  engine.addDocument(u"/d/gap.pdf", rec);
  std::list<Services::PdfPageInfo> pages;
  EXPECT_EQ(services.getPdfPages(pages, u"/d/gap.pdf", {}), 4u);
  EXPECT_EQ(numbers(pages), (std::vector<std::uint32_t>{1, 2, 4, 5}));
  std::vector<std::uint32_t> list;
  EXPECT_TRUE(getPdfPageList(u"/d/gap.pdf", list));
  EXPECT_EQ(list, (std::vector<std::uint32_t>{1, 2, 4, 5}));
  std::uint32_t count = 0;
  EXPECT_EQ(getVerifiedPdfPageCount(u"/d/gap.pdf", count), Vexo::eOk);
  EXPECT_EQ(count, 5u);
  // Counting and listing must not leave a current PDF file behind.
  EXPECT_EQ(currentPdfFile(), nullptr);
}

TEST_F(CoreServicesListing, PageCountAndListFailuresCloseEverything) {
  engine.addDocument(u"/d/locked.pdf", document(2, u"pw"));
  // A scripted nullopt is a user who cancels. Each call that opens the file uses up one answer, so
  // the script is filled again before the next one.
  docDialog.answers = {std::nullopt};
  std::uint32_t count = 99;
  EXPECT_EQ(getVerifiedPdfPageCount(u"/d/locked.pdf", count), Vexo::eWrongPassword);
  // The count keeps its old value on failure, so callers have to look at the status and not at the
  // number.
  EXPECT_EQ(count, 99u);
  docDialog.answers = {std::nullopt};
  std::vector<std::uint32_t> list;
  EXPECT_FALSE(getPdfPageList(u"/d/locked.pdf", list));
  docDialog.answers = {std::nullopt};
  EXPECT_EQ(pdfCountPages(VxString(u"/d/locked.pdf")), 0);
  EXPECT_EQ(pdfCountPages(VxString(u"/d/locked.txt")), 0);
  EXPECT_EQ(pdfCountPages(VxString(u"/d/none.pdf")), 0);
  EXPECT_EQ(currentPdfFile(), nullptr);
  // The earlier cancelled attempts must not stick: the same file opens and counts normally once
  // the right password is given.
  docDialog.answers = {u"pw"};
  EXPECT_EQ(pdfCountPages(VxString(u"/d/locked.pdf")), 2);
}

TEST_F(CoreServicesListing, UnderlayFileSheetsByIndexAndName) {
  Fake::FakeDocumentRecord rec = document(3);
  rec.missingPages = {3};
  engine.addDocument(u"/d/s.pdf", rec);
  VexoPdfFile file(nullptr, VxString(u"/d/s.pdf"));
  // The count includes page 3, which the document cannot return. A sheet index below sheetCount()
  // therefore does not guarantee a sheet.
  EXPECT_EQ(file.sheetCount(), 3);
  // Names are page numbers counted from 1. Text without a number and 0 are invalid input, while
  // numbers past the count are out of range. "3" lies within the count but its page is missing,
  // which has a status of its own. "99999999999" does not fit 32 bits and must not wrap round to a
  // valid page.
  const struct {
    const char16_t* name;
    Vexo::ErrorStatus status;
    const char16_t* sheet;
  } rows[] = {
      {u"2", Vexo::eOk, u"2"},
      {u"1", Vexo::eOk, u"1"},
      {u"abc", Vexo::eInvalidInput, nullptr},
      {u"0", Vexo::eInvalidInput, nullptr},
      {u"4", Vexo::eIndexOutOfRange, nullptr},
      {u"3", Vexo::ePageMissing, nullptr},
      {u"99999999999", Vexo::eIndexOutOfRange, nullptr},
      {u" 2", Vexo::eOk, u"2"},
      {u"-1", Vexo::eIndexOutOfRange, nullptr},
      {u"", Vexo::eInvalidInput, nullptr},
      {nullptr, Vexo::eInvalidInput, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name ? VxString(row.name).toUtf8() : "null");
    // A new pointer for each row, so that a sheet found for one name cannot hide a failure to find
    // the next.
    std::unique_ptr<VxDbUnderlayItem> item;
    EXPECT_EQ(file.sheetByName(row.name, item), row.status);
    if (row.sheet) {
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->sheetName().str(), row.sheet);
    } else {
      EXPECT_EQ(item, nullptr);
    }
  }
  std::unique_ptr<VxDbUnderlayItem> item;
  // sheetAt counts from 0, unlike the names, so with three sheets index 3 is the first one past
  // the end.
  EXPECT_EQ(file.sheetAt(-1, item), Vexo::eIndexOutOfRange);
  EXPECT_EQ(file.sheetAt(3, item), Vexo::eIndexOutOfRange);
}

TEST_F(CoreServicesListing, UnderlayFileSharesARealPrinterToolkitWithItsSheets) {
  engine.addDocument(u"/d/s.pdf", document(2));
  createCurrentPdfFile(VxString(u"/d/s.pdf"));
  ASSERT_NE(currentPdfFile(), nullptr);
  // A weak pointer watches the toolkit without holding a share. A shared pointer here would keep
  // it alive and defeat the last check.
  std::weak_ptr<RNZ::CKyPrinterToolkit> toolkit = currentPdfFile()->toolkit();
  ASSERT_FALSE(toolkit.expired());
  std::unique_ptr<VxDbUnderlayItem> sheet;
  ASSERT_EQ(currentPdfFile()->sheetAt(1, sheet), Vexo::eOk);
  deleteCurrentPdfFile();
  EXPECT_FALSE(toolkit.expired());  // the sheet keeps its share after its file is gone
  sheet.reset();
  EXPECT_TRUE(toolkit.expired());
}

TEST_F(CoreServicesListing, ProgressMeterOnlyForMoreThanTwoPages) {
  engine.addDocument(u"/d/two.pdf", document(2));
  engine.addDocument(u"/d/three.pdf", document(3));
  std::list<Services::PdfPageInfo> pages;
  // Two pages stay below the threshold, so the meter seam must not be called at all. Three pages
  // open one meter running from 1 to 3, moved once per page and then taken down.
  services.getPdfPages(pages, u"/d/two.pdf", {});
  EXPECT_TRUE(meters.empty());
  services.getPdfPages(pages, u"/d/three.pdf", {});
  ASSERT_EQ(meters.size(), 1u);
  EXPECT_EQ(meters[0].first, 1);
  EXPECT_EQ(meters[0].last, 3);
  EXPECT_EQ(meters[0].positions, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(meters[0].restored);
}

TEST_F(CoreServicesListing, ImagePageLimitStillDeliversEveryPage) {
  engine.addDocument(u"/d/twelve.pdf", document(12));
  std::list<Services::PdfPageInfo> pages;
  // The fifth setting, 10, is lower than the twelve pages of the document. It must not shorten the
  // listing itself.
  EXPECT_EQ(services.getPdfPages(pages, u"/d/twelve.pdf", {0, 50, 0, 0, 10, 50, 0}), 12u);
  for (const auto& p : pages) {
    EXPECT_EQ(p.image1, nullptr);
  }
}

TEST_F(CoreServicesListing, SynchronousListingOffTheUiThreadFillsTheListBeforeReturning) {
  engine.addDocument(u"/d/five.pdf", document(5));
  std::list<Services::PdfPageInfo> pages;
  std::uint32_t n = 0;
  // While the main thread is blocked in join it does not run the dispatcher. A listing that waited
  // for the user-interface thread would hang here. Reading n after join needs no lock, since the
  // worker has finished.
  std::thread worker([&] { n = services.getPdfPages(pages, u"/d/five.pdf", {}); });
  worker.join();
  EXPECT_EQ(n, 5u);
  EXPECT_EQ(pages.size(), 5u);
  EXPECT_EQ(PAL::getUiDispatcher().pendingCount(), 0u);
}

TEST_F(CoreServicesListing, BackgroundListingDeliversOnTheUiThreadThenDeletesTheHandler) {
  engine.addDocument(u"/d/five.pdf", document(5));
  auto log = std::make_shared<HandlerLog>();
  // Ownership of the handler passes to the service with this call. From here on the test looks
  // only at the shared log.
  ASSERT_TRUE(services.getPdfPagesAsync(u"/d/five.pdf", {}, std::make_unique<RecordingHandler>(log)));
  drainUntilDeleted(*log);
  EXPECT_TRUE(log->deleted);
  EXPECT_TRUE(log->deletedOnUiThread);
  EXPECT_FALSE(log->pageOffUiThread);
  EXPECT_EQ(log->pages, (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(log->failures, 0);
  // Five pages with two questions each make 10.
  EXPECT_EQ(log->questions, 10);  // asked twice per page
  const Fake::FakeLog fake = engine.log();
  EXPECT_GE(fake.initializes, 1);  // the task's own engine session
}

TEST_F(CoreServicesListing, HandlerCancellingFromTheThirdQuestionReceivesOnlyTheFirstPage) {
  engine.addDocument(u"/d/five.pdf", document(5));
  auto log = std::make_shared<HandlerLog>();
  // Questions 1 and 2 belong to page 1, which is delivered. Question 3 is the first one for page 2
  // and already gets true, so page 2 and everything after it is withheld.
  log->cancelFromQuestion = 3;
  ASSERT_TRUE(services.getPdfPagesAsync(u"/d/five.pdf", {}, std::make_unique<RecordingHandler>(log)));
  drainUntilDeleted(*log);
  EXPECT_EQ(log->pages, (std::vector<std::uint32_t>{1}));
  // Cancelling is an ordinary end of the listing and is not reported as a failure.
  EXPECT_EQ(log->failures, 0);
  EXPECT_TRUE(log->deletedOnUiThread);
}

TEST_F(CoreServicesListing, RefusedOrFailedBackgroundListingsTellAndDeleteTheHandler) {
  engine.addDocument(u"/d/three.pdf", document(3));
  {
    // Refused by the checks: false, no page, deleted on the user-interface thread.
    auto log = std::make_shared<HandlerLog>();
    EXPECT_FALSE(services.getPdfPagesAsync(u"/d/three.pdf", {3, 0, 2, 0, 0, 0, 0},
                                           std::make_unique<RecordingHandler>(log)));
    // Checked without draining the dispatcher: on a refusal the handler is already gone when the
    // call returns, so the caller must not use it afterwards.
    EXPECT_TRUE(log->deleted);
    EXPECT_TRUE(log->deletedOnUiThread);
    EXPECT_TRUE(log->pages.empty());
  }
  {
    // Started, but the last page lies beyond the count: the handler hears of the failure.
    auto log = std::make_shared<HandlerLog>();
    // A first page of 2 and a last page of 5 are consistent in themselves, so the call succeeds.
    // That the document has only three pages is found out later, and by then onListingFailed is
    // the only way to tell.
    EXPECT_TRUE(services.getPdfPagesAsync(u"/d/three.pdf", {2, 0, 5, 0, 0, 0, 0},
                                          std::make_unique<RecordingHandler>(log)));
    drainUntilDeleted(*log);
    EXPECT_TRUE(log->pages.empty());
    EXPECT_EQ(log->failures, 1);
    EXPECT_TRUE(log->deletedOnUiThread);
  }
  EXPECT_FALSE(services.getPdfPagesAsync(u"/d/three.pdf", {}, nullptr));
}

TEST_F(CoreServicesListing, WithoutTheEngineNothingIsListed) {
  engine.addDocument(u"/d/three.pdf", document(3));
  // The flag lives in module state and outlasts this test. The fixture's SetUp sets it to true
  // again for the next one.
  vxtvqModuleState().pdfEnginePresent = false;
  std::list<Services::PdfPageInfo> pages;
  EXPECT_EQ(services.getPdfPages(pages, u"/d/three.pdf", {}), 0u);
  auto log = std::make_shared<HandlerLog>();
  EXPECT_FALSE(services.getPdfPagesAsync(u"/d/three.pdf", {}, std::make_unique<RecordingHandler>(log)));
  EXPECT_TRUE(log->deleted);
  EXPECT_EQ(services.getPdfImportSettings(u"/d/three.pdf"), nullptr);
  // Nothing may even be opened: the missing engine has to be noticed before the document is
  // touched.
  EXPECT_EQ(engine.log().opens, 0);
}

TEST_F(CoreServicesListing, ImportSettingsComeFromTheImportVariables) {
  const auto setImportVariables = [](short mode, short filter, short layers) {
    for (auto [name, value] : {std::pair{u"PDFIMPORTMODE", mode}, std::pair{u"PDFIMPORTFILTER", filter},
                               std::pair{u"PDFIMPORTLAYERS", layers}}) {
      const resbuf rb = vxrbShort(value);
      // An ASSERT inside the lambda leaves only the lambda. A variable that cannot be set marks
      // the test as failed, but the calling loop carries on.
      ASSERT_EQ(vxedSetVar(name, &rb), VXED_NORMAL);
    }
  };
  // All three variables differ between the two rows, and so does each expected setting. A setting
  // fixed to a constant would therefore fail one of them.
  const struct {
    short mode, filter, layers;
    bool lineweights, block, images, text;
    int32_t layerMode;
  } rows[] = {
      {6, 8, 0, true, false, false, true, 2},
      {1, 2, 1, false, true, true, false, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mode);
    setImportVariables(row.mode, row.filter, row.layers);
    std::unique_ptr<IVxPdfImportSettings> settings = services.getPdfImportSettings(u"/d/plan.pdf");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->path().str(), u"/d/plan.pdf");
    EXPECT_EQ(settings->applyLineweights(), row.lineweights);
    EXPECT_EQ(settings->importAsBlock(), row.block);
    EXPECT_EQ(settings->importRasterImages(), row.images);
    EXPECT_EQ(settings->importText(), row.text);
    EXPECT_EQ(settings->layerMode(), row.layerMode);
    EXPECT_EQ(settings->page(), 0u);
  }
  // The variables are not reset by the fixture, so the values of the second row would otherwise
  // remain for later tests.
  setImportVariables(6, 8, 0);
  // A null path gives settings with an empty path.
  std::unique_ptr<IVxPdfImportSettings> unnamed = services.getPdfImportSettings(nullptr);
  ASSERT_NE(unnamed, nullptr);
  EXPECT_TRUE(unnamed->path().isEmpty());
}

TEST_F(CoreServicesListing, UnloadDuringBackgroundListingsStopsWaitsAndDeliversNothingAfter) {
  // With 3000 pages per document the three listings are likely to be still busy when the session
  // ends below.
  engine.addDocument(u"/d/long.pdf", document(3000));
  std::vector<std::shared_ptr<HandlerLog>> logs;
  for (int i = 0; i < 3; ++i) {
    logs.push_back(std::make_shared<HandlerLog>());
    ASSERT_TRUE(
        services.getPdfPagesAsync(u"/d/long.pdf", {}, std::make_unique<RecordingHandler>(logs.back())));
  }
  initPdfEngineOnce();
  // Nobody runs the user-interface loop in this test. Ending the session must itself stop the
  // listings, wait for them and see to it that the handlers are deleted on this thread.
  endPdfEngineSession();
  EXPECT_EQ(pdfListingsRunning(), 0u);
  EXPECT_EQ(PAL::getUiDispatcher().pendingCount(), 0u);
  for (const auto& log : logs) {
    EXPECT_TRUE(log->deleted);
    EXPECT_TRUE(log->deletedOnUiThread);
    // How many pages arrive before the stop depends on timing, so only the upper limit is certain.
    EXPECT_LE(log->pages.size(), 3000u);
    const std::size_t seen = log->pages.size();
    // Runs whatever might still be queued. A delivery that survived the unload would make the page
    // count grow past the value just noted.
    PAL::getUiDispatcher().runPending();
    EXPECT_EQ(log->pages.size(), seen);
  }
  EXPECT_TRUE(rememberedPdfPassword().isEmpty());
  EXPECT_GE(engine.log().terminates, 1);
}

TEST_F(CoreServicesListing, ImportEntryPointsForwardToTheImport) {
  EXPECT_EQ(vxedPdfImport(nullptr), Vexo::eMissingPrerequisite);
  // The command-line import runs (and reports on the command line that the file is missing),
  // and its status says that it imported nothing.
  testing::internal::CaptureStdout();
  const int status = vxedPdfImport(u"/d/three.pdf");
  testing::internal::GetCapturedStdout();
  EXPECT_NE(status, Vexo::eOk);
  VxString path(u"unchanged");
  // Without a selection the call returns false and must leave the caller's path as it was.
  EXPECT_FALSE(services.selectPdfFile(path, u""));
  EXPECT_EQ(path.str(), u"unchanged");
}

}  // namespace
