// Prompts driven by scripts through their statuses, keywords, limits and cancel.
#include "ed/vxed_prompt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "ed/vxed_prompt_objects.h"
#include "ed_test_support.h"

namespace {

// Feeds typed answers to the keyword matcher, the prompt functions, the prompt objects and the
// file prompts, then checks the returned status and value. Each ScriptedSession supplies the input
// and captures the output. A refused answer makes the same call read the next one, so a script may
// hold more answers than there are calls, and a script that runs out gives a cancel. Most checks
// are tables of cases, where the value is compared only if the status is normal.
struct KeywordCase {
  const char* name;
  const char* list;
  const char* answer;
  int expected;  // index, or -1
};

TEST(VxEdKeywordListTest, MatchesAbbreviationsWholeWordsAndGlobalNames) {
  const KeywordCase cases[] = {
      {"capitalsAbbreviate", "Polygon Whole SEttings", "se", 2},
      {"longerPrefixOfCapitalsKeyword", "Polygon Whole SEttings", "sett", 2},
      {"shorterThanCapitalsRefused", "Polygon Whole SEttings", "s", -1},
      {"wholeWordAnyCase", "Current Geometry", "GEOMETRY", 1},
      {"singleCapital", "Current Geometry", "c", 0},
      {"lowercaseKeywordNeedsWholeWord", "yes no", "ye", -1},
      {"lowercaseKeywordWholeWord", "yes no", "no", 1},
      {"globalNameWithUnderscore", "Fichier _File", "_file", 0},
      {"localNameOfTranslatedList", "Fichier _File", "fi", 0},
      {"globalNameNotTakenWithoutUnderscore", "Fichier _File", "file", -1},
      {"unknownAnswer", "Add Remove", "x", -1},
      {"emptyAnswer", "Add Remove", "", -1},
  };
  for (const KeywordCase& c : cases) {
    VxEdKeywordList list(VxString::fromUtf8(c.list));
    // The capitals set the shortest abbreviation: for SEttings, "se" and "sett" match but "s" does
    // not. A keyword without capitals needs the whole word, and a global name needs a leading
    // underscore in the answer.
    EXPECT_EQ(list.match(VxString::fromUtf8(c.answer)), c.expected) << c.name;
  }
  // Only the first global name carries the underscore; the names after it are global too and pair
  // with the local ones by position, so Tout at index 1 gives All.
  VxEdKeywordList translated(u"Fichier Tout _File All");
  EXPECT_EQ(translated.globalName(1), VxString(u"All"));
  EXPECT_EQ(translated.display(), VxString(u"[Fichier/Tout]"));
}

struct IntCase {
  const char* name;
  const char* script;
  int flags;
  int status;
  int value;
};

TEST(VxEdPromptTest, IntegerPromptStatuses) {
  const IntCase cases[] = {
      {"number", "42\n", 0, VXED_NORMAL, 42},
      {"negative", "-7\n", 0, VXED_NORMAL, -7},
      {"enterIsNone", "\n", 0, VXED_NONE, 0},
      {"enterRefusedAsksAgain", "\n5\n", VXRSG_NONULL, VXED_NORMAL, 5},
      {"textAsksAgain", "abc\n3\n", 0, VXED_NORMAL, 3},
      {"realAsksAgain", "2.5\n3\n", 0, VXED_NORMAL, 3},
      {"zeroRefused", "0\n4\n", VXRSG_NOZERO, VXED_NORMAL, 4},
      {"negativeRefused", "-1\n4\n", VXRSG_NONEG, VXED_NORMAL, 4},
      {"tooLargeAsksAgain", "99999999999\n1\n", 0, VXED_NORMAL, 1},
      {"endOfInputCancels", "", 0, VXED_CANCEL, 0},
      {"invalidThenEndCancels", "x\n", 0, VXED_CANCEL, 0},
      {"keyword", "a\n", 0, VXED_KEYWORD, 0},
      {"otherInput", "zz\n", VXRSG_OTHER, VXED_KEYWORD, 0},
  };
  for (const IntCase& c : cases) {
    ScriptedSession session(c.script);
    // Repeated for each case because the flags and keywords serve one prompt only.
    vxedInitGet(c.flags, u"All");
    int value = 0;
    EXPECT_EQ(vxedGetInt(u"Number: ", &value), c.status) << c.name;
    // After Enter, a keyword or a cancel there is no number to compare.
    if (c.status == VXED_NORMAL) {
      EXPECT_EQ(value, c.value) << c.name;
    }
  }
}

TEST(VxEdPromptTest, KeywordAnswersReportTheGlobalName) {
  // The user types the local name, but the caller gets the global one, so code can test for "All"
  // whatever language the list is shown in.
  ScriptedSession session("tout\n");
  vxedInitGet(0, u"Fichier Tout _File All");
  double p[3];
  EXPECT_EQ(vxedGetPoint(nullptr, u"Point: ", p), VXED_KEYWORD);
  VxString keyword;
  // The prompt itself returns only VXED_KEYWORD; this second call fetches which keyword it was.
  EXPECT_EQ(vxedGetInput(keyword), VXED_NORMAL);
  EXPECT_EQ(keyword, VxString(u"All"));
}

TEST(VxEdPromptTest, InitGetLastsForOnePromptOnly) {
  // Both Enters are spent by the first prompt, which refuses each of them before it finds the end
  // of the input.
  ScriptedSession session("\n\n");
  vxedInitGet(VXRSG_NONULL, nullptr);
  int v = 0;
  EXPECT_EQ(vxedGetInt(u"A: ", &v), VXED_CANCEL);  // Enter refused, then the input ends
  ScriptedSession again("\n");
  // Enter is accepted again, so the cancelled prompt had already used up the VXRSG_NONULL flag.
  EXPECT_EQ(vxedGetInt(u"B: ", &v), VXED_NONE);
}

TEST(VxEdPromptTest, PointsDistancesAndAngles) {
  // Seven lines serve five successful calls, since the third point prompt uses up three of them;
  // the sixth call finds nothing left.
  ScriptedSession session("1,2\n3.5,-4,6\n1,2,3,4\n2\n3,4\n90\n0,5\n");
  double p[3];
  ASSERT_EQ(vxedGetPoint(nullptr, u"P: ", p), VXED_NORMAL);
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[1], 2);
  // A point typed with two coordinates gets z = 0.
  EXPECT_EQ(p[2], 0);
  ASSERT_EQ(vxedGetPoint(nullptr, u"P: ", p), VXED_NORMAL);
  EXPECT_EQ(p[2], 6);
  // "1,2,3,4" is refused, so the next answer "2" is tried: still not a point, then "3,4" is.
  ASSERT_EQ(vxedGetPoint(nullptr, u"P: ", p), VXED_NORMAL);
  EXPECT_EQ(p[0], 3);
  // The base point from which an answer given as a point is measured.
  const double origin[3] = {0, 0, 0};
  double d = 0;
  ASSERT_EQ(vxedGetDist(origin, u"D: ", &d), VXED_NORMAL);  // "90"
  EXPECT_EQ(d, 90);
  double a = 0;
  ASSERT_EQ(vxedGetAngle(origin, u"A: ", &a), VXED_NORMAL);  // the point 0,5: straight up
  EXPECT_NEAR(a, std::numbers::pi / 2, 1e-12);
  EXPECT_EQ(vxedGetAngle(origin, u"A: ", &a), VXED_CANCEL);
  EXPECT_NE(session.output().find("Invalid point."), std::string::npos);
}

