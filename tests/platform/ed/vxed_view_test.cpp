// The current view, zooms and the world/UCS/display translations.
#include "ed/vxed_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ed/vxed_editor.h"
#include "ed_test_support.h"

namespace {

// Counts the notifications, so a test can tell a refused view, which must send none, from an
// accepted one.
struct ViewCounter : VxEditorReactor {
  int changes = 0;
  void viewChanged() override { ++changes; }
};

// Compares with a tolerance because turns by pi / 2 leave small rounding remainders where an exact
// 0 or 1 is expected.
void expectPoint(const double p[3], double x, double y, double z, const char* what) {
  EXPECT_NEAR(p[0], x, 1e-12) << what;
  EXPECT_NEAR(p[1], y, 1e-12) << what;
  EXPECT_NEAR(p[2], z, 1e-12) << what;
}

// The current view and the variables are shared by all tests in the program, so the fixture puts
// them back to keep a twisted view or a turned UCS from leaking into the next test.
class ViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    EXPECT_EQ(Vexo::eOk, vxedGetCurrentView(m_saved));
    VxRxVariablesDictionary::get()->resetToDefaults();
  }
  void TearDown() override {
    EXPECT_EQ(Vexo::eOk, vxedSetCurrentView(m_saved));
    VxRxVariablesDictionary::get()->resetToDefaults();
  }
  VxEdView m_saved;
};

TEST_F(ViewTest, SetViewRefusesBadValuesAndTellsReactors) {
  ViewCounter counter;
  vxedEditor()->addReactor(&counter);
  VxEdView view;
  ASSERT_EQ(vxedGetCurrentView(view), Vexo::eOk);
  EXPECT_GT(view.height, 0);
  // Each bad view starts as a copy of the valid one, so a single field is the cause of the
  // refusal.
  VxEdView bad = view;
  bad.width = 0;
  EXPECT_EQ(vxedSetCurrentView(bad), Vexo::eInvalidInput);
  bad = view;
  // NaN is tested separately because it compares false with everything, so a check for height <= 0
  // alone would let it through.
  bad.height = std::nan("");
  EXPECT_EQ(vxedSetCurrentView(bad), Vexo::eInvalidInput);
  bad = view;
  bad.viewDirection = VxGeVector3d(0, 0, 0);
  EXPECT_EQ(vxedSetCurrentView(bad), Vexo::eInvalidInput);
  EXPECT_EQ(counter.changes, 0);
  view.centerPoint = VxGePoint2d(5, 6);
  view.width = 40;
  view.height = 30;
  ASSERT_EQ(vxedSetCurrentView(view), Vexo::eOk);
  VxEdView back;
  EXPECT_EQ(Vexo::eOk, vxedGetCurrentView(back));
  EXPECT_EQ(back.centerPoint.x, 5);
  EXPECT_EQ(back.width, 40);
  EXPECT_EQ(counter.changes, 1);
  // The editor was given the address of a local variable, so the reactor must be taken off before
  // counter goes out of scope.
  vxedEditor()->removeReactor(&counter);
}

TEST_F(ViewTest, ZoomWindowCentresAndKeepsTheWindowsProportions) {
  vxedSetViewportWindowSize(800, 600);
  // The window is 100 by 10 and the viewport 4:3, so the width decides: the height grows to 100 *
  // 600 / 800 = 75 around the centre (50, 5).
  ASSERT_EQ(vxedZoomWindow(VxGePoint3d(0, 0, 0), VxGePoint3d(100, 10, 0)), Vexo::eOk);
  VxEdView view;
  EXPECT_EQ(Vexo::eOk, vxedGetCurrentView(view));
  EXPECT_DOUBLE_EQ(view.centerPoint.x, 50);
  EXPECT_DOUBLE_EQ(view.centerPoint.y, 5);
  EXPECT_DOUBLE_EQ(view.width, 100);
  EXPECT_DOUBLE_EQ(view.height, 75);
  double screen[2];
  // The scale is 800 / 100 = 8 pixels per unit and screen y runs downwards. The view's top is 5 +
  // 37.5 = 42.5, which lands on row 0, and the centre on row 300.
  ASSERT_TRUE(vxedTransWorldToScreen(VxGePoint3d(0, 5, 0), screen));
  EXPECT_DOUBLE_EQ(screen[0], 0);
  EXPECT_DOUBLE_EQ(screen[1], 300);
  ASSERT_TRUE(vxedTransWorldToScreen(VxGePoint3d(100, 42.5, 0), screen));
  EXPECT_DOUBLE_EQ(screen[0], 800);
  EXPECT_DOUBLE_EQ(screen[1], 0);
  // The corners differ only in z, so the window has neither width nor height.
  EXPECT_EQ(vxedZoomWindow(VxGePoint3d(1, 1, 0), VxGePoint3d(1, 1, 5)), Vexo::eInvalidInput);
}

