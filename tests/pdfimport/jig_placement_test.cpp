// The placement jig: the stages and their Enter defaults, the frame's corners, and the command
// step that sizes the frame from the page.
#include <cmath>
#include <numbers>

#include "command_test_support.h"
#include "pdf_import_command.h"
#include "pdf_import_jig.h"

namespace {

using namespace CommandTest;

class JigTest : public CommandFixture {};

TEST_F(JigTest, StagesTakeTheAnswersAndTheFrameFollows) {
  PdfImportJig jig(1.0, 0.0, 300, 200);
  buildPageFramePolyline(jig);
  ASSERT_TRUE(jig.frame);
  EXPECT_TRUE(jig.frame->isClosed());
  EXPECT_EQ(jig.frame->numVerts(), 4u);
  answers("10,20\n2\n90\n");
  EXPECT_EQ(jig.runStages(true), VxEdJig::kNormal);
  EXPECT_EQ(jig.point, VxGePoint3d(10, 20, 0));
  EXPECT_EQ(jig.scale, 2);
  EXPECT_NEAR(jig.rotation, std::numbers::pi / 2, 1e-12);
  // Lower-left corner at the point, bottom edge along the rotation.
  const VxGePoint2d want[4] = {{10, 20}, {10, 620}, {-390, 620}, {-390, 20}};
  for (unsigned i = 0; i < 4; ++i) {
    VxGePoint2d p;
    jig.frame->getPointAt(i, p);
    EXPECT_NEAR(p.x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(p.y, want[i].y, 1e-9) << i;
  }
}

TEST_F(JigTest, EnterGivesOriginScaleOneAndNoRotation) {
  PdfImportJig jig(3.0, 1.0, 300, 200);
  buildPageFramePolyline(jig);
  answers("\n\n\n");
  EXPECT_EQ(jig.runStages(true), VxEdJig::kNull);
  EXPECT_EQ(jig.point, VxGePoint3d::kOrigin);
  EXPECT_EQ(jig.scale, 1.0);
  EXPECT_EQ(jig.rotation, 0.0);
}

TEST_F(JigTest, OneStageOnlyAndCancel) {
  PdfImportJig jig(3.0, 1.0, 300, 200);
  buildPageFramePolyline(jig);
  answers("5,5\n7\n");
  EXPECT_EQ(jig.runStages(false), VxEdJig::kNormal);
  EXPECT_EQ(jig.point, VxGePoint3d(5, 5, 0));
  EXPECT_EQ(jig.scale, 3.0) << "the scale stays as given";
  answers("");
  EXPECT_EQ(jig.runStages(true), VxEdJig::kCancel);
}

// The command's step sizes the frame from the page and keeps what the jig gave; a page that
// does not open ends it with false, and a cancel sets the command's flag.
TEST_F(JigTest, CommandRunJig) {
  CPdfImportCommand command(true, VxString::fromUtf8(fixture("paths.pdf")));
  command.page = 1;
  answers("1,2\n4\n0\n");
  EXPECT_TRUE(command.runJig(true));
  EXPECT_EQ(command.insertionPoint, VxGePoint3d(1, 2, 0));
  EXPECT_EQ(command.scale, 4);
  EXPECT_FALSE(command.cancelled);

  answers("3,3\n");
  EXPECT_TRUE(command.runJig(false));
  EXPECT_EQ(command.insertionPoint, VxGePoint3d(3, 3, 0));
  EXPECT_EQ(command.scale, 4) << "the point alone";

  answers("");
  EXPECT_FALSE(command.runJig(true));
  EXPECT_TRUE(command.cancelled);

  CPdfImportCommand missing(true, VxString::fromUtf8(fixture("paths.pdf")));
  missing.page = 9;
  answers("1,1\n1\n0\n");
  EXPECT_FALSE(missing.runJig(true));
  EXPECT_FALSE(missing.cancelled);
}

}  // namespace