TEST(VxEdPromptTest, StringsWithAndWithoutSpaces) {
  ScriptedSession session("two words\n\"quoted answer\" next\n");
  VxString s;
  // With 0 a space ends the answer, so "two words" serves two prompts.
  ASSERT_EQ(vxedGetString(0, u"S: ", s), VXED_NORMAL);
  EXPECT_EQ(s, VxString(u"two"));
  ASSERT_EQ(vxedGetString(0, u"S: ", s), VXED_NORMAL);
  EXPECT_EQ(s, VxString(u"words"));
  // With 1 spaces belong to the answer, but a quoted answer ends at its closing quote, leaving
  // "next" for the following prompt.
  ASSERT_EQ(vxedGetString(1, u"S: ", s), VXED_NORMAL);
  EXPECT_EQ(s, VxString(u"quoted answer"));
  ASSERT_EQ(vxedGetString(1, u"S: ", s), VXED_NORMAL);
  EXPECT_EQ(s, VxString(u"next"));
  EXPECT_EQ(vxedGetString(1, u"S: ", s), VXED_CANCEL);
}

TEST(VxEdPromptTest, SecretsAreNeverEchoed) {
  ScriptedSession session("open sesame\n");
  VxString secret;
  ASSERT_EQ(vxedGetSecret(u"Password: ", secret), VXED_NORMAL);
  EXPECT_EQ(secret, VxString(u"open sesame"));
  // Eight asterisks stand for an eleven-character answer, so the output does not give away the
  // length either.
  EXPECT_EQ(session.output(), "Password: ********\n");
  EXPECT_EQ(vxedGetSecret(u"Password: ", secret), VXED_CANCEL);
}

