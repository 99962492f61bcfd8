// Damaged and hostile packages: each gives the toolkit's failure with a message that says what
// is wrong, and leaves the toolkit usable.
#include <gtest/gtest.h>

#include <cstring>

#include "printer/ky_printer_toolkit.h"
#include "printer_fixtures.h"

using namespace printer_test;
using RNZ::CKyPrinterToolkit;

namespace {

// A package of the first sample sheet with these further entries and the manifest replaced by
// the text given (the package writer itself refuses bad manifests).
std::string packageWith(const TempFolder& folder, const std::string& name, const std::string& manifest,
                        const std::vector<RNZ::KyPackageEntry>& entries) {
  const std::string path = folder.path(name);
  std::vector<RNZ::KyPackageSheet> sheets = sampleSheets();
  sheets.resize(1);
  sheets[0].thumbnail.clear();
  std::vector<RNZ::KyPackageEntry> all = entries;
  all.push_back({"sheets/ground.n3r", groundFloorStream()});
  std::string error;
  EXPECT_TRUE(RNZ::kyWritePackage(path, sheets, all, "", error)) << error;
  const std::vector<std::uint8_t> text(manifest.begin(), manifest.end());
  replaceEntry(path, "manifest.json", &text);
  return path;
}

std::string manifestNaming(const std::string& stream) {
  return "{\"format\":\"tvq-package\",\"version\":1,\"sheets\":[{\"name\":\"A\",\"stream\":\"" + stream +
         "\"}]}";
}

// Sets both size fields of every entry named `name` (local header and central directory) to
// `size`, so that the archive declares that many bytes for it.
void declareSize(std::vector<std::uint8_t>& zip, const std::string& name, std::uint32_t size) {
  for (std::size_t i = 0; i + 46 < zip.size(); ++i) {
    std::uint32_t signature;
    std::memcpy(&signature, zip.data() + i, 4);
    std::uint16_t nameLength;
    if (signature == 0x04034b50) {  // local header: sizes at 18 and 22, name at 30
      std::memcpy(&nameLength, zip.data() + i + 26, 2);
      if (i + 30 + nameLength <= zip.size() &&
          std::string(zip.begin() + i + 30, zip.begin() + i + 30 + nameLength) == name)
        std::memcpy(zip.data() + i + 22, &size, 4);
    } else if (signature == 0x02014b50) {  // central directory: sizes at 20 and 24, name at 46
      std::memcpy(&nameLength, zip.data() + i + 28, 2);
      if (i + 46 + nameLength <= zip.size() &&
          std::string(zip.begin() + i + 46, zip.begin() + i + 46 + nameLength) == name)
        std::memcpy(zip.data() + i + 24, &size, 4);
    }
  }
}

}  // namespace

