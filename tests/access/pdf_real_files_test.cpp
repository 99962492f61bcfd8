// The PDF access and page listing over the real engine: page counts of the real documents
// that others wrote, damaged and protected files (encrypted copies made with qpdf), and the
// listing of the 117-page GeoTopo document synchronously, in the background and cancelled.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <thread>

#include "core_services.h"
#include "pal/pal_thread.h"
#include "pdf_access_fixture.h"
#include "pdf_underlay_file.h"

namespace fs = std::filesystem;
namespace PAL = Brenmoor::Quarnix::PAL;
using Services = VxTvqMarkupCoreServices;
using VxTvqCore::VxTvqMarkupCoreServicesImp;

namespace {

// The shared test data; VX_SHARED_DIR overrides the build's idea of it (worktrees that do not
// stand beside the shared folder).
const fs::path kRealPdfs = [] {
  // An empty variable counts as unset; otherwise the path would start at "testdata" and depend on
  // the working directory.
  const char* env = std::getenv("VX_SHARED_DIR");
  return fs::path(env && *env ? env : VX_TEST_SHARED_DIR) / "testdata" / "realpdfs";
}();

VxString pathOf(const fs::path& p) {
  return VxString::fromUtf8(p.string());
}

// Runs the real engine in place of the fake one, with a temporary folder for the files a test
// makes. The dialogs remain the scripted ones of PdfAccessTest, so answers are still queued before
// a file is opened.
class PdfRealFiles : public PdfAccessTest {
protected:
  fs::path temp;
  void SetUp() override {
    PdfAccessTest::SetUp();
    VxPdf::setCurrentEngine(nullptr);  // MuPDF
    // The process id keeps test processes that run at the same time out of each other's folder.
    temp = fs::temp_directory_path() / ("vx_access_" + std::to_string(::getpid()));
    fs::create_directories(temp);
  }
  void TearDown() override {
    // The engine session ends first, so that the engine is done with the files before their folder
    // is removed.
    endPdfEngineSession();
    PdfAccessTest::TearDown();
    std::error_code ec;
    fs::remove_all(temp, ec);
  }
  // An encrypted copy of a real document (AES-256) with the given passwords that allows
  // neither printing, changes nor copying without the owner password.
  fs::path encrypted(const char* source, const char* user, const char* owner) {
    // The passwords are part of the name, so "userpw" with "ownerpw" gives enc_userpw_ownerpw.pdf
    // and copies with other passwords lie beside it. The source is not part of it: within one
    // test, two sources with the same pair would share one file.
    const fs::path out = temp / (std::string("enc_") + user + "_" + owner + ".pdf");
    // The shell sees each argument in single quotes, which lets an empty password through as an
    // argument of its own; none of the texts may contain a single quote.
    const std::string cmd = "qpdf --encrypt '" + std::string(user) + "' '" + owner +
                            "' 256 --print=none --modify=none --extract=n -- '" +
                            (kRealPdfs / source).string() + "' '" + out.string() + "'";
    // ASSERT cannot be used in a function that returns a value, so a failed qpdf run is reported
    // here and the path is returned all the same.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return out;
  }
  fs::path writeFile(const char* name, const std::string& bytes) {
    const fs::path out = temp / name;
    // The unnamed stream is destroyed at the end of the statement, so the file is written and
    // closed before its path is returned.
    std::ofstream(out, std::ios::binary) << bytes;
    return out;
  }
};

TEST_F(PdfRealFiles, PageCountOfEveryRealDocument) {
  const struct {
    const char* file;
    int pages;
  } rows[] = {
      {"GeoTopo-komprimiert.pdf", 117}, {"cmyk-image.pdf", 1},      {"google-doc-document.pdf", 1},
      {"grayscale-image.pdf", 1},       {"habibi-rotated.pdf", 4},  {"imagemagick-CCITTFaxDecode.pdf", 1},
      {"imagemagick-images.pdf", 6},    {"imagemagick-lzw.pdf", 1}, {"inline-image.pdf", 1},
      {"pdflatex-image.pdf", 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    EXPECT_EQ(pdfCountPages(pathOf(kRealPdfs / row.file)), row.pages);
  }
  EXPECT_EQ(docDialog.shown + permsDialog.shown, 0);
}

// The page count qpdf reads (with a password when given); 0 when it reads none.
int qpdfPageCount(const fs::path& file, const char* password) {
  std::string cmd = "qpdf --show-npages ";
  if (password) cmd += std::string("--password='") + password + "' ";
  cmd += "'" + file.string() + "' 2>/dev/null";
  std::FILE* pipe = ::popen(cmd.c_str(), "r");
  // Not 0, because 0 is also the count of an unreadable file, and a pipe that could not be opened
  // must not pass for agreement.
  if (!pipe) return -1;
  char line[64] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  const int rc = ::pclose(pipe);
  // A line that was read counts only together with exit status 0.
  return read && rc == 0 ? std::atoi(line) : 0;
}

TEST_F(PdfRealFiles, PageCountOfEveryProjectFixtureAgreesWithQpdf) {
  // The fixtures the PDF writer makes at build time; the encrypted ones use the passwords of
  // tools/pdfwriter/README.md ("user123", owner "owner456").
  const fs::path dir = fs::path(VX_TEST_BUILD_DIR) / "fixtures" / "pdf";
  ASSERT_TRUE(fs::is_directory(dir));
  int files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".pdf") continue;
    ++files;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    // The file name alone decides: rfind from position 0 matches only at the start, so a new
    // protected fixture must have a name that begins with "encrypted". Inside the loop this
    // variable hides the fixture's method of the same name.
    const bool encrypted = name.rfind("encrypted", 0) == 0;
    // Both dialogs are set to cancel, so a protected file has to count 0 and an open one has to
    // manage without a password.
    docDialog.answers = {std::nullopt};
    permsDialog.answers = {std::nullopt};
    EXPECT_EQ(pdfCountPages(pathOf(entry.path())), encrypted ? 0 : qpdfPageCount(entry.path(), nullptr));
    // Passwords are kept in two places, and both are emptied after each count. One left over could
    // open the next protected file silently, and its expected 0 would turn into a page count.
    clearRememberedPdfPassword();
    vxdbHostPasswordList()->clear();
    if (encrypted) {
      docDialog.answers = {u"user123"};
      permsDialog.answers = {u"owner456"};
      EXPECT_EQ(pdfCountPages(pathOf(entry.path())), qpdfPageCount(entry.path(), "owner456"));
      clearRememberedPdfPassword();
      vxdbHostPasswordList()->clear();
    }
  }
  // Without this the test would pass on a folder with no PDF files, where the loop compares
  // nothing.
  EXPECT_GE(files, 10);
}

