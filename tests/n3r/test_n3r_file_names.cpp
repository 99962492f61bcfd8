// The toolkit's default stream callbacks open a file by the bytes of its name: a wide name
// becomes those bytes through the core library's converter, so a name the system gave that was
// not UTF-8 opens the same file again, and an unpaired surrogate never reaches the system.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/zt_file.h"

namespace {

// Writes an empty stream under the wide name in the folder; true when it was written.
bool writeStream(const std::filesystem::path& folder, const std::u16string& name) {
  ZT_File file;
  const std::u16string path = folder.u16string() + u"/" + name;
  file.set_filename(path.c_str());
  file.set_file_mode(2);
  return file.open() == ZT_Result::Ok && file.close() == ZT_Result::Ok;
}

}  // namespace

TEST(N3rFileNames, WideNamesOpenTheFileOfTheirBytes) {
  std::string pattern = (std::filesystem::temp_directory_path() / "n3r-names-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path folder(pattern);
  struct Case {
    const char* name;
    std::u16string wide;
    std::string bytes;
  } cases[] = {
      {"UTF-8 name", u"plan-\u00E4\U0001F600.n3r", "plan-\xC3\xA4\xF0\x9F\x98\x80.n3r"},
      {"Latin-1 byte kept from the system", u"caf\xDCE9.n3r", "caf\xE9.n3r"},
      {"unpaired surrogate", u"x\xD800.n3r", "x\xEF\xBF\xBD.n3r"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(writeStream(folder, c.wide)) << c.name;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / c.bytes)) << c.name;
  }
  std::filesystem::remove_all(folder);
}
