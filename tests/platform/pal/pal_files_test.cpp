// Temporary files with their prefix, reading only regular files, replacing files safely,
// memory-mapped files and the memory figures.
#include "pal/pal_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "pal/pal_package.h"  // both headers together: one FileSystem

namespace PAL = Brenmoor::Quarnix::PAL;

namespace {

TEST(PalFilesTest, TemporaryFilesAreUniqueAndCarryTheirPrefix) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "pal_files_test";
  std::filesystem::create_directories(dir);
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    // Files stay in place until the loop is over, so each call has to find a name that the earlier
    // ones have not taken.
    VxString path = PAL::FileSystem::createTempFile(VxString::fromUtf8(dir.string()), u"PDF");
    ASSERT_FALSE(path.isEmpty());
    std::filesystem::path p(path.toUtf8());
    EXPECT_EQ(p.parent_path(), dir);
    EXPECT_TRUE(p.filename().string().starts_with("PDF"));
    EXPECT_TRUE(std::filesystem::exists(p));
    EXPECT_EQ(std::filesystem::file_size(p), 0u);
    names.insert(p.string());
  }
  // The set drops duplicates, so 20 entries prove that all 20 names differ.
  EXPECT_EQ(names.size(), 20u);
  EXPECT_TRUE(PAL::FileSystem::createTempFile(u"/nonexistent/folder", u"PDF").isEmpty());
  // A prefix with a path in it is refused, since "../PDF" would put the file outside the folder
  // asked for. Failure is reported as an empty path.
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
    // A mapping of no bytes is refused, and the same object can still be used for the valid create
    // that follows.
    EXPECT_FALSE(map.create(path, 0));
    ASSERT_TRUE(map.create(path, 4096 * 3));
    ASSERT_TRUE(map.writable());
    // The cast keeps the low byte, so offset 1000 holds 7000 mod 256 = 88, which is checked after
    // reopening.
    for (uint64_t i = 0; i < map.size(); ++i) map.data()[i] = static_cast<uint8_t>(i * 7);
    // The writing map is unlocked and destroyed before the file is opened again, so the read below
    // goes through a mapping of its own.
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

class PalUserFiles : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir = std::filesystem::temp_directory_path() / ("pal_user_files_" + std::to_string(::getpid()));
    // Process ids are reused, and a run that ended early leaves its folder behind; old files would
    // upset the exact listing of names.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  static std::string contents(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static mode_t modeOf(const std::filesystem::path& p) {
    struct stat st;
    // Keeps the permission bits along with set-user-id, set-group-id and sticky. stat follows
    // links, and a path it cannot read gives 0, which matches none of the modes expected below.
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
  }
  // The names in the folder: a save leaves no temporary file behind, whatever happens.
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
  }
  VxString at(const std::string& name) const { return VxString::fromUtf8((dir / name).string()); }
  std::filesystem::path dir;
};

