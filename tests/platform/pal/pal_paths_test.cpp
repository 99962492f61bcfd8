// What lies at a path, making folders, absolute paths, environment values and the installed
// font families, as the modules ask the platform for them; names that are not UTF-8 included.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "pal/pal_files.h"
#include "pal/pal_fonts.h"

namespace PAL = Brenmoor::Quarnix::PAL;
namespace fs = std::filesystem;

namespace {

// Gives every test a fresh folder holding one entry of each kind the path calls must tell apart: a
// folder, a plain file, a file whose name is not UTF-8, and a pipe.
class PalPathsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("pal_paths_test_" + std::to_string(::getpid()));
    // A run that was cut short may have left a folder under the same process id; its files would
    // upset the listing and rename checks.
    fs::remove_all(dir);
    fs::create_directories(dir / "folder");
    std::ofstream(dir / "file") << "x";
    std::ofstream(dir / "caf\xE9") << "x";  // Latin-1, not UTF-8
    // A pipe exists but is neither folder nor regular file, so "not a folder" cannot be taken to
    // mean "a file".
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  }
  void TearDown() override { fs::remove_all(dir); }
  // The names handed in may hold bytes that are not UTF-8, and the conversion must carry them
  // through unchanged for the file to be found on disk.
  VxString at(const std::string& name) const { return VxString::fromUtf8((dir / name).string()); }

  fs::path dir;
};

TEST_F(PalPathsTest, FoldersAndRegularFilesAreToldApart) {
  struct Case {
    const char* name;
    bool folder, file;
  } cases[] = {
      {"folder", true, false}, {"file", false, true},     {"caf\xE9", false, true},
      {"fifo", false, false},  {"missing", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PAL::FileSystem::isFolder(at(c.name)), c.folder) << c.name;
    EXPECT_EQ(PAL::FileSystem::isRegularFile(at(c.name)), c.file) << c.name;
  }
  // An empty path answers no to both questions; it does not stand for the current folder.
  EXPECT_FALSE(PAL::FileSystem::isFolder(VxString()));
  EXPECT_FALSE(PAL::FileSystem::isRegularFile(VxString()));
}

TEST_F(PalPathsTest, FoldersAreMadeWithTheirParentsAndWritabilityIsAsked) {
  // Three levels are made in one call, and the middle name holds 0xFF, a byte that never occurs in
  // UTF-8. The next check looks for it with the standard library, so both sides must agree on the
  // raw bytes.
  EXPECT_TRUE(PAL::FileSystem::createFolders(at("a/b\xFF/c")));
  EXPECT_TRUE(fs::is_directory(dir / "a" / "b\xFF" / "c"));
  EXPECT_TRUE(PAL::FileSystem::createFolders(at("a")));  // already there
  // A regular file stands where a parent folder would be needed, so nothing can be made below it.
  EXPECT_FALSE(PAL::FileSystem::createFolders(at("file/below")));
  EXPECT_FALSE(PAL::FileSystem::createFolders(VxString()));
  EXPECT_TRUE(PAL::FileSystem::isWritableFolder(at("folder")));
  EXPECT_FALSE(PAL::FileSystem::isWritableFolder(at("missing")));
}

TEST_F(PalPathsTest, AbsolutePathsKeepTheBytesOfTheName) {
  const fs::path here = fs::current_path();
  // The current folder belongs to the whole process. It is put back before the checks, so a
  // failing check cannot leave later tests in a folder that is about to be deleted.
  fs::current_path(dir);
  const VxString full = PAL::FileSystem::absolutePath(VxString::fromUtf8("caf\xE9"));
  fs::current_path(here);
  EXPECT_EQ(full.toUtf8(), (dir / "caf\xE9").string());
  EXPECT_TRUE(PAL::FileSystem::absolutePath(VxString()).isEmpty());
}

TEST(PalProcessTest, EnvironmentValuesAreReadAsTheyStand) {
  ::setenv("VX_PAL_TEST_VALUE", "Y", 1);
  std::string value;
  EXPECT_TRUE(PAL::Process::environment("VX_PAL_TEST_VALUE", value));
  EXPECT_EQ(value, "Y");
  ::setenv("VX_PAL_TEST_VALUE", "", 1);
  // A variable set to nothing still counts as set: the call returns true and must overwrite the
  // "Y" left in value from before. Only the return value tells this case from an unset variable.
  EXPECT_TRUE(PAL::Process::environment("VX_PAL_TEST_VALUE", value));
  EXPECT_EQ(value, "");
  ::unsetenv("VX_PAL_TEST_VALUE");
  EXPECT_FALSE(PAL::Process::environment("VX_PAL_TEST_VALUE", value));
  // A null name is answered like an unset variable.
  EXPECT_FALSE(PAL::Process::environment(nullptr, value));
}

