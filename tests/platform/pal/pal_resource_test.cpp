// The resource loader: message tables read as data, counted loads, and loadString.
#include "pal/pal_resource.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "pal/pal_package.h"

namespace fs = std::filesystem;
namespace PAL = Brenmoor::Quarnix::PAL;

namespace {

// Points the resource folder, a setting shared by the whole process, at a temporary folder for one
// test and puts the earlier one back afterwards.
class ResourceFolder : public ::testing::Test {
protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("vx_res_" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
    // The old setting has to be read before it is replaced, or TearDown would have nothing to go
    // back to.
    m_previous = PAL::PackageUtils::resDir();
    PAL::PackageUtils::setResDir(VxString::fromUtf8(m_dir.string()));
  }
  void TearDown() override {
    PAL::PackageUtils::setResDir(m_previous);
    fs::remove_all(m_dir);
  }
  // Writes in binary mode so that the bytes reach the disk as given. The stream is a temporary
  // that closes at the end of the statement, so the file is complete when the loader reads it.
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(m_dir / name, std::ios::binary) << bytes;
  }
  fs::path m_dir;
  VxString m_previous;
};

}  // namespace

TEST(VxResourceModule, ParsesAMessageTable) {
  // After the header line, each entry is a number, a tab and a text. Lines with no usable number
  // are passed over without failing the table: "x9", a missing number, and 99999999999, which does
  // not fit in 32 bits. The last line counts even without a line end.
  auto m = VxResourceModule::parse(
      "VXRES 1\n"
      "# a comment\n"
      "124\t-PDFIMPORT\n"
      "7\tline one\\nline two\\ttabbed \\\\ and \\q\r\n"
      "8\t\n"
      "x9\tnot a number\n"
      "\tno number\n"
      "99999999999\ttoo large\n"
      "124\tsecond text for 124\n"
      "5001\tlast line without newline",
      "test");
  ASSERT_NE(m, nullptr);
  // In text 7 the escapes become a line break, a tab and one backslash, the unknown escape \q
  // gives plain "q", and the carriage return before the line end is dropped. Text 8 is present but
  // empty, which differs from an absent text.
  struct Case {
    uint32_t id;
    const char16_t* text;  // null: no such text
  } cases[] = {{124, u"-PDFIMPORT"}, {7, u"line one\nline two\ttabbed \\ and \\q"}, {8, u""},
               {9, nullptr},         {5001, u"last line without newline"},          {0, nullptr}};
  for (const Case& c : cases) {
    const VxString* text = m->text(c.id);
    if (!c.text) {
      EXPECT_EQ(text, nullptr) << c.id;
    } else {
      ASSERT_NE(text, nullptr) << c.id;
      EXPECT_EQ(*text, VxString(c.text)) << c.id;
    }
  }
  // The entries are 124, 7, 8 and 5001. The second line for 124 adds nothing, and the first text
  // stays.
  EXPECT_EQ(m->size(), 4u);
}

TEST(VxResourceModule, RefusesWhatIsNotAMessageTable) {
  EXPECT_EQ(VxResourceModule::parse("", "x"), nullptr);
  // The version is part of the header: a table marked 2 is refused even though its entry looks
  // like those of version 1.
  EXPECT_EQ(VxResourceModule::parse("VXRES 2\n1\ta\n", "x"), nullptr);
  EXPECT_EQ(VxResourceModule::parse("\x7f"
                                    "ELF\x02\x01\x01",
                                    "x"),
            nullptr);
}