TEST_F(PalUserFiles, ReplaceKeepsModeWritesThroughLinksAndRefusesWhatIsNotAFile) {
  // The unnamed stream is destroyed at the end of the statement, so the text is on file before the
  // next step.
  std::ofstream(dir / "private.dxf") << "old";
  std::filesystem::permissions(dir / "private.dxf", std::filesystem::perms(0600));
  std::ofstream(dir / "named.dxf") << "old";
  // A relative target is resolved from the link's own folder, not the working directory; the next
  // link has an absolute target that does not exist yet.
  std::filesystem::create_symlink("named.dxf", dir / "link.dxf");
  std::filesystem::create_symlink(dir / "made-through-link.dxf", dir / "dangling.dxf");
  std::ofstream(dir / "readonly.dxf") << "old";
  std::filesystem::permissions(dir / "readonly.dxf", std::filesystem::perms(0444));
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder");

  struct Case {
    const char* name;
    VxString path;
    bool saved;
    const char* reason;
    // Runs after the save and looks at what the return value cannot show, such as whether a link
    // is still a link or a refused object is still there.
    std::function<void()> check;
  } cases[] = {
      {"a new file takes the usual mode", at("new.dxf"), true, "",
       [&] {
         // The mask can only be read by setting it, so it is set to 0 and put back at once. With a
         // mask of 022 the expected mode is 0666 & ~022 = 0644.
         mode_t mask = ::umask(0);
         ::umask(mask);
         EXPECT_EQ(modeOf(dir / "new.dxf"), 0666 & ~mask);
       }},
      {"an existing file keeps its mode", at("private.dxf"), true, "",
       [&] { EXPECT_EQ(modeOf(dir / "private.dxf"), 0600u); }},
      {"a link is saved through to its file", at("link.dxf"), true, "",
       [&] {
         // Renaming a finished file onto the link's own path would replace the link and leave
         // named.dxf with its old text; both checks together rule that out.
         EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.dxf"));
         EXPECT_EQ(contents(dir / "named.dxf"), "new");
       }},
      {"a dangling link makes the file it names", at("dangling.dxf"), true, "",
       [&] {
         EXPECT_TRUE(std::filesystem::is_symlink(dir / "dangling.dxf"));
         EXPECT_EQ(contents(dir / "made-through-link.dxf"), "new");
       }},
      {"a FIFO is refused and stays", at("fifo"), false, "not a regular file",
       [&] { EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo")); }},
      {"a device is refused", u"/dev/null", false, "not a regular file",
       [&] { EXPECT_TRUE(std::filesystem::is_character_file("/dev/null")); }},
      {"a folder is refused", at("folder"), false, "folder",
       [&] { EXPECT_TRUE(std::filesystem::is_directory(dir / "folder")); }},
      {"no name", VxString(), false, "no file name", [] {}},
      {"a NUL in the name", VxString(std::u16string(u"cut\0off.dxf", 11)), false, "NUL",
       [&] {
         // A name cut at the NUL would become "cut", either in the test folder or, being relative,
         // in the working directory, so both places are checked.
         EXPECT_FALSE(std::filesystem::exists(dir / "cut"));
         EXPECT_FALSE(std::filesystem::exists("cut"));
       }},
      {"a missing folder", at("missing/x.dxf"), false, "cannot create", [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VxString reason;
    EXPECT_EQ(PAL::FileSystem::replaceFile(c.path, "new", &reason), c.saved) << reason.toUtf8();
    if (c.saved) {
      EXPECT_EQ(contents(std::filesystem::path(c.path.toUtf8())), "new");
    } else {
      EXPECT_NE(reason.toUtf8().find(c.reason), std::string::npos) << reason.toUtf8();
    }
    c.check();
  }
  // Read-only for everyone: refused, for the superuser too.
  VxString reason;
  // The superuser can open a file whatever its mode, and a rename needs write access only to the
  // folder, so the refusal has to come from looking at the mode bits.
  EXPECT_FALSE(PAL::FileSystem::replaceFile(at("readonly.dxf"), "new", &reason));
  EXPECT_NE(reason.toUtf8().find("read-only"), std::string::npos) << reason.toUtf8();
  EXPECT_EQ(contents(dir / "readonly.dxf"), "old");
  // Seven of the names were set up above and two, new.dxf and made-through-link.dxf, come from
  // saves. The listing is exact, so a leftover from a refused save would show as well.
  EXPECT_EQ(names(),
            (std::set<std::string>{"dangling.dxf", "fifo", "folder", "link.dxf", "made-through-link.dxf",
                                   "named.dxf", "new.dxf", "private.dxf", "readonly.dxf"}));
}

TEST_F(PalUserFiles, ReadTakesRegularFilesOnlyAndBoundsWhatItTakes) {
  std::ofstream(dir / "plan.dxf") << "0123456789";
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);  // no writer: reading it would wait forever
  struct Case {
    const char* name;
    VxString path;
    // The limit is inclusive: the ten bytes of plan.dxf are read with a limit of 10 and refused
    // with 9.
    uint64_t limit;
    const char* reason;  // empty: read
  } cases[] = {
      {"a regular file", at("plan.dxf"), 10, ""},
      {"a file over the limit", at("plan.dxf"), 9, "larger than 9 bytes"},
      {"a FIFO", at("fifo"), 100, "not a regular file"},
      {"an endless device", u"/dev/zero", 100, "not a regular file"},
      {"a folder", VxString::fromUtf8(dir.string()), 100, "folder"},
      {"a missing file", at("none.dxf"), 100, "No such file"},
      {"no name", VxString(), 100, "no file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting with old text shows that a refused read empties the output, so a caller never takes
    // earlier contents for the file's.
    std::string out = "stale";
    VxString reason;
    bool read = PAL::FileSystem::readRegularFile(c.path, c.limit, out, &reason);
    // An empty reason in the table marks the case that should succeed.
    EXPECT_EQ(read, *c.reason == 0) << reason.toUtf8();
    EXPECT_EQ(out, read ? "0123456789" : "");
    if (!read) {
      EXPECT_NE(reason.toUtf8().find(c.reason), std::string::npos) << reason.toUtf8();
    }
  }
}

TEST(PalFilesTest, MemoryFiguresAndDocumentsFolder) {
  EXPECT_GT(PAL::Memory::totalPhysical(), 0u);
  EXPECT_GT(PAL::Memory::availablePhysical(), 0u);
  EXPECT_LE(PAL::Memory::availablePhysical(), PAL::Memory::totalPhysical());
  // The environment belongs to the whole process, so HOME is saved here and put back after the
  // check. The test for null is needed because a std::string cannot be built from a null pointer.
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", "/tmp/pal_home", 1);
  ::unsetenv("XDG_DOCUMENTS_DIR");
  // The path is built from HOME, and nothing in this test creates that folder, so the result does
  // not depend on its being there.
  EXPECT_EQ(PAL::FileSystem::getMyDocumentsPath(), VxString(u"/tmp/pal_home/Documents"));
  ::setenv("HOME", home.c_str(), 1);
  EXPECT_FALSE(PAL::Process::isTrevane());
}

}  // namespace
