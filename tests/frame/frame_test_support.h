// A fixture for tests of the module's frame: a temporary resource folder, the host settings
// put back after each test, and the module unloaded when a test leaves it initialised.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ed/vxed_command_stack.h"
#include "pal/pal_package.h"
#include "rx/vxdb_host_services.h"
#include "rx/vxrx_dynamic_linker.h"
#include "vxtvq_frame.h"

class FrameTest : public ::testing::Test {
protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    m_dir = fs::temp_directory_path() / ("vx_frame_" + std::to_string(::getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / "res");
    fs::create_directories(m_dir / "support");
    m_resDir = Brenmoor::Quarnix::PAL::PackageUtils::resDir();
    m_moduleFolder = vxrxDynamicLinker()->moduleFolder();
    setResourceFolder(m_dir / "res");
  }
  void TearDown() override {
    unloadApp();
    Brenmoor::Quarnix::PAL::PackageUtils::setResDir(m_resDir);
    vxrxDynamicLinker()->setModuleFolder(m_moduleFolder);
    vxdbHostApplicationServices()->setSupportFolders({});
    std::filesystem::remove_all(m_dir);
  }
  void setResourceFolder(const std::filesystem::path& folder) {
    Brenmoor::Quarnix::PAL::PackageUtils::setResDir(VxString::fromUtf8(folder.string()));
  }
  // The message table the build made, copied into a folder of the test.
  void copyResourceModuleTo(const std::filesystem::path& folder) {
    std::filesystem::copy_file(std::filesystem::path(VX_TEST_BIN_DIR) / "res" / "VxTvqMarkupUiRes.dll",
                               folder / "VxTvqMarkupUiRes.dll",
                               std::filesystem::copy_options::overwrite_existing);
  }
  static VxEdCommand* command(const char16_t* name) { return vxedCommandStack()->lookupGlobalCmd(name); }

  std::filesystem::path m_dir;
  VxString m_resDir;
  std::string m_moduleFolder;
};
