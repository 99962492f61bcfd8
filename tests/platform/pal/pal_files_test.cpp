// Temporary files with their prefix, memory-mapped files and the memory figures.
#include "pal/pal_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace PAL = Brenmoor::Quarnix::PAL;

namespace {

TEST(PalFilesTest, TemporaryFilesAreUniqueAndCarryTheirPrefix) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "pal_files_test";
  std::filesystem::create_directories(dir);
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    VxString path = PAL::FileSystem::createTempFile(VxString::fromUtf8(dir.string()), u"PDF");
    ASSERT_FALSE(path.isEmpty());
    std::filesystem::path p(path.toUtf8());
    EXPECT_EQ(p.parent_path(), dir);
    EXPECT_TRUE(p.filename().string().starts_with("PDF"));
    EXPECT_TRUE(std::filesystem::exists(p));
    EXPECT_EQ(std::filesystem::file_size(p), 0u);
    names.insert(p.string());
  }
  EXPECT_EQ(names.size(), 20u);
  EXPECT_TRUE(PAL::FileSystem::createTempFile(u"/nonexistent/folder", u"PDF").isEmpty());
  EXPECT_TRUE(PAL::FileSystem::createTempFile(VxString::fromUtf8(dir.string()), u"../PDF").isEmpty());
  for (const std::string& n : names) EXPECT_TRUE(PAL::FileSystem::removeFile(VxString::fromUtf8(n)));
  std::filesystem::remove_all(dir);
  EXPECT_FALSE(PAL::FileSystem::tempFolder().isEmpty());
}

TEST(PalFilesTest, MappedFileIsWrittenThenReadBack) {
  VxString path = PAL::FileSystem::createTempFile(VxString(), u"PDF");
  ASSERT_FALSE(path.isEmpty());
  {
    PAL::MappedFile map;
    EXPECT_FALSE(map.create(path, 0));
    ASSERT_TRUE(map.create(path, 4096 * 3));
    ASSERT_TRUE(map.writable());
    for (uint64_t i = 0; i < map.size(); ++i) map.data()[i] = static_cast<uint8_t>(i * 7);
    map.unlock();
  }
  PAL::MappedFile read;
  ASSERT_TRUE(read.openRead(path));
  EXPECT_EQ(read.size(), 4096u * 3);
  EXPECT_FALSE(read.writable());
  EXPECT_EQ(read.data()[1000], static_cast<uint8_t>(1000 * 7));
  EXPECT_FALSE(PAL::MappedFile().openRead(path, 4096 * 4));  // asks for more than the file holds
  read.close();
  EXPECT_FALSE(read.isOpen());
  EXPECT_TRUE(PAL::FileSystem::removeFile(path));
  EXPECT_FALSE(PAL::MappedFile().openRead(path));
}

TEST(PalFilesTest, MemoryFiguresAndDocumentsFolder) {
  EXPECT_GT(PAL::Memory::totalPhysical(), 0u);
  EXPECT_GT(PAL::Memory::availablePhysical(), 0u);
  EXPECT_LE(PAL::Memory::availablePhysical(), PAL::Memory::totalPhysical());
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", "/tmp/pal_home", 1);
  ::unsetenv("XDG_DOCUMENTS_DIR");
  EXPECT_EQ(PAL::FileSystem::getMyDocumentsPath(), VxString(u"/tmp/pal_home/Documents"));
  ::setenv("HOME", home.c_str(), 1);
  EXPECT_FALSE(PAL::Process::isTrevane());
}

}  // namespace