TEST(PrinterBadPackage, EveryDamagedPackageFailsWithAMessageAndNeverCrashes) {
  TempFolder folder;
  std::vector<std::uint8_t> stream = groundFloorStream();
  std::vector<std::uint8_t> truncated(stream.begin(), stream.begin() + static_cast<long>(stream.size() / 2));

  struct Case {
    const char* what;
    std::string path;
    int openResult;       // of openPackage
    int sheetResult;      // of openSheet(1) when the package opened
    const char* message;  // a part of the message
  };
  std::vector<Case> cases;
  {
    const std::string path = folder.path("text.tvq");
    writeBytes(path, {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'});
    cases.push_back({"not a zip", path, RNZ::kKyFailed, 0, "not a TVQ package"});
  }
  {
    const std::string path = folder.path("empty.tvq");
    writeBytes(path, {});
    cases.push_back({"an empty file", path, RNZ::kKyFailed, 0, "not a TVQ package"});
  }
  cases.push_back({"a missing file", folder.path("missing.tvq"), RNZ::kKyFailed, 0, "cannot be opened"});
  {
    const std::string path = writeSample(folder, "nomanifest.tvq");
    replaceEntry(path, "manifest.json", nullptr);
    cases.push_back({"no manifest", path, RNZ::kKyFailed, 0, "no manifest.json"});
  }
  cases.push_back({"a manifest that is not JSON", packageWith(folder, "json.tvq", "{\"format\": tvq", {}),
                   RNZ::kKyFailed, 0, "not a JSON object"});
  cases.push_back(
      {"a manifest of another version",
       packageWith(
           folder, "version.tvq",
           "{\"format\":\"tvq-package\",\"version\":2,\"sheets\":[{\"name\":\"A\",\"stream\":\"s\"}]}", {}),
       RNZ::kKyFailed, 0, "version"});
  for (const char* outside :
       {"../sheets/ground.n3r", "/etc/passwd", "sheets/../../x", "sheets\\\\ground.n3r", "./a"})
    cases.push_back({"a manifest pointing outside the archive",
                     packageWith(folder, "outside.tvq", manifestNaming(outside), {}), RNZ::kKyFailed, 0,
                     "\"stream\" must name an entry inside the package"});
  cases.push_back({"a manifest naming an entry the package lacks",
                   packageWith(folder, "lacking.tvq", manifestNaming("sheets/other.n3r"), {}), RNZ::kKyFailed,
                   0, "does not hold"});
  cases.push_back({"a truncated stream",
                   packageWith(folder, "truncated.tvq", manifestNaming("sheets/cut.n3r"),
                               {{"sheets/cut.n3r", truncated}}),
                   RNZ::kKyOk, RNZ::kKyFailed,
                   "the sheet's stream is"});  // truncated, or damaged where it was cut
  cases.push_back({"a stream that is not N3R",
                   packageWith(folder, "garbage.tvq", manifestNaming("sheets/junk.n3r"),
                               {{"sheets/junk.n3r", {'j', 'u', 'n', 'k'}}}),
                   RNZ::kKyOk, RNZ::kKyFailed, "sheet 1"});
  {
    const std::string path = writeSample(folder, "huge.tvq");
    std::vector<std::uint8_t> zip = readBytes(path);
    declareSize(zip, "sheets/ground.n3r", 0xFFFFFF00u);
    writeBytes(path, zip);
    cases.push_back({"a huge declared size", path, RNZ::kKyOk, RNZ::kKyTooLarge, "more than the limit"});
  }
  {
    std::string sheets;
    for (int i = 0; i < 4097; ++i)
      sheets += std::string(i ? "," : "") + "{\"name\":\"s\",\"stream\":\"sheets/ground.n3r\"}";
    cases.push_back(
        {"too many sheets",
         packageWith(folder, "many.tvq",
                     "{\"format\":\"tvq-package\",\"version\":1,\"sheets\":[" + sheets + "]}", {}),
         RNZ::kKyFailed, 0, "1 to 4096 sheets"});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto toolkit = CKyPrinterToolkit::Create();
    const int opened = toolkit->openPackage(VxString::fromUtf8(c.path), nullptr);
    EXPECT_EQ(opened, c.openResult) << toolkit->lastError();
    if (opened == RNZ::kKyOk) {
      EXPECT_EQ(toolkit->openSheet(1, 0, 0), c.sheetResult);
      EXPECT_EQ(toolkit->currentSheet(), 0);  // a sheet that failed is not current
    } else {
      EXPECT_EQ(toolkit->sheetCount(), 0);
    }
    EXPECT_NE(toolkit->lastError().find(c.message), std::string::npos) << toolkit->lastError();
    // The same bytes from a stream give the same answer.
    const std::vector<std::uint8_t> bytes = readBytes(c.path);
    if (!bytes.empty()) {
      MemoryInput input(bytes);
      auto fromStream = CKyPrinterToolkit::Create();
      EXPECT_EQ(fromStream->openPackageStream(&input, nullptr), c.openResult) << fromStream->lastError();
    }
  }
}