// Two loads of one file share a module, which lives until it has been freed twice.
TEST_F(ResourceFolder, LoadsByNameFromTheResourceFolderAndCountsLoads) {
  write("Msgs.dll", "VXRES 1\n5\tfive\n");
  VxResourceModule* a = VxUtResource::loadDll(u"Msgs.dll");
  ASSERT_NE(a, nullptr);
  // The full path leads to the same file as the bare name looked up in the resource folder, so
  // this raises the load count and makes no second module.
  VxResourceModule* b = VxUtResource::loadDll(VxString::fromUtf8((m_dir / "Msgs.dll").string()));
  EXPECT_EQ(a, b);  // the same file gives the same handle

  VxString s(u"unchanged");
  EXPECT_TRUE(s.loadString(VxRxResourceInstance(a), 5));
  EXPECT_EQ(s, VxString(u"five"));
  // A missing number returns false and leaves the string as it was, so a caller may set a default
  // text beforehand.
  EXPECT_FALSE(s.loadString(VxRxResourceInstance(a), 6));
  EXPECT_EQ(s, VxString(u"five"));
  EXPECT_FALSE(s.loadString(VxRxResourceInstance(), 5));  // no current module
  // An instance without a handle stands for the current module, so the call that failed just
  // before now finds its text.
  VxUtResource::setCurrentHandle(a);
  EXPECT_TRUE(s.loadString(VxRxResourceInstance(), 5));

  EXPECT_TRUE(VxUtResource::freeDll(a));
  EXPECT_TRUE(s.loadString(VxRxResourceInstance(a), 5));  // one load is left
  // This gives back the second load. The handle is gone after it, and a further free of it is
  // refused.
  EXPECT_TRUE(VxUtResource::freeDll(b));
  EXPECT_FALSE(VxUtResource::freeDll(a));  // gone
  // Freeing the module for good also clears it as the current one, so no stale handle stays
  // behind.
  EXPECT_EQ(VxUtResource::currentHandle(), nullptr);
}

TEST_F(ResourceFolder, NeverLoadsCodeOrMissingFiles) {
  // The file has the right name and place but begins like an ELF binary. The loader goes by the
  // content and not by the .dll ending.
  write("Code.dll",
        "\x7f"
        "ELF\x02\x01\x01\x00 not a table");
  struct Case {
    const char* name;
    std::u16string file;
  } cases[] = {
      {"shared object", u"Code.dll"},
      {"missing", u"Missing.dll"},
      {"empty name", u""},
      {"a folder", VxString::fromUtf8(m_dir.string()).str()},
  };
  for (const Case& c : cases) EXPECT_EQ(VxUtResource::loadDll(c.file.c_str()), nullptr) << c.name;
  // A real shared object found by path is refused too.
  EXPECT_EQ(VxUtResource::loadDll(VxString::fromUtf8(std::string(VX_TEST_BIN_DIR) + "/libtvqcore.so")),
            nullptr);
}

TEST_F(ResourceFolder, BackslashPathsAreJoinedWithSlashes) {
  fs::create_directories(m_dir / "sub");
  std::ofstream(m_dir / "sub" / "R.dll") << "VXRES 1\n1\tone\n";
  // On Linux a backslash is an ordinary character in a file name. Unless the loader turns it into
  // a slash, this would name one oddly called file and not R.dll inside "sub".
  VxString path = VxString::fromUtf8(m_dir.string() + "\\sub\\R.dll");
  VxResourceModule* m = VxUtResource::loadDll(path);
  ASSERT_NE(m, nullptr);
  VxUtResource::freeDll(m);
}

TEST(PackageUtils, ResourceFolderAndFileTest) {
  VxString before = PAL::PackageUtils::resDir();
  EXPECT_FALSE(before.isEmpty());
  std::error_code ec;
  EXPECT_TRUE(PAL::FileSystem::exists(VxString::fromUtf8(VX_TEST_BIN_DIR), ec));
  EXPECT_FALSE(PAL::FileSystem::exists(u"/nonexistent/file", ec));
  // A missing file is reported both by the false result and through the error code.
  EXPECT_TRUE(ec);
  EXPECT_FALSE(PAL::FileSystem::exists(u"", ec));
  PAL::PackageUtils::setResDir(u"/elsewhere");
  EXPECT_EQ(PAL::PackageUtils::resDir(), VxString(u"/elsewhere"));
  // The setting outlives this test, which has no fixture to restore it.
  PAL::PackageUtils::setResDir(before);
}
