// Usage telemetry: off by default; when on, one JSON line per waypoint, read back with Python's
// JSON reader so the lines are checked by an independent parser.
#include "ed/vxcip_util.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Reads the bytes as they are, since istreambuf_iterator skips no whitespace. A file that cannot
// be opened gives an empty string, so the call also works inside a failure message.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(VxCipUtilTest, OffByDefaultThenRecordsWaypointsAsJsonLines) {
  VxCipUtil util;
  EXPECT_FALSE(util.isEnabled());
  util.openWayPoint(u"WayPoint.Nothing");  // ignored while off
  util.closeWayPoint(0);

  std::filesystem::path log =
      std::filesystem::temp_directory_path() / ("vxcip_" + std::to_string(::getpid()) + ".jsonl");
  // The script picks lines by index and expects exactly two, so the run must start without a file
  // of this name.
  std::filesystem::remove(log);
  util.setLogFile(log.string());
  ASSERT_TRUE(util.isEnabled());
  util.openWayPoint(u"WayPoint.PdfImport");
  util.openState(u"State.PdfImport");
  util.addIntAttribute(u"Attribute.PdfImportMode", 6);
  util.addBoolAttribute(u"Attribute.IsBinding", false);
  util.addStringAttribute(u"Attribute.PdfProducer", u"Quote \" back \\ tab\t caf\u00e9");
  util.closeState(0);
  util.closeWayPoint(0);
  util.recordFileCommandUse(u"pdf", u"-PDFIMPORT");

  // Python reads every line and prints the values in order.
  std::string script =
      "import json,sys\n"
      "lines=[json.loads(l) for l in open(sys.argv[1], encoding='utf-8')]\n"
      "w=lines[0]; s=w['states'][0]\n"
      "print(w['waypoint'], s['state'], *[ (a['name'],a['type'],a['value']) for a in s['attributes']], "
      "sep='|')\n"
      "print(lines[1]['fileCommand'], lines[1]['kind'], len(lines), sep='|')\n";
  std::filesystem::path py = log;
  py.replace_extension(".py");
  std::ofstream(py) << script;
  std::string command = "/usr/bin/python3 " + py.string() + " " + log.string();
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buf[512];
  while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  // Python exits with a non-zero status if json.loads rejects a line, and the raw log is then
  // shown. The pipe has to be read to its end before it is closed.
  EXPECT_EQ(::pclose(pipe), 0) << readFile(log);
  // Python prints each attribute as a tuple in its own notation, hence the capital F in False and
  // the doubled backslash.
  EXPECT_EQ(out,
            "WayPoint.PdfImport|State.PdfImport|('Attribute.PdfImportMode', 'int', 6)|"
            "('Attribute.IsBinding', 'bool', False)|('Attribute.PdfProducer', 'string', 'Quote \" back \\\\ "
            "tab\\t caf\u00e9')\n"
            "-PDFIMPORT|pdf|2\n");
  std::filesystem::remove(log);
  std::filesystem::remove(py);
}

}  // namespace
