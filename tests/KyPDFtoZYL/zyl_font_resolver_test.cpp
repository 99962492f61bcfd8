// Tests of candidate font resolution: splitting typed texts, font keys, resolving pairs, names
// and paths through the host's file search, the cache drawing's path and the font-file checks.
#include "zyl_font_resolver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "zyl_test_support.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> utf8(const std::vector<VxString>& list) {
  std::vector<std::string> out;
  for (const VxString& s : list) out.push_back(s.toUtf8());
  return out;
}

TEST(FontTextTest, TrimSplitAndPairs) {
  VxString blank(u" \t\n ");
  trimWhitespace(blank);
  EXPECT_TRUE(blank.isEmpty());
  // The text splits into four pieces at the semicolons; two are blank after trimming and are
  // dropped.
  EXPECT_EQ(utf8(splitFontFileList(u16("  simplex ;; roman ; "))),
            (std::vector<std::string>{"simplex", "roman"}));
  EXPECT_TRUE(splitFontFileList(u16(" ; ")).empty());

  VxString a, b;
  ASSERT_TRUE(splitFontPair(u16(" simplex , hershey_big "), a, b));
  EXPECT_EQ(a.toUtf8(), "simplex");
  EXPECT_EQ(b.toUtf8(), "hershey_big");
  // One comma makes a pair even if a side is empty. Two commas or none are refused, and the caller
  // then has to treat the text as a single name.
  EXPECT_TRUE(splitFontPair(u16(",big"), a, b));
  EXPECT_TRUE(a.isEmpty());
  EXPECT_FALSE(splitFontPair(u16("a,b,c"), a, b));
  EXPECT_FALSE(splitFontPair(u16("simplex"), a, b));
}

TEST(FontKeyTest, LowerCasedWithPlaceholders) {
  // The constructor takes the big font first, but the key puts it last: BigFont and Simplex give
  // "simplex-bigfont". An empty name becomes "?".
  EXPECT_EQ(ZylFontKey(u"BigFont", u"Simplex").key.toUtf8(), "simplex-bigfont");
  EXPECT_EQ(ZylFontKey(VxString(), VxString()).key.toUtf8(), "?-?");
  EXPECT_EQ(ZylFontKey(VxString(), u"TXT").key.toUtf8(), "txt-?");
}

TEST(FailureTest, ClonesKeepTheirKindAndData) {
  const VxPdfZylText::GenericFailure f(VxPdfZylText::kFontToolsSource, 425);
  const std::unique_ptr<VxPdfZylText::IFailure> copy = f.clone();
  // The cast through the base pointer shows that the clone kept its derived type and was not
  // sliced down to the interface.
  const auto* generic = dynamic_cast<const VxPdfZylText::GenericFailure*>(copy.get());
  ASSERT_NE(generic, nullptr);
  EXPECT_EQ(generic->sourceFile.toUtf8(), "KyPDFtoZYL\\pdfzylfonttools");
  EXPECT_EQ(generic->line, 425u);
  EXPECT_NE(dynamic_cast<VxPdfZylText::NullFailure*>(VxPdfZylText::NullFailure().clone().get()), nullptr);
}

// The fixture fonts in the host's search path and the cache folder in a temporary folder.
class FontResolverTest : public ::testing::Test {
protected:
  void SetUp() override {
    services = vxdbHostApplicationServices();
    savedSupport = services->supportFolders();
    // The temporary folder is searched too, so font files a test writes there can be found by
    // name.
    services->setSupportFolders({u16(zylFixture("")), u16(tmp.file(""))});
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // Copied into a string because setenv may invalidate the pointer from getenv. An unset
    // variable is kept apart from an empty one, so TearDown knows whether to set or unset it.
    savedCache = cache ? std::optional<std::string>(cache) : std::nullopt;
    setenv("XDG_CACHE_HOME", tmp.file("cache").c_str(), 1);
  }
  void TearDown() override {
    services->setSupportFolders(savedSupport);
    if (savedCache)
      setenv("XDG_CACHE_HOME", savedCache->c_str(), 1);
    else
      unsetenv("XDG_CACHE_HOME");
  }
  std::string cachePath(const std::string& name) const {
    return fs::path(tmp.file("cache")).lexically_normal().string() + "/vexo/" + name;
  }

  ZylTempFolder tmp;
  VxDbHostApplicationServices* services = nullptr;
  std::vector<VxString> savedSupport;
  std::optional<std::string> savedCache;
};

TEST_F(FontResolverTest, PairsResolveBothNamesAndEmptyFirstMeansTxt) {
  ZylFontCandidate c;
  ASSERT_TRUE(validateFontEntry(c, u16("simplex , hershey_big")));
  EXPECT_EQ(c.key.key.toUtf8(), "simplex-hershey_big");
  EXPECT_EQ(fs::path(c.fontPath.toUtf8()).filename(), "simplex.zyl");
  EXPECT_EQ(fs::path(c.bigFontPath.toUtf8()).filename(), "hershey_big.zyl");
  // The file name joins the two fonts with "$-$", while the key above uses a plain "-".
  EXPECT_EQ(c.cacheDrawingPath.toUtf8(), cachePath("pdfFontCache-simplex$-$hershey_big.krt"));

  ASSERT_TRUE(validateFontEntry(c, u16(",hershey_big")));
  EXPECT_EQ(c.key.fontName.toUtf8(), "txt");
  EXPECT_EQ(fs::path(c.fontPath.toUtf8()).filename(), "txt.zyl");
}