TEST(VxEdPromptTest, NomuttSilencesPromptsButNotAnswers) {
  ScriptedSession session("5\n");
  // The temporary resbuf lives until the end of this statement, long enough for the call that
  // receives its pointer.
  vxedSetVar(u"NOMUTT", std::make_unique<resbuf>(vxrbShort(1)).get());
  int v = 0;
  EXPECT_EQ(vxedGetInt(u"Quiet: ", &v), VXED_NORMAL);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(session.output().find("Quiet"), std::string::npos);
}

TEST(VxEdPromptTest, UserBreakCancelsThePrompt) {
  ScriptedSession session("5\n");
  // Raised before the prompt starts; it wins over the "5" that is already waiting in the script.
  vxedRaiseUserBreak();
  int v = 0;
  EXPECT_EQ(vxedGetInt(u"N: ", &v), VXED_CANCEL);
  EXPECT_EQ(vxedUsrBrk(), 0);  // the prompt consumed the break
}

TEST(VxEdPromptObjectsTest, IntegerLimitsAndDefault) {
  struct Case {
    const char* name;
    const char* script;
    int status;
    int value;
  } cases[] = {
      {"inRange", "80\n", VXED_NORMAL, 80},
      {"aboveLimitAsksAgain", "101\n100\n", VXED_NORMAL, 100},
      {"belowLimitAsksAgain", "-1\n0\n", VXED_NORMAL, 0},
      {"enterTakesDefault", "\n", VXED_NORMAL, 95},
      {"cancel", "", VXED_CANCEL, 0},
  };
  for (const Case& c : cases) {
    ScriptedSession session(c.script);
    VxEdPromptInteger prompt(u"Success threshold");
    prompt.setDefaultValue(95);
    prompt.setUseDefaultValue(true);
    prompt.setLowerLimit(0);
    prompt.setUpperLimit(100);
    // Both limits are inclusive: 0 and 100 are accepted, while -1 and 101 ask again.
    prompt.setLimitsChecked(true);
    VxEdPromptIntegerResult result;
    EXPECT_EQ(prompt.getInteger(result), c.status) << c.name;
    // The result object carries the same status that the call returned, so a caller may test
    // either one.
    EXPECT_EQ(result.status(), c.status) << c.name;
    if (c.status == VXED_NORMAL) {
      EXPECT_EQ(result.value(), c.value) << c.name;
    }
  }
  ScriptedSession shown("\n");
  VxEdPromptInteger prompt(u"Success threshold: ");
  prompt.setDefaultValue(95);
  prompt.setUseDefaultValue(true);
  VxEdPromptIntegerResult result;
  prompt.getInteger(result);
  // The default is shown in angle brackets before the message's own colon.
  EXPECT_NE(shown.output().find("Success threshold <95>: "), std::string::npos);
}