TEST_F(ViewTest, TranslationsBetweenWorldUcsAndDisplay) {
  // The codes are 0 for world, 1 for UCS and 2 for display; 3 is refused below. The fourth
  // argument of vxedTrans is 0 for a point and 1 for a displacement.
  resbuf wcs = vxrbShort(0), ucs = vxrbShort(1), dcs = vxrbShort(2), bad = vxrbShort(3);
  double out[3] = {0, 0, 0};
  const double p[3] = {1, 0, 0};

  // A UCS turned a quarter turn about z: the world x axis is the UCS's negative y axis.
  resbuf xdir = vxrbPoint(0, 1, 0), ydir = vxrbPoint(-1, 0, 0);
  ASSERT_EQ(vxedSetVar(u"UCSXDIR", &xdir), VXED_NORMAL);
  ASSERT_EQ(vxedSetVar(u"UCSYDIR", &ydir), VXED_NORMAL);
  ASSERT_EQ(vxedTrans(p, &wcs, &ucs, 0, out), VXED_NORMAL);
  expectPoint(out, 0, -1, 0, "world to UCS");
  double back[3];
  ASSERT_EQ(vxedTrans(out, &ucs, &wcs, 0, back), VXED_NORMAL);
  expectPoint(back, 1, 0, 0, "UCS to world");

  // The display: target (10, 0, 0), twisted a quarter turn.
  VxEdView view;
  EXPECT_EQ(Vexo::eOk, vxedGetCurrentView(view));
  view.target = VxGePoint3d(10, 0, 0);
  view.viewTwist = std::numbers::pi / 2;
  ASSERT_EQ(vxedSetCurrentView(view), Vexo::eOk);
  // From the target the point is (1 - 10, 0, 0) = (-9, 0, 0), and the quarter turn makes it (0,
  // -9, 0).
  ASSERT_EQ(vxedTrans(p, &wcs, &dcs, 0, out), VXED_NORMAL);
  expectPoint(out, 0, -9, 0, "world to display");
  ASSERT_EQ(vxedTrans(p, &wcs, &dcs, 1, out), VXED_NORMAL);  // a displacement ignores the target
  expectPoint(out, 0, 1, 0, "displacement to display");
  ASSERT_EQ(vxedTrans(out, &dcs, &wcs, 1, back), VXED_NORMAL);
  expectPoint(back, 1, 0, 0, "displacement back");

  // The UCS matrix takes UCS points to the world.
  VxGeMatrix3d ucsToWorld;
  ASSERT_EQ(vxdbUcsMatrix(ucsToWorld), Vexo::eOk);
  VxGePoint3d w = ucsToWorld * VxGePoint3d(0, -1, 0);
  EXPECT_NEAR(w.x, 1, 1e-12);
  EXPECT_NEAR(w.y, 0, 1e-12);

  // A marker value: the failing calls below must leave the output untouched.
  out[0] = 7;
  EXPECT_EQ(vxedTrans(p, &wcs, &bad, 0, out), VXED_ERROR);
  EXPECT_EQ(vxedTrans(p, nullptr, &wcs, 0, out), VXED_ERROR);
  EXPECT_EQ(out[0], 7);
}

TEST_F(ViewTest, ViewportsAndSpaces) {
  std::vector<int> numbers;
  // The model tab has viewport 2 only. With TILEMODE 0 viewport 1, the paper space, joins it, so
  // the same calls that are refused here succeed further down.
  EXPECT_EQ(vxedVports(numbers), VXED_NORMAL);
  EXPECT_EQ(numbers, std::vector<int>{2});
  EXPECT_EQ(vxedPspace(), Vexo::eInvalidInput);  // no paper space in the model tab
  EXPECT_EQ(vxedSetCurrentVPort(1), Vexo::eInvalidInput);
  resbuf layout = vxrbShort(0);
  ASSERT_EQ(vxedSetVar(u"TILEMODE", &layout), VXED_NORMAL);
  // The vector still holds the 2 from before; the call replaces its contents and does not append.
  vxedVports(numbers);
  EXPECT_EQ(numbers, (std::vector<int>{1, 2}));
  EXPECT_EQ(vxedPspace(), Vexo::eOk);
  EXPECT_EQ(VxRxVariablesDictionary::get()->getInt16(u"CVPORT", 0), 1);
  EXPECT_EQ(vxedMspace(), Vexo::eOk);
  EXPECT_EQ(VxRxVariablesDictionary::get()->getInt16(u"CVPORT", 0), 2);
  EXPECT_EQ(vxedSetCurrentVPort(1), Vexo::eOk);
  EXPECT_EQ(vxedSetCurrentVPort(7), Vexo::eInvalidInput);

  // Images are told apart by address, so adding the same pointer twice is refused. Removing it
  // brings the count back to 0 for later tests.
  int badge = 0;
  EXPECT_TRUE(vxedAddSupplementalCursorImage(&badge));
  EXPECT_FALSE(vxedAddSupplementalCursorImage(&badge));
  EXPECT_TRUE(vxedRemoveSupplementalCursorImage(&badge));
  EXPECT_EQ(vxedSupplementalCursorImageCount(), 0u);
}

}  // namespace
