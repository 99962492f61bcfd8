// The font provider: families matched to installed files, PostScript names matched through
// the family they start with.
#include "pal/pal_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>

using Brenmoor::Quarnix::PAL::FontProvider;

TEST(FontProvider, APostScriptNameIsMatchedWithoutItsFoundryMark) {
  FontProvider* fonts = FontProvider::get();
  const std::vector<std::string> families = fonts->installedFamilies();
  ASSERT_NE(std::find(families.begin(), families.end(), "DejaVu Serif"), families.end())
      << "the tests need the DejaVu fonts (scripts/install-deps)";
  const std::string serif = fonts->findFontFile("DejaVuSerif");
  const std::string fallback = fonts->findFontFile("");
  ASSERT_FALSE(serif.empty());
  ASSERT_NE(serif, fallback);
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"DejaVuSerifMT", serif}, {"DejaVuSerifPSMT", serif},
      {"DejaVuSerifPS", serif}, {"NoSuchFamilyMT", fallback},  // nothing answers to the shorter name either
      {"MT", fallback},                                        // a mark alone is no name
  };
  for (const Case& c : cases) EXPECT_EQ(fonts->findFontFile(c.name), c.file) << c.name;
  // Styles after the name are kept.
  EXPECT_EQ(fonts->findFontFile("DejaVuSerifMT:bold"), fonts->findFontFile("DejaVuSerif:bold"));
  EXPECT_NE(fonts->findFontFile("DejaVuSerifMT:bold"), serif);
}
