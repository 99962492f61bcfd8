// Tests of the user-interface module's console password dialogs, reached through the module's
// dialog singletons, and of the default password's place in the user profile: typed passwords
// come back to the caller and are never echoed; the deny flag and the end of input cancel.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "ed/vxed_input.h"
#include "ed/vxed_output.h"
#include "ed/vxed_registry.h"
#include "pdf_access_fixture.h"
#include "pdf_password_dialogs.h"

namespace fs = std::filesystem;

namespace {

// Loads the user-interface module anew for each test and drives its password dialogs with text
// queued in VxEdInput, while their output goes to a temporary file that printed() reads back. A
// test queues its answers first, then calls showDialog, then checks the params object, where
// return code 1 means that a password was accepted. The last test needs no module: it points the
// user's home at a temporary folder and reads the default password before and after writing it.
class PdfPasswordConsole : public ::testing::Test {
protected:
  void* ui = nullptr;
  std::FILE* out = nullptr;
  void SetUp() override {
    VxApHostDialogPdfPasswordParams::rxInit();
    ui = dlopen((std::string(VX_TEST_BIN_DIR) + "/VxTvqMarkupUi.tlm").c_str(), RTLD_NOW | RTLD_LOCAL);
    // A failure here leaves SetUp with out still null, which is why TearDown checks both pointers.
    ASSERT_NE(ui, nullptr) << dlerror();
    out = std::tmpfile();
    vxedSetOutputStreams(out, out);
  }
  void TearDown() override {
    // The output layer lets go of the file before it is closed, so it never holds a closed stream.
    vxedSetOutputStreams(nullptr, nullptr);
    if (out) std::fclose(out);
    // Drops answers that a test left unread, so they cannot feed the next test's dialogs.
    VxEdInput::current().setText("");
    if (ui) dlclose(ui);
  }
  std::string printed() {
    std::fflush(out);
    std::rewind(out);
    std::string text;
    // c is an int so that EOF stays distinct from the byte 0xFF.
    for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
    return text;
  }
};

TEST_F(PdfPasswordConsole, TypedPasswordReturnsWithoutBeingEchoed) {
  VxEdInput::current().setText("top secret\n");
  VxApHostDialogPdfPasswordParams params;
  params.setPath(u"/some/folder/plan.pdf");
  ASSERT_EQ(VxApHostDialogPdfDocPwd::instance().showDialog(&params), Vexo::eOk);
  EXPECT_EQ(params.returnCode(), 1);
  EXPECT_EQ(params.getPdfPwd().str(), u"top secret");
  const std::string text = printed();
  EXPECT_NE(text.find("plan.pdf"), std::string::npos);
  EXPECT_EQ(text.find("secret"), std::string::npos);
}

TEST_F(PdfPasswordConsole, PermissionsDialogAndCancelling) {
  // The first dialog takes "owner", the second the empty line, and the third finds nothing left to
  // read.
  VxEdInput::current().setText("owner\n\n");
  VxApHostDialogPdfPasswordParams first;
  ASSERT_EQ(VxApHostDialogPdfPermsPwd::instance().showDialog(&first), Vexo::eOk);
  EXPECT_EQ(first.returnCode(), 1);
  EXPECT_EQ(first.getPdfPwd().str(), u"owner");
  VxApHostDialogPdfPasswordParams empty;  // an empty answer cancels
  ASSERT_EQ(VxApHostDialogPdfPermsPwd::instance().showDialog(&empty), Vexo::eOk);
  EXPECT_NE(empty.returnCode(), 1);
  VxApHostDialogPdfPasswordParams ended;  // so does the end of input
  ASSERT_EQ(VxApHostDialogPdfDocPwd::instance().showDialog(&ended), Vexo::eOk);
  EXPECT_NE(ended.returnCode(), 1);
}

TEST_F(PdfPasswordConsole, DenyFlagRefusesWithoutReadingAPassword) {
  VxEdInput::current().setText("pw\n");
  VxApHostDialogPdfPasswordParams params;
  params.denyPwd(true);
  ASSERT_EQ(VxApHostDialogPdfDocPwd::instance().showDialog(&params), Vexo::eOk);
  EXPECT_NE(params.returnCode(), 1);
  EXPECT_TRUE(params.getPdfPwd().isEmpty());
  // The queued line is still there, which proves that the dialog refused before it read any input.
  std::string next;
  EXPECT_TRUE(VxEdInput::current().nextAnswer(next));
  EXPECT_EQ(next, "pw");
}

TEST(PdfDefaultPassword, IsReadFromTheUserProfileAndEmptyWhenUnset) {
  const fs::path home = fs::temp_directory_path() / ("vx_access_home_" + std::to_string(::getpid()));
  fs::create_directories(home);
  const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  // Copied now, because the setenv below may invalidate the text getenv returned; afterwards
  // oldXdg is only tested for null.
  const std::string oldXdgText = oldXdg ? oldXdg : "";
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  resetPdfHostSeams();
  EXPECT_TRUE(pdfHostSeams().readProfileString(u"VxTvqMarkupCore", u"PdfDefaultPassword").isEmpty());
  CKyUiRegistryWriteAccess key(HKEY_CURRENT_USER,
                               VxString(kVxProductRegistryRoot) + VxString(u"\\VxTvqMarkupCore"));
  ASSERT_TRUE(key.writeString(VxString(u"PdfDefaultPassword"), VxString(u"wxyz")));
  EXPECT_EQ(pdfHostSeams().readProfileString(u"VxTvqMarkupCore", u"PdfDefaultPassword").str(), u"wxyz");
  setenv("HOME", oldHome.c_str(), 1);
  if (oldXdg) {
    setenv("XDG_CONFIG_HOME", oldXdgText.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
  std::error_code ec;
  fs::remove_all(home, ec);
}

}  // namespace
