// Tests of the recognition's usage event (attributes in order, percent signs as sent) and the
// values of its result dialogs.
#include "zyl_reports.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ed/vxcip_util.h"
#include "zyl_test_support.h"
#include "zyl_text_settings.h"

namespace {

// Runs settings through recordSettingsTelemetry and send with the log redirected to a temporary
// file, then checks what was written. One font is enabled and one is not, so the event has to tell
// them apart.
TEST(RecognitionReportTest, UsageEventOfACancelledRun) {
  ZylTempFolder tmp;
  const std::string log = tmp.file("usage.jsonl");
  const std::string before = vxcipUtil()->logFile();
  vxcipUtil()->setLogFile(log);

  const VxPdfZylText::SettingsDefaults defaults{VxString()};
  VxPdfZylTextSettingsData data = VxPdfZylTextSettingsData::fromDefaults(defaults);
  ZylFontEntry on, off;
  on.enabled = 1;
  on.candidate.key = ZylFontKey(VxString(), VxString(u"simplex"));
  off.candidate.key = ZylFontKey(VxString(), VxString(u"txt"));
  data.fonts = {on, off};
  VxPdfZylTextSettings settings(std::make_unique<VxPdfZylTextSettingsData>(data));
  VxPdfZylTextCIP record;
  recordSettingsTelemetry(settings, record);
  record.send();
  // The earlier log goes back before the checks, because a failing ASSERT leaves the test at once
  // and would otherwise keep the shared log pointed at the temporary folder.
  vxcipUtil()->setLogFile(before);

  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  const std::string line = text.str();
  // Each search starts where the previous piece was found, so the test fixes the order of the
  // attributes as well as their presence. The doubled percent signs are literal here: no
  // formatting touches these strings, so the log must hold 95%% and not 95%.
  size_t at = 0;
  for (const char* piece : {"\"WayPoint.PdfZylText\"", "\"State.PdfZylText\"", "\"%Failed\"", "\"0 seconds\"",
                            "\"0%%\"", "\"95%%\"", "PdfZylTextSelectedObjectsCount", "\"Current layer\"",
                            "\"Any font match\"", "PdfZylTextCheckedFontsCount", "\"simplex\""}) {
    const size_t found = line.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << " in " << line;
    at = found;
  }
  // The disabled font must not be named anywhere in the log.
  EXPECT_EQ(line.find("\"txt\""), std::string::npos);
}

TEST(RecognitionReportTest, DialogValues) {
  // A key that is absent gives a marker text, so it can't be confused with a key whose value is
  // empty, which the five-font case expects.
  auto value = [](const TaskDialogValues& v, const char16_t* key) {
    for (const auto& [k, val] : v)
      if (k == VxString(key)) return val.toUtf8();
    return std::string("<missing>");
  };
  std::vector<VxString> fonts = {VxString(u"a"), VxString(u"b"), VxString(u"c"), VxString(u"d")};
  TaskDialogValues four = recognitionSucceededValues(2, 3, 7, fonts, 12.345);
  EXPECT_EQ(value(four, u"NamesOfUsedFonts"), " - a, b, c, d");
  EXPECT_EQ(value(four, u"PercentNotConverted"), "12.35");
  EXPECT_EQ(value(four, u"NumberOfMTextObjects"), "7");
  // Four names are listed, but a fifth empties the list while the count still says 5.
  fonts.push_back(VxString(u"e"));
  TaskDialogValues five = recognitionSucceededValues(2, 3, 7, fonts, 0);
  EXPECT_EQ(value(five, u"NumberOfUsedFonts"), "5");
  EXPECT_EQ(value(five, u"NamesOfUsedFonts"), "");
  // The cast cuts 87.9 to 87 before the call, so the dialog shows 87% and not 88%.
  TaskDialogValues failed = recognitionFailedValues(VxString(u"romans"), static_cast<int32_t>(87.9));
  EXPECT_EQ(value(failed, u"ClosestMatchingRate"), "87%");
  EXPECT_EQ(value(failed, u"ClosestMatchingFont"), "romans");
}

}  // namespace