TEST_F(FontResolverTest, TwoCommasAreOneNameAndUnknownNamesKeepAnEmptyPath) {
  ZylFontCandidate c;
  // splitFontPair refuses three parts, so the whole text is taken as one name. Validation still
  // succeeds with an empty path; it is checkFontFile that rejects such a candidate.
  ASSERT_TRUE(validateFontEntry(c, u16("a,b,c")));
  EXPECT_EQ(c.key.fontName.toUtf8(), "a,b,c");
  EXPECT_TRUE(c.fontPath.isEmpty());

  // With no folders to search, simplex cannot be found, yet its key and cache drawing path are
  // still formed from the typed name.
  services->setSupportFolders({});
  ASSERT_TRUE(validateFontEntry(c, u16("simplex")));
  EXPECT_EQ(c.key.fontName.toUtf8(), "simplex");
  EXPECT_TRUE(c.fontPath.isEmpty());
  EXPECT_EQ(c.cacheDrawingPath.toUtf8(), cachePath("pdfFontCache-simplex.krt"));
  uint32_t flags = 0;
  try {
    checkFontFile(flags, c, c.fontPath);
    // Reached if nothing was thrown; checkFontFile reports a refusal by exception, not by a return
    // value.
    ADD_FAILURE() << "an empty font path passed the check";
  } catch (const VxPdfZylText::GenericFailure& f) {
    // The line number tells the refusals apart: 421 for an empty path, 425 for a missing file, 432
    // for a file that cannot be classified.
    EXPECT_EQ(f.line, 421u);
  }
}

TEST_F(FontResolverTest, NamesFoundByTheSearchAndPathsToBigFonts) {
  ZylFontCandidate c;
  ASSERT_TRUE(validateFontEntry(c, u16("roman")));
  EXPECT_EQ(c.key.fontName.toUtf8(), "roman");  // found, then named by its file without ".zyl"
  EXPECT_TRUE(c.bigFontPath.isEmpty());

  // A path to a big font alone fills the big font side, and txt is supplied as the font to go with
  // it.
  ASSERT_TRUE(resolveFontPath(c, u16(zylFixture("hershey_big.zyl"))));
  EXPECT_EQ(c.key.fontName.toUtf8(), "txt");
  EXPECT_EQ(c.key.bigFontName.toUtf8(), "hershey_big");
  EXPECT_EQ(fs::path(c.fontPath.toUtf8()).filename(), "txt.zyl");

  // A path that does not exist fails outright, unlike an unknown name, which resolves with an
  // empty path.
  EXPECT_FALSE(resolveFontPath(c, u16(tmp.file("missing.zyl"))));
  ASSERT_TRUE(resolveFontKey(c, u16(" "), VxString()));
  EXPECT_EQ(c.key.key.toUtf8(), "txt-?");
}

TEST_F(FontResolverTest, FindFontFileFallsBackToTheBaseName) {
  fs::copy_file(zylFixture("simplex.zyl"), tmp.file("plain"));
  VxString found;
  EXPECT_EQ(findFontFile(found, u16("simplex"), services), VXED_NORMAL);
  // The plain lookup fails, as the copied file has neither the folder nor the extension.
  // findFontFile then retries with the base name "plain" and finds it.
  EXPECT_EQ(lookUpFontFile(found, u16("elsewhere/plain.zyl"), services), VXED_ERROR);
  ASSERT_EQ(findFontFile(found, u16("elsewhere/plain.zyl"), services), VXED_NORMAL);
  EXPECT_EQ(fs::path(found.toUtf8()).filename(), "plain");
  EXPECT_EQ(findFontFile(found, u16("nothing"), services), VXED_ERROR);
  EXPECT_EQ(lookUpFontFile(found, VxString(), services), VXED_ERROR);
}

TEST_F(FontResolverTest, NoCacheFolderFailsEveryNamedResolution) {
  // HOME is the other source of the cache folder, so both must be unset. Resolution then fails
  // although simplex is on the search path. TearDown restores XDG_CACHE_HOME, but HOME has to be
  // put back here.
  unsetenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  unsetenv("HOME");
  ZylFontCandidate c;
  EXPECT_FALSE(validateFontEntry(c, u16("simplex")));
  if (!savedHome.empty()) setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(FontResolverTest, FontFileChecks) {
  ZylFontCandidate c;
  uint32_t flags = 0;
  checkFontFile(flags, c, u16(zylFixture("simplex.zyl")));
  EXPECT_TRUE(flags & kZylFlagTextFont);

  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // check reads it. It is longer than a header, so the refusal is due to its content.
  std::ofstream(tmp.file("junk.zyl")) << "not a font at all, but long enough";
  const struct {
    std::string path;
    uint32_t line;
  } cases[] = {{tmp.file("missing.zyl"), 425}, {tmp.file("junk.zyl"), 432}};
  for (const auto& k : cases) {
    try {
      checkFontFile(flags, c, u16(k.path));
      ADD_FAILURE() << k.path;
    } catch (const VxPdfZylText::GenericFailure& f) {
      EXPECT_EQ(f.line, k.line) << k.path;
    }
  }
  // Set by hand because the path is passed separately from the candidate, and the exception hands
  // back the candidate whose key is checked below.
  c.key = ZylFontKey(VxString(), u"markers");
  try {
    checkFontFile(flags, c, u16(zylFixture("markers.zyl")));
    // A symbol file is recognised but not admitted, and it raises its own exception type instead
    // of GenericFailure.
    ADD_FAILURE() << "a plain shape file was admitted";
  } catch (const VxPdfZylText::AddFontUnsupportedFailure& f) {
    EXPECT_EQ(f.candidate.key.key.toUtf8(), "markers-?");
  }
}

}  // namespace
