// The underlay host and TVQ files: opening by path and by stream with every outcome, the PDF
// branch with and without the engine, sheets by name and number, the graphics drivers retried
// after a partial failure, and the host installed at start-up and given back at unload.
#include <gtest/gtest.h>

#include <filesystem>

#include "pdf_underlay_file.h"
#include "rx/vxdb_host_services.h"
#include "rx/vxrx_dynamic_linker.h"
#include "tvq_underlay_support.h"
#include "vexo_tvq_file.h"
#include "vexo_tvq_host.h"
#include "vexo_tvq_sheet.h"
#include "vxtvq_frame.h"

using namespace tvq_test;
namespace fs = std::filesystem;

namespace {

// Drives VexoTvqHost with files in a temporary folder and checks both the status and the kind of
// object that comes back. The fixture writes a plain and a password-protected package before a
// test. Tests set the module-wide PDF flag to choose the branch of the host they reach, so the
// fixture saves the flag and puts it back. The last test works without the fixture: it calls the
// module entry point and follows which host is current, which is state shared by the process.
class TvqHostTest : public testing::Test {
protected:
  void SetUp() override {
    m_plan = writePlanPackage(m_folder);
    m_locked = writePlanPackage(m_folder, "locked.tvq", "#FFFFFF", "open sesame");
    m_pdfEngine = vxtvqModuleState().pdfEnginePresent;
  }
  void TearDown() override { vxtvqModuleState().pdfEnginePresent = m_pdfEngine; }

  TempFolder m_folder;
  std::string m_plan, m_locked;
  bool m_pdfEngine = false;
};

// A real PDF the build wrote, copied under a name that ends in upper case.
std::string pdfCopy(const TempFolder& folder) {
  // Directory order is unspecified, so any of the fixtures may be picked and tests must not rely
  // on its contents. An empty result means none was found, which the caller has to check.
  for (const auto& entry : fs::directory_iterator(fs::path(VX_TEST_BUILD_DIR) / "fixtures" / "pdf")) {
    if (entry.path().extension() != ".pdf") continue;
    // The upper-case ending makes the host recognise a PDF whose name does not end in the usual
    // lower case.
    const std::string target = folder.path("page.PDF");
    fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    return target;
  }
  return {};
}

}  // namespace