TEST_F(PdfRealFiles, ProtectedRealDocumentOpensWithItsPassword) {
  const VxString path = pathOf(kRealPdfs / "libreoffice-writer-password.pdf");
  // The cancelled attempt has to come first: once the password is remembered, the file opens
  // without asking.
  docDialog.answers = {std::nullopt};
  EXPECT_EQ(pdfCountPages(path), 0);
  docDialog.answers = {u"openpassword"};
  permsDialog.answers = {u"permissionpassword"};  // in case the engine asks for full rights
  EXPECT_EQ(pdfCountPages(path), 1);
  EXPECT_FALSE(rememberedPdfPassword().isEmpty());
  // The remembered password opens it silently from now on.
  EXPECT_NE(vxdbOpenVerifiedPdfFile(path), nullptr);
}

TEST_F(PdfRealFiles, RestrictedCopiesAskForThePermissionsPassword) {
  const fs::path both = encrypted("habibi-rotated.pdf", "userpw", "ownerpw");
  const fs::path ownerOnly = encrypted("habibi-rotated.pdf", "", "ownerpw");
  // The user password opens the copy but does not give full rights, so the first permissions
  // answer fails; Retry in the box leads to "ownerpw". That makes one document dialog, two
  // permissions dialogs and one box.
  docDialog.answers = {u"userpw"};
  permsDialog.answers = {u"userpw", u"ownerpw"};
  boxAnswers = {kPdfBoxAnswerRetry};
  EXPECT_EQ(pdfCountPages(pathOf(both)), 4);
  EXPECT_EQ(docDialog.shown, 1);
  EXPECT_EQ(permsDialog.shown, 2);
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(rememberedPdfPassword().str(), u"ownerpw");

  // Readable without a password, refused full rights without dialogs.
  clearRememberedPdfPassword();
  // With "ownerpw" left in either place, the first call below could succeed where eWrongPassword
  // is expected.
  vxdbHostPasswordList()->clear();
  permsDialog.answers = {std::nullopt};
  EXPECT_EQ(VexoPdfFile::verifyPdfFile(pathOf(ownerOnly).c_str(), nullptr), Vexo::eWrongPassword);
  EXPECT_EQ(VexoPdfFile::verifyPdfFile(pathOf(ownerOnly).c_str(), u"ownerpw"), Vexo::eOk);
}