TEST(VxEdPromptObjectsTest, KeywordPromptDefaultsAndNone) {
  struct Case {
    const char* name;
    const char* script;
    const char16_t* defaultKeyword;
    bool allowNone;
    int status;
    const char16_t* keyword;
  } cases[] = {
      {"abbreviation", "g\n", u"Current", false, VXED_NORMAL, u"Geometry"},
      {"enterTakesDefault", "\n", u"Current", false, VXED_NORMAL, u"Current"},
      {"enterIsNoneWhenAllowed", "\n", u"", true, VXED_NONE, u""},
      {"enterRefusedAsksAgain", "\nc\n", u"", false, VXED_NORMAL, u"Current"},
      {"unknownAsksAgain", "x\ng\n", u"", false, VXED_NORMAL, u"Geometry"},
      {"cancel", "", u"Current", false, VXED_CANCEL, u""},
  };
  for (const Case& c : cases) {
    ScriptedSession session(c.script);
    VxEdPromptKeyword prompt;
    prompt.setMessageAndKeywords(u"Text layer", u"Current Geometry");
    // An empty keyword means no default; Enter then either gives VXED_NONE or asks again,
    // depending on setAllowNone.
    prompt.setDefaultKeyword(c.defaultKeyword);
    prompt.setAllowNone(c.allowNone);
    VxEdPromptResult result;
    EXPECT_EQ(prompt.getKeyword(result), c.status) << c.name;
    if (c.status == VXED_NORMAL) {
      // The full keyword is returned even when abbreviated: "g" gives "Geometry".
      EXPECT_EQ(result.stringResult(), VxString(c.keyword)) << c.name;
    }
  }
}

TEST(VxEdPromptObjectsTest, StringPromptTakesSpaces) {
  ScriptedSession session("romans, txt\n");
  VxEdPromptString prompt(u"Fonts to add");
  // Lets the answer run past the space after the comma, so the list of fonts arrives as one
  // string.
  prompt.setAllowSpaces(true);
  VxEdPromptResult result;
  ASSERT_EQ(prompt.getString(result), VXED_NORMAL);
  EXPECT_EQ(result.stringResult(), VxString(u"romans, txt"));
}

TEST(VxEdFilePromptTest, FileDialogAsksUntilAnExistingFile) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "vxed_file_prompt";
  std::filesystem::create_directories(dir);
  // The space in the name checks that an unquoted path is read as one answer.
  std::filesystem::path file = dir / "my plan.pdf";
  // The temporary stream is closed at the end of this statement, so the file exists before the
  // dialog looks for it.
  std::ofstream(file) << "x";
  // A missing file, then the real one for the first dialog, and a blank line for the second.
  std::string script = "missing.pdf\n" + file.string() + "\n\n";
  ScriptedSession session(script);
  std::unique_ptr<resbuf> result;
  ASSERT_EQ(vxedGetFileNavDialog(u"Select PDF File", u"", u"pdf", u"PDFIMPORT", 0, result), VXED_NORMAL);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->restype, VXRT_STRING);
  EXPECT_EQ(result->resval.rstring.toUtf8(), file.string());
  EXPECT_NE(session.output().find("File not found: missing.pdf"), std::string::npos);
  // Enter with nothing chosen closes the dialog.
  EXPECT_EQ(vxedGetFileNavDialog(u"Select PDF File", u"", u"pdf", u"PDFIMPORT", 0, result), VXED_CANCEL);
  // The cancelled call also clears the result left by the first one, so a stale path cannot be
  // mistaken for a choice.
  EXPECT_FALSE(result);
  std::filesystem::remove_all(dir);
}

TEST(VxEdFilePromptTest, FileNamePromptReturnsTildeAndDefault) {
  ScriptedSession session("~\n\n");
  VxString answer;
  EXPECT_EQ(dlfnloop(u"PDF file: ", u"", u"pdf", 0x80104, answer), 0);
  // The tilde comes back as typed, leaving its meaning to the caller.
  EXPECT_EQ(answer, VxString(u"~"));
  // Here 0 means success, unlike the VXED_ statuses; Enter returns the default that was passed in.
  EXPECT_EQ(dlfnloop(u"PDF file: ", u"a.pdf", u"pdf", 0x80104, answer), 0);
  EXPECT_EQ(answer, VxString(u"a.pdf"));
  // The script is used up, so the prompt reports failure with a non-zero result.
  EXPECT_NE(dlfnloop(u"PDF file: ", u"", u"pdf", 0x80104, answer), 0);
}

}  // namespace
