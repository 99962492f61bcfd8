// Jigs driven by typed input: a placement of point, then scale, then rotation, with the
// statuses the commands rely on.
#include "ed/vxed_jig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ed_test_support.h"

namespace {

// A placement like the import's page frame: point, scale, rotation.
class PlacementJig : public VxEdJig {
public:
  // Set by run() and read by sampleInput() to choose which value the next drag acquires.
  int stage = 0;
  VxGePoint3d point;
  double scale = 1, rotation = 0;
  int rebuilds = 0;

  DragStatus sampleInput() override {
    switch (stage) {
      case 0: {
        setUserInputControls(kNullResponseAccepted | kAccept3dCoordinates);
        DragStatus s = acquirePoint(point);
        // Enter supplies no point, so the default is stored here; otherwise a reused jig would
        // keep the point of its previous run.
        if (s == kNull) point = VxGePoint3d();
        return s;
      }
      case 1: {
        setUserInputControls(0xE3);
        // Measured from the point of stage 0 when the answer is itself a point, so that stage has
        // to come first. A plain number is taken as the scale directly.
        DragStatus s = acquireDist(scale, point);
        if (s == kNull) scale = 1;
        return s;
      }
      default: {
        setUserInputControls(0x03);
        // A typed 90 is read as degrees and stored as pi/2 radians; a point gives the direction
        // from the insertion point to it.
        DragStatus s = acquireAngle(rotation, point);
        if (s == kNull) rotation = 0;
        return s;
      }
    }
  }
  bool rebuildFrame() override {
    // Counts accepted samples: three typed values give 3, while three Enters give 0.
    ++rebuilds;
    return true;
  }
  VxDbEntity* jigEntity() const override { return nullptr; }

  // Drags each stage in turn; a status other than normal, Enter or cancel repeats the stage.
  DragStatus run() {
    static const char16_t* prompts[] = {u"Insertion point", u"Scale factor", u"Rotation angle"};
    // No increment in the header: the stage moves on only after a value or Enter, so other
    // statuses ask for the same value again.
    for (stage = 0; stage < 3;) {
      setDispPrompt(prompts[stage]);
      DragStatus s = drag();
      // Values from earlier stages stay in the jig after a cancel, which is why a test can still
      // read scale 3.
      if (s == kCancel) return s;
      if (s == kNormal || s == kNull) ++stage;
    }
    return kNormal;
  }
};

TEST(VxEdJigTest, PointThenScaleThenRotation) {
  // Spaces separate answers, so this single line serves all three stages.
  ScriptedSession session("5,5 2 90\n");
  PlacementJig jig;
  EXPECT_EQ(jig.run(), VxEdJig::kNormal);
  EXPECT_EQ(jig.point.x, 5);
  EXPECT_EQ(jig.point.y, 5);
  EXPECT_EQ(jig.scale, 2);
  EXPECT_NEAR(jig.rotation, std::numbers::pi / 2, 1e-12);
  EXPECT_EQ(jig.rebuilds, 3);
}

TEST(VxEdJigTest, EnterGivesTheDefaultsAndPointsGiveMeasures) {
  // The three blank lines feed the first run and the last line feeds the second run of the same
  // jig.
  ScriptedSession session("\n\n\n1,2,3 1,5 1,3\n");
  PlacementJig jig;
  EXPECT_EQ(jig.run(), VxEdJig::kNormal);
  EXPECT_EQ(jig.point.x, 0);
  EXPECT_EQ(jig.scale, 1);
  EXPECT_EQ(jig.rotation, 0);
  EXPECT_EQ(jig.rebuilds, 0);  // Enter is not a sample
  EXPECT_EQ(jig.run(), VxEdJig::kNormal);
  EXPECT_EQ(jig.point.z, 3);
  EXPECT_NEAR(jig.scale, std::sqrt(9.0 + 9.0), 1e-12);  // from (1,2,3) to (1,5,0)
  EXPECT_NEAR(jig.rotation, std::numbers::pi / 2, 1e-12);
}

TEST(VxEdJigTest, ScaleRefusesZeroAndNegativeAndCancelEndsTheDrag) {
  // The point takes 0,0; the scale stage then passes over 0, -2 and x before accepting 3, leaving
  // nothing for the rotation.
  ScriptedSession session("0,0 0 -2 x 3\n");
  PlacementJig jig;
  EXPECT_EQ(jig.run(), VxEdJig::kCancel);  // the rotation finds the input ended
  EXPECT_EQ(jig.scale, 3);
  EXPECT_NE(session.output().find("The value must not be zero."), std::string::npos);
  EXPECT_NE(session.output().find("The value must be positive."), std::string::npos);
}

TEST(VxEdJigTest, KeywordsGiveTheirNumbersAndEnterNeedsItsControl) {
  struct Case {
    const char* name;
    const char* script;
    int controls;
    int status;
  } cases[] = {
      {"firstKeyword", "p\n", 0, VxEdJig::kKW1},
      {"thirdKeyword", "settings\n", 0, VxEdJig::kKW3},
      {"enterAccepted", "\n", VxEdJig::kNullResponseAccepted, VxEdJig::kNull},
      {"enterRefusedThenPoint", "\n1,1\n", 0, VxEdJig::kNormal},
      {"otherInput", "hello\n", VxEdJig::kAcceptOtherInputString, VxEdJig::kOther},
      {"cancel", "", 0, VxEdJig::kCancel},
  };
  for (const Case& c : cases) {
    ScriptedSession session(c.script);
    PlacementJig jig;
    jig.setKeywordList(u"Polygon Whole SEttings");
    jig.setDispPrompt(u"First corner");
    VxGePoint3d p;
    jig.setUserInputControls(c.controls);
    // Calls the acquire method directly, without drag(), so the raw status is visible. With
    // "\n1,1\n" and no controls, Enter is refused and the same call goes on to read the point.
    EXPECT_EQ(jig.acquirePoint(p), c.status) << c.name;
  }
  ScriptedSession shown("1,1\n");
  PlacementJig jig;
  jig.setKeywordList(u"Polygon Whole SEttings");
  jig.setDispPrompt(u"First corner: ");
  VxGePoint3d p;
  EXPECT_EQ(jig.acquirePoint(p), VxEdJig::kNormal);
  // The keyword list is inserted before the prompt's own colon, not appended after it.
  EXPECT_NE(shown.output().find("First corner [Polygon/Whole/SEttings]: "), std::string::npos)
      << shown.output();
}

}  // namespace
