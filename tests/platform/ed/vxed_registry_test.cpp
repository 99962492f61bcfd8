// The profile registry: typed values, deletion, and a rewrite that survives a crash.
#include "ed/vxed_registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// A private configuration folder for one test.
class RegistryTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() / ("vxed_registry_" + std::to_string(::getpid()));
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    ::setenv("XDG_CONFIG_HOME", m_dir.c_str(), 1);
    ::setenv("HOME", m_dir.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }
  std::filesystem::path m_dir;
};

// Runs body(c) in `count` child processes at once; each ends with exit status 0 when body is
// true. Expects every child to end so.
template <class Body>
void inChildren(int count, Body body) {
  std::vector<pid_t> children;
  for (int c = 0; c < count; ++c) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(body(c) ? 0 : 1);
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
}

const VxString kKey(u"Software\\Brenmoor\\Vexo\\Profiles\\Dialogs\\PDFZYLTEXTSETTINGS");

TEST_F(RegistryTest, ValuesAreReadBackOnlyWithTheirType) {
  EXPECT_FALSE(CKyUiRegistryAccess(HKEY_CURRENT_USER, kKey).isOpen());
  CKyUiRegistryWriteAccess write(HKEY_CURRENT_USER, kKey);
  ASSERT_TRUE(write.writeString(u"FontNameMRU0", u"simplex,"));
  ASSERT_TRUE(write.writeDword(u"FontEnabled0", 1));
  ASSERT_TRUE(write.writeString(u"SampleText", u"tab\there\nnew line \\ back"));

  CKyUiRegistryAccess read(HKEY_CURRENT_USER, kKey);
  ASSERT_TRUE(read.isOpen());
  VxString s;
  uint32_t n = 0;
  EXPECT_TRUE(read.readString(u"fontnamemru0", s));  // names match without regard to case
  EXPECT_EQ(s, VxString(u"simplex,"));
  EXPECT_FALSE(read.readDword(u"FontNameMRU0", n));   // a string is not a number
  EXPECT_FALSE(read.readString(u"FontEnabled0", s));  // nor a number a string
  EXPECT_TRUE(read.readDword(u"FontEnabled0", n));
  EXPECT_EQ(n, 1u);
  EXPECT_TRUE(read.readString(u"SampleText", s));
  EXPECT_EQ(s, VxString(u"tab\there\nnew line \\ back"));
  EXPECT_FALSE(read.readString(u"Missing", s));
  EXPECT_EQ(read.valueType(u"FontEnabled0"), REG_DWORD);
  // A parent key exists once a key below it was written.
  EXPECT_TRUE(CKyUiRegistryAccess(HKEY_CURRENT_USER, u"software\\brenmoor\\vexo\\Profiles").isOpen());

  // Overwriting changes the type with the value.
  ASSERT_TRUE(write.writeDword(u"SampleText", 7));
  EXPECT_FALSE(read.readString(u"SampleText", s));

  CKyUiRegistryDeleteAccess del(HKEY_CURRENT_USER, kKey);
  EXPECT_TRUE(del.deleteValue(u"SampleText"));
  EXPECT_FALSE(del.deleteValue(u"SampleText"));
  EXPECT_FALSE(read.readDword(u"SampleText", n));
  EXPECT_TRUE(read.readDword(u"FontEnabled0", n));
  EXPECT_FALSE(CKyUiRegistryDeleteAccess(HKEY_CURRENT_USER, u"").deleteValue(u"x"));
}

TEST_F(RegistryTest, UnnamedValueAndKeyDeletion) {
  VxString profiles(u"Software\\Brenmoor\\Vexo\\Profiles");
  ASSERT_TRUE(CKyUiRegistryWriteAccess(HKEY_CURRENT_USER, profiles).writeString(u"", u"Drafting"));
  ASSERT_TRUE(CKyUiRegistryWriteAccess(HKEY_CURRENT_USER, kKey).writeDword(u"A", 2));
  VxString name;
  EXPECT_TRUE(CKyUiRegistryAccess(HKEY_CURRENT_USER, profiles).readString(u"", name));
  EXPECT_EQ(name, VxString(u"Drafting"));
  EXPECT_TRUE(CKyUiRegistryDeleteAccess(HKEY_CURRENT_USER, profiles).deleteKey());
  EXPECT_FALSE(CKyUiRegistryAccess(HKEY_CURRENT_USER, kKey).isOpen());
}