TEST_F(PalPathsTest, FilesAreRenamedAndFoldersListed) {
  EXPECT_TRUE(PAL::FileSystem::renameFile(at("file"), at("folder/moved")));
  EXPECT_FALSE(fs::exists(dir / "file"));
  EXPECT_TRUE(fs::is_regular_file(dir / "folder" / "moved"));
  EXPECT_FALSE(PAL::FileSystem::renameFile(at("missing"), at("other")));
  EXPECT_FALSE(PAL::FileSystem::renameFile(VxString(), at("other")));
  std::vector<VxString> entries = PAL::FileSystem::folderEntries(at("folder"));
  ASSERT_EQ(entries.size(), 1u);
  // Entries come back with the folder's path in front, not as bare names, so they can be passed
  // straight to the other calls.
  EXPECT_EQ(entries[0].toUtf8(), (dir / "folder" / "moved").string());
  // Listing something that is not a folder, or is not there, gives an empty list, the same answer
  // as an empty folder.
  EXPECT_TRUE(PAL::FileSystem::folderEntries(at("fifo")).empty());
  EXPECT_TRUE(PAL::FileSystem::folderEntries(at("missing")).empty());
}

TEST(PalPathTest, PathsAreTakenApartAndJoinedWithoutTheDisk) {
  // The extension starts at the last dot, so "b.tar.gz" splits into "b.tar" and ".gz". A leading
  // dot starts no extension: ".hidden" is all stem.
  struct Case {
    const char *path, *parent, *name, *stem, *extension;
    bool absolute;
  } cases[] = {
      {"/a/b.txt", "/a", "b.txt", "b", ".txt", true},
      {"b", "", "b", "b", "", false},
      {"a/.hidden", "a", ".hidden", ".hidden", "", false},
      {"a/b.tar.gz", "a", "b.tar.gz", "b.tar", ".gz", false},
      {"", "", "", "", "", false},
  };
  for (const Case& c : cases) {
    const VxString p = VxString::fromUtf8(c.path);
    EXPECT_EQ(PAL::Path::parentFolder(p).toUtf8(), c.parent) << c.path;
    EXPECT_EQ(PAL::Path::fileName(p).toUtf8(), c.name) << c.path;
    EXPECT_EQ(PAL::Path::stem(p).toUtf8(), c.stem) << c.path;
    EXPECT_EQ(PAL::Path::extension(p).toUtf8(), c.extension) << c.path;
    EXPECT_EQ(PAL::Path::isAbsolute(p), c.absolute) << c.path;
  }
  EXPECT_EQ(PAL::Path::join(u"a", u"b").toUtf8(), "a/b");
  // A slash already at the end of the first part is not doubled.
  EXPECT_EQ(PAL::Path::join(u"a/", u"b").toUtf8(), "a/b");
  // An absolute second part replaces the first instead of being appended to it.
  EXPECT_EQ(PAL::Path::join(u"a", u"/b").toUtf8(), "/b");
  // The "." is dropped, the double slash counts as one, and ".." takes away "b", which leaves
  // "/a/c". Nothing here exists on disk, so the work is on the text alone.
  EXPECT_EQ(PAL::Path::normal(u"/a/./b//../c").toUtf8(), "/a/c");
}

TEST(PalProcessTest, TheCacheFolderComesFromTheEnvironment) {
  std::string cache, home;
  // The flags remember whether each variable was set at all, so that one that was unset stays
  // unset at the end and does not come back as an empty string.
  const bool hadCache = PAL::Process::environment("XDG_CACHE_HOME", cache);
  const bool hadHome = PAL::Process::environment("HOME", home);
  ::setenv("XDG_CACHE_HOME", "/c", 1);
  ::setenv("HOME", "/h/", 1);
  // XDG_CACHE_HOME is used as it stands and wins over HOME.
  EXPECT_EQ(PAL::FileSystem::userCacheFolder().toUtf8(), "/c");
  ::setenv("XDG_CACHE_HOME", "", 1);
  // An empty XDG_CACHE_HOME counts as unset, so ".cache" below HOME is used; the slash at the end
  // of "/h/" is not doubled.
  EXPECT_EQ(PAL::FileSystem::userCacheFolder().toUtf8(), "/h/.cache");
  ::unsetenv("XDG_CACHE_HOME");
  ::unsetenv("HOME");
  // With neither variable there is no folder to name, and callers get an empty path to check for.
  EXPECT_TRUE(PAL::FileSystem::userCacheFolder().isEmpty());
  if (hadCache) ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  if (hadHome) ::setenv("HOME", home.c_str(), 1);
}

TEST(PalFontsTest, InstalledFamiliesAreSortedAndEachListedOnce) {
  const std::vector<std::string> families = PAL::FontProvider::get()->installedFamilies();
  EXPECT_FALSE(families.empty()) << "the machine's fonts (DejaVu at least) are installed";
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
  // adjacent_find sees equal names only when they are neighbours, so this proves there are no
  // duplicates only together with the sorted check before it.
  EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end());
}

}  // namespace