TEST_F(TvqHostTest, OpensByPathAndByStreamWithEveryOutcome) {
  // With the flag off, paths are tried as packages only, so the outcomes below do not depend on a
  // PDF engine.
  vxtvqModuleState().pdfEnginePresent = false;
  VexoTvqHost host;
  // A null password means none was given, and it must end like a wrong one. The rows with
  // plan.json need that file to exist beside the package, so that they test bad content and not a
  // missing file.
  struct Case {
    const char* what;
    std::string path;
    const char16_t* password;
    bool stream;
    Vexo::ErrorStatus expected;
  } cases[] = {
      {"a package by path", m_plan, nullptr, false, Vexo::eOk},
      {"a package from a stream", m_plan, nullptr, true, Vexo::eOk},
      {"a protected package with its password", m_locked, u"open sesame", false, Vexo::eOk},
      {"a protected package from a stream with its password", m_locked, u"open sesame", true, Vexo::eOk},
      {"a protected package with a wrong password", m_locked, u"wrong", false, Vexo::eWrongPassword},
      {"a protected package without a password", m_locked, nullptr, false, Vexo::eWrongPassword},
      {"a protected stream with a wrong password", m_locked, u"wrong", true, Vexo::eWrongPassword},
      {"a missing file", m_folder.path("missing.tvq"), nullptr, false, Vexo::eCannotOpenFile},
      {"a file that is no package", m_folder.path("plan.json"), nullptr, false, Vexo::eCannotOpenFile},
      {"a stream that is no package", m_folder.path("plan.json"), nullptr, true, Vexo::eCannotOpenFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<VxDbUnderlayFile> file;
    // Declared outside the branch so that the stream is still alive when the file is asked for its
    // sheets below.
    std::unique_ptr<VxDbUnderlayReadStream> stream;
    Vexo::ErrorStatus es;
    if (c.stream) {
      stream = vxdbOpenUnderlayFileStream(wide(c.path));
      // Opening the stream has to work even for a file that is no package; the refusal must come
      // from the host.
      ASSERT_TRUE(stream);
      es = host.openFileFromStream(stream.get(), c.password, file);
    } else {
      es = host.openFileByPath(wide(c.path).c_str(), c.password, file);
    }
    EXPECT_EQ(es, c.expected);
    // A file comes back exactly when the status is eOk, so a failure may not leave a half-opened
    // one behind.
    EXPECT_EQ(file != nullptr, c.expected == Vexo::eOk);
    if (file) {
      EXPECT_NE(dynamic_cast<VexoTvqFile*>(file.get()), nullptr);
      EXPECT_EQ(file->sheetCount(), 3);
    }
  }
  std::unique_ptr<VxDbUnderlayFile> file;
  // A null or empty path and a null stream are errors of the caller and get a status of their own,
  // apart from the eCannotOpenFile of a missing file.
  EXPECT_EQ(host.openFileByPath(nullptr, nullptr, file), Vexo::eInvalidInput);
  EXPECT_EQ(host.openFileByPath(u"", nullptr, file), Vexo::eInvalidInput);
  EXPECT_EQ(host.openFileFromStream(nullptr, nullptr, file), Vexo::eInvalidInput);
}

TEST_F(TvqHostTest, APdfPathIsAPdfFileOnlyWithTheEngine) {
  const std::string pdf = pdfCopy(m_folder);
  ASSERT_FALSE(pdf.empty()) << "no PDF fixture in the build";
  VexoTvqHost host;
  std::unique_ptr<VxDbUnderlayFile> file;
  vxtvqModuleState().pdfEnginePresent = true;
  ASSERT_EQ(host.openFileByPath(wide(pdf).c_str(), nullptr, file), Vexo::eOk);
  // Both kinds of file come back through the same base pointer, so the cast is what shows which
  // branch opened it.
  EXPECT_NE(dynamic_cast<VexoPdfFile*>(file.get()), nullptr);
  // A package is not a PDF path: the check answers "not a PDF" and the package opens.
  EXPECT_EQ(host.openFileByPath(wide(m_plan).c_str(), nullptr, file), Vexo::eOk);
  EXPECT_NE(dynamic_cast<VexoTvqFile*>(file.get()), nullptr);
  // Without the engine the same PDF path is tried as a package.
  vxtvqModuleState().pdfEnginePresent = false;
  EXPECT_EQ(host.openFileByPath(wide(pdf).c_str(), nullptr, file), Vexo::eCannotOpenFile);
  // The pointer still held the package opened before, so null here shows that a failed open also
  // clears the caller's old file.
  EXPECT_EQ(file, nullptr);
}

TEST_F(TvqHostTest, SheetsByNameBeforeTheNumberRuleAndByNumber) {
  vxtvqModuleState().pdfEnginePresent = false;
  VexoTvqHost host;
  std::unique_ptr<VxDbUnderlayFile> file;
  ASSERT_EQ(host.openFileByPath(wide(m_plan).c_str(), nullptr, file), Vexo::eOk);
  // A name is looked up first and read as a number only if no sheet has it. "0" ends like text
  // without a number, while 151 and -2 are numbers that lie out of range. The two very long
  // numbers must also end out of range and not wrap round to a sheet that exists.
  struct Case {
    const char16_t* name;
    Vexo::ErrorStatus expected;
    // The expected sheet number, counted from 1; 0 stands for no sheet.
    std::uint32_t sheet;
  } cases[] = {
      {u"3", Vexo::eOk, 2},  // the sheet named "3", not the third sheet
      {u"Plan", Vexo::eOk, 1},
      {u"plan", Vexo::eInvalidInput, 0},  // names compare exactly
      {u"1", Vexo::eOk, 1},
      {u"  +3rd", Vexo::eOk, 3},  // no name matches: the leading number
      {u"Notes", Vexo::eOk, 3},
      {u"151", Vexo::eIndexOutOfRange, 0},
      {u"-2", Vexo::eIndexOutOfRange, 0},
      {u"0", Vexo::eInvalidInput, 0},
      {u"Nowhere", Vexo::eInvalidInput, 0},
      {u"", Vexo::eInvalidInput, 0},
      {u"99999999999999999999999", Vexo::eIndexOutOfRange, 0},
      {u"-99999999999999999999999", Vexo::eIndexOutOfRange, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(VxString(c.name).toUtf8());
    std::unique_ptr<VxDbUnderlayItem> item;
    EXPECT_EQ(file->sheetByName(c.name, item), c.expected);
    auto* sheet = dynamic_cast<VexoTvqSheet*>(item.get());
    // The item is new in each pass, so a failed lookup leaves it null and yields 0.
    EXPECT_EQ(sheet ? sheet->sheetNumber() : 0u, c.sheet);
  }
  std::unique_ptr<VxDbUnderlayItem> item;
  // sheetAt counts from 0, unlike the sheet numbers above: with three sheets, 3 is the first index
  // past the end, and index 2 is "Notes", which is sheet number 3.
  EXPECT_EQ(file->sheetAt(3, item), Vexo::eIndexOutOfRange);
  EXPECT_EQ(file->sheetAt(-1, item), Vexo::eIndexOutOfRange);
  ASSERT_EQ(file->sheetAt(2, item), Vexo::eOk);
  EXPECT_EQ(item->sheetName().toUtf8(), "Notes");
  // A sheet outlives its file.
  file.reset();
  VxGePoint2d lo, hi;
  // Asking for the extents makes the sheet use its own data after the file object is gone.
  EXPECT_EQ(item->sheetExtents(lo, hi), Vexo::eOk);
}

TEST_F(TvqHostTest, MissingDriversGiveNoToolkitAndAreLoadedOnALaterOpen) {
  vxtvqModuleState().pdfEnginePresent = false;
  // The folder of the graphics module already loaded in this process is where the real drivers are
  // found.
  const std::string drivers = vxrxModuleFileName(vxrxModuleHandleOf(kGX_Graphics_Module)).toUtf8();
  const fs::path driverFolder = fs::path(drivers).parent_path();
  fs::create_directories(m_folder.path("some"));
  fs::copy_file(driverFolder / "null17.orv", m_folder.path("some/null17.orv"));
  VexoTvqHost host;
  std::unique_ptr<VxDbUnderlayFile> file;
  // This folder is never created, so no driver can load. The package itself is good, and the
  // status has to blame the drivers.
  host.setDriverFolder(wide(m_folder.path("none") + "/").str());
  EXPECT_EQ(host.openFileByPath(wide(m_plan).c_str(), nullptr, file), Vexo::eDriversUnavailable);
  // Only the device driver: the device is made, the font engines are not, and the open fails.
  host.setDriverFolder(wide(m_folder.path("some") + "/").str());
  EXPECT_EQ(host.openFileByPath(wide(m_plan).c_str(), nullptr, file), Vexo::eDriversUnavailable);
  EXPECT_FALSE(host.driversReady());
  EXPECT_EQ(file, nullptr);
  // The same host is used again on purpose: neither failed attempt may be remembered, and what the
  // partial one made must not get in the way of a full load.
  host.setDriverFolder(wide(driverFolder.string() + "/").str());
  EXPECT_EQ(host.openFileByPath(wide(m_plan).c_str(), nullptr, file), Vexo::eOk);
  EXPECT_TRUE(host.driversReady());
}

TEST(TvqHostStartUp, InitialisationInstallsTheHostAndUnloadGivesThePreviousOneBack) {
  class OtherHost : public VxDbUnderlayHost {
  public:
    Vexo::ErrorStatus openFileFromStream(VxDbUnderlayReadStream*, const char16_t*,
                                         std::unique_ptr<VxDbUnderlayFile>&) override {
      return Vexo::eInvalidInput;
    }
    Vexo::ErrorStatus openFileByPath(const char16_t*, const char16_t*,
                                     std::unique_ptr<VxDbUnderlayFile>&) override {
      return Vexo::eInvalidInput;
    }
  } other;
  // Makes a known host current, so that the one the module must remember and later give back can
  // be told apart.
  VxDbUnderlayHost* before = vxdbSetCurrentTvqHost(&other);
  // Code 1 initialises the module and code 2 unloads it.
  vxrxEntryPoint(1, nullptr);
  auto* installed = dynamic_cast<VexoTvqHost*>(vxdbCurrentTvqHost());
  ASSERT_NE(installed, nullptr);
  EXPECT_EQ(installed->previousHost(), &other);
  vxrxEntryPoint(1, nullptr);  // a second initialisation keeps the one host
  EXPECT_EQ(vxdbCurrentTvqHost(), installed);
  // One unload is enough after two initialisations, because the second one did not stack another
  // host on the first.
  vxrxEntryPoint(2, nullptr);
  EXPECT_EQ(vxdbCurrentTvqHost(), &other);
  // The other host is local to this test, so the host from before is made current again before it
  // is destroyed.
  vxdbSetCurrentTvqHost(before);
}