TEST_F(RegistryTest, CrashWhileWritingKeepsTheOldContent) {
  CKyUiRegistryWriteAccess write(HKEY_CURRENT_USER, kKey);
  ASSERT_TRUE(write.writeString(u"FontNameMRU0", u"simplex,"));
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    vxedProfileCrashAfterBytesForTest(20);
    CKyUiRegistryWriteAccess(HKEY_CURRENT_USER, kKey).writeString(u"FontNameMRU0", u"romans,");
    ::_exit(0);  // not reached: the write stops the process
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 70);
  VxString s;
  EXPECT_TRUE(CKyUiRegistryAccess(HKEY_CURRENT_USER, kKey).readString(u"FontNameMRU0", s));
  EXPECT_EQ(s, VxString(u"simplex,"));
  // The half-written temporary file does not stand in the way of the next write.
  ASSERT_TRUE(write.writeString(u"FontNameMRU0", u"txt,"));
  EXPECT_TRUE(CKyUiRegistryAccess(HKEY_CURRENT_USER, kKey).readString(u"FontNameMRU0", s));
  EXPECT_EQ(s, VxString(u"txt,"));
}

TEST_F(RegistryTest, UnreadableFileIsNeverOverwritten) {
  std::string path = vxedProfileFilePath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  const char* cases[] = {"not a profile\n", "VXREG 1\ns\tname\tvalue before any key\n",
                         "VXREG 1\n[K]\nd\tn\t99999999999\n", "VXREG 1\n[K]\nq\tn\tv\n",
                         "VXREG 1\n[K]\ns\tbad\\q\tv\n"};
  for (const char* content : cases) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    CKyUiRegistryWriteAccess write(HKEY_CURRENT_USER, u"K");
    EXPECT_FALSE(write.writeString(u"n", u"v")) << content;
    VxString s;
    EXPECT_FALSE(CKyUiRegistryAccess(HKEY_CURRENT_USER, u"K").readString(u"n", s)) << content;
    std::ifstream in(path, std::ios::binary);
    std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, content);
  }
}

TEST_F(RegistryTest, WritersInSeveralProcessesKeepEachOthersValues) {
  inChildren(4, [](int c) {
    bool ok = true;
    for (int i = 0; i < 10; ++i)
      ok = CKyUiRegistryWriteAccess(HKEY_CURRENT_USER, kKey)
               .writeDword(VxString::format(u"W%d_%d", c, i), 1) &&
           ok;
    return ok;
  });
  CKyUiRegistryAccess read(HKEY_CURRENT_USER, kKey);
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < 10; ++i) {
      uint32_t n = 0;
      EXPECT_TRUE(read.readDword(VxString::format(u"W%d_%d", c, i), n)) << c << " " << i;
    }
}

// A load, edit and save of a list under the profile lock: four processes each appending one
// entry to a list held in several values keep all four entries.
TEST_F(RegistryTest, ALockedReadEditSaveKeepsEveryProcesssChange) {
  inChildren(4, [](int c) {
    const VxEdProfileLock lock;
    uint32_t n = 0;
    CKyUiRegistryAccess(HKEY_CURRENT_USER, kKey).readDword(u"Count", n);
    ::usleep(20000);  // long enough for the others to try to read the same count
    CKyUiRegistryWriteAccess write(HKEY_CURRENT_USER, kKey);
    return write.writeDword(VxString::format(u"Item%u", n), static_cast<uint32_t>(c)) &&
           write.writeDword(u"Count", n + 1);
  });
  CKyUiRegistryAccess read(HKEY_CURRENT_USER, kKey);
  uint32_t count = 0;
  ASSERT_TRUE(read.readDword(u"Count", count));
  EXPECT_EQ(count, 4u);
  std::vector<bool> seen(4, false);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t who = 99;
    ASSERT_TRUE(read.readDword(VxString::format(u"Item%u", i), who));
    ASSERT_LT(who, 4u);
    seen[who] = true;
  }
  EXPECT_EQ(seen, std::vector<bool>(4, true));
}

// A FIFO (or any file that is not a regular file) as the profile is refused at once: reading
// finds nothing, writing fails, and nothing waits for a writer at the other end.
TEST_F(RegistryTest, AFifoAsTheProfileIsRefusedWithoutWaiting) {
  const std::string path = vxedProfileFilePath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  inChildren(1, [](int) {
    ::alarm(10);  // a hang ends the child with a signal instead of the test
    VxString s;
    const bool read = CKyUiRegistryAccess(HKEY_CURRENT_USER, kKey).readString(u"n", s);
    const bool wrote = CKyUiRegistryWriteAccess(HKEY_CURRENT_USER, kKey).writeString(u"n", u"v");
    return !read && !wrote;
  });
  struct stat st;
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