TEST_F(PdfRealFiles, MissingDamagedForeignAndLockedFilesCountZero) {
  // Two rows use these bytes: cut to 200 they make a damaged file, and whole under ".bin" they
  // show that a sound document is refused for its extension alone.
  const std::string real = [] {
    std::ifstream in(kRealPdfs / "habibi-rotated.pdf", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  const fs::path locked = encrypted("habibi-rotated.pdf", "userpw", "ownerpw");
  const struct {
    const char* name;
    fs::path path;
  } rows[] = {
      {"missing", temp / "missing.pdf"},
      {"text_named_pdf", writeFile("text.pdf", "this is not a PDF file\n")},
      {"empty", writeFile("empty.pdf", "")},
      {"header_only", writeFile("header.pdf", "%PDF-1.7\n%%EOF\n")},
      {"truncated", writeFile("truncated.pdf", real.substr(0, 200))},
      {"garbage", writeFile("garbage.pdf", std::string(4096, '\x9c'))},
      {"real_pdf_without_extension", writeFile("copy.bin", real)},
      {"locked_no_password", locked},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    docDialog.answers = {std::nullopt};
    EXPECT_EQ(pdfCountPages(pathOf(row.path)), 0);
  }
  docDialog.answers = {u"userpw"};
  permsDialog.answers = {u"ownerpw"};
  EXPECT_EQ(pdfCountPages(pathOf(locked)), 4);
  EXPECT_EQ(permsDialog.shown, 1);
  // An owner password typed into the document dialog opens it with full rights at once.
  clearRememberedPdfPassword();
  vxdbHostPasswordList()->clear();
  docDialog.answers = {u"ownerpw"};
  EXPECT_EQ(pdfCountPages(pathOf(locked)), 4);
}

TEST_F(PdfRealFiles, RotatedPagesListWithTheirRotation) {
  std::list<Services::PdfPageInfo> pages;
  ASSERT_EQ(
      VxTvqMarkupCoreServicesImp::instance().getPdfPages(pages, pathOf(kRealPdfs / "habibi-rotated.pdf"), {}),
      4u);
  // One value per page, in page order; the assertion of four pages above keeps the index inside
  // the array.
  const double want[] = {90, 180, 270, 0};
  int i = 0;
  for (const auto& p : pages) EXPECT_EQ(p.rotation, want[i++]);
}

TEST_F(PdfRealFiles, SynchronousListingOnAnotherThreadRunsItsOwnEngineSession) {
  std::list<Services::PdfPageInfo> pages;
  std::uint32_t n = 0;
  std::thread worker([&] {
    n = VxTvqMarkupCoreServicesImp::instance().getPdfPages(pages, pathOf(kRealPdfs / "habibi-rotated.pdf"),
                                                           {});
  });
  // The worker writes n and pages through references, so they may be read only after the join.
  worker.join();
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(pages.size(), 4u);
  EXPECT_FALSE(vxtvqModuleState().pdfEngineInitialised);  // the user-interface thread's session is untouched
}

void expectGeoTopoPages(const std::vector<Services::PdfPageInfo>& pages) {
  // Leaves only this helper, not the test that called it, but keeps the loop from running over a
  // list of the wrong length.
  ASSERT_EQ(pages.size(), 117u);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const Services::PdfPageInfo& p = pages[i];
    EXPECT_EQ(p.pageNumber, i + 1);
    EXPECT_FALSE(p.label.isEmpty());
    // 297 mm / 25.4 * 72 = 841.89 and 210 mm / 25.4 * 72 = 595.28; the tolerance of one unit
    // allows for rounding in the file.
    EXPECT_NEAR(p.size1, 841.89, 1.0);  // A4 upright: height first
    EXPECT_NEAR(p.size2, 595.28, 1.0);
    EXPECT_EQ(p.rotation, 0.0);
    EXPECT_DOUBLE_EQ(p.unitScale, 1.0 / 72);
    EXPECT_EQ(p.userUnit, 1.0);
  }
}

TEST_F(PdfRealFiles, GeoTopoListsEveryPageSynchronously) {
  std::list<Services::PdfPageInfo> list;
  ASSERT_EQ(VxTvqMarkupCoreServicesImp::instance().getPdfPages(
                list, pathOf(kRealPdfs / "GeoTopo-komprimiert.pdf"), {}),
            117u);
  expectGeoTopoPages({list.begin(), list.end()});
  ASSERT_EQ(meters.size(), 1u);
  EXPECT_EQ(meters[0].last, 117);
}

// Collects the pages of a background listing; may cancel after some pages.
class CollectingHandler : public Services::IGetPdfPagesHandler {
public:
  // Shared between the test and the handler, because the listing owns the handler and destroys it,
  // while the test still has to read the results.
  struct Seen {
    std::vector<Services::PdfPageInfo> pages;
    // isCancelled reads this counter and not the vector's size, so it can be asked on one thread
    // while onPage appends on another.
    std::atomic<int> delivered{0};
    bool deleted = false;
    // 0 turns cancelling off; with 5, isCancelled becomes true once the fifth page has been
    // delivered.
    int cancelAfter = 0;
  };
  explicit CollectingHandler(std::shared_ptr<Seen> seen) : m_seen(std::move(seen)) {}
  // The deletion is the signal that a listing is over, whether it ran to its end, was cancelled or
  // was stopped by endPdfEngineSession; drain waits for it.
  ~CollectingHandler() override { m_seen->deleted = true; }
  void onPage(const Services::PdfPageInfo& page) override {
    m_seen->pages.push_back(page);
    ++m_seen->delivered;
  }
  bool isCancelled() override {
    return m_seen->cancelAfter > 0 && m_seen->delivered.load() >= m_seen->cancelAfter;
  }

private:
  std::shared_ptr<Seen> m_seen;
};

// Runs the posted work on this thread, since the pages reach the handler only while the dispatcher
// is being run. The 6000 rounds of 10 ms give an idle listing about a minute; after that the
// caller's check of deleted fails, and the test run does not hang.
void drain(const CollectingHandler::Seen& seen) {
  for (int i = 0; i < 6000 && !seen.deleted; ++i)
    PAL::getUiDispatcher().waitAndRun(std::chrono::milliseconds(10));
}

TEST_F(PdfRealFiles, GeoTopoListsEveryPageInTheBackground) {
  auto seen = std::make_shared<CollectingHandler::Seen>();
  ASSERT_TRUE(VxTvqMarkupCoreServicesImp::instance().getPdfPagesAsync(
      pathOf(kRealPdfs / "GeoTopo-komprimiert.pdf").c_str(), {}, std::make_unique<CollectingHandler>(seen)));
  drain(*seen);
  // As long as the handler lives, more pages may be added, so the list is compared only after
  // this.
  ASSERT_TRUE(seen->deleted);
  expectGeoTopoPages(seen->pages);
}

TEST_F(PdfRealFiles, CancellingABackgroundListingStopsIt) {
  auto seen = std::make_shared<CollectingHandler::Seen>();
  seen->cancelAfter = 5;
  ASSERT_TRUE(VxTvqMarkupCoreServicesImp::instance().getPdfPagesAsync(
      pathOf(kRealPdfs / "GeoTopo-komprimiert.pdf").c_str(), {}, std::make_unique<CollectingHandler>(seen)));
  drain(*seen);
  ASSERT_TRUE(seen->deleted);
  // Pages already posted when the handler cancels still arrive; the task stops soon after.
  EXPECT_GE(seen->pages.size(), 5u);
  // How many pages follow the fifth depends on timing, so only bounds are checked; all 117 would
  // mean that the cancelling had no effect.
  EXPECT_LT(seen->pages.size(), 117u);
}

TEST_F(PdfRealFiles, UnloadDuringARealListingIsClean) {
  auto seen = std::make_shared<CollectingHandler::Seen>();
  ASSERT_TRUE(VxTvqMarkupCoreServicesImp::instance().getPdfPagesAsync(
      pathOf(kRealPdfs / "GeoTopo-komprimiert.pdf").c_str(), {}, std::make_unique<CollectingHandler>(seen)));
  // Nothing is drained before the checks: this call itself has to stop the task, delete the
  // handler and clear the dispatcher's queue before it returns.
  endPdfEngineSession();
  EXPECT_TRUE(seen->deleted);
  EXPECT_EQ(PAL::getUiDispatcher().pendingCount(), 0u);
  EXPECT_EQ(pdfListingsRunning(), 0u);
}

}  // namespace
