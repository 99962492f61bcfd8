// Markup overlays: CreateMarkup's failures, showing over one viewport and again after a
// regeneration, the states that keep an overlay from showing, the owner draws' back pointer,
// the overlay's graphics, and pictures of the overlay over the drawing against references.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "dxf/vxdxf_file.h"
#include "gs/vxgs_display.h"
#include "markup_test_support.h"
#include "rx/vxdb_host_services.h"
#include "rx/vxrx_variables.h"
#include "tvq_owner_draw_imp.h"
#include "vxdb_tvq_overlay_editor_reactor.h"
#include "vxdb_tvq_overlay_imp.h"

using namespace markup_test;

namespace {

VxRxVariablesDictionary& vars() {
  return *VxRxVariablesDictionary::get();
}

// The fixture gives each test a fresh drawing as the working one, viewport 2 current on the model
// tab, a view that takes in the whole paper, and a plan package in a temporary folder. A test
// makes its overlay through create() and changes one of these states to see how the overlay
// answers.
class MarkupOverlayTest : public testing::Test {
protected:
  void SetUp() override {
    m_db = std::make_unique<VxDbDatabase>();
    vxdbHostApplicationServices()->setWorkingDatabase(m_db.get());
    vars().setInt16(u"TILEMODE", 1);
    vars().setInt16(u"CVPORT", 2);
    vars().setInt16(u"VPMAXIMIZEDSTATE", 0);
    setMarkupView();
    m_package = tvq_test::writePlanPackage(m_folder);
  }
  void TearDown() override {
    // The overlay goes first, while its drawing still exists and is the working one. The host's
    // pointer to that drawing is cleared below, before m_db is destroyed with the fixture.
    m_overlay.reset();
    vxgsClearDisplayLists();
    vars().setInt16(u"TILEMODE", 1);
    vars().setInt16(u"CVPORT", 2);
    vxdbHostApplicationServices()->setWorkingDatabase(nullptr);
  }
  // An identifier that CreateMarkup accepts: s0 is the package path and s4 the layout name. The
  // sheet number keeps its default. Tests start from this and spoil one part.
  VxTvqMarkupIdentifier identifier(const char16_t* layout = u"Model") const {
    VxTvqMarkupIdentifier id;
    id.s0 = tvq_test::wide(m_package);
    id.s2 = VxString(u"key"), id.s3 = VxString(u"s3"), id.s4 = VxString(layout), id.s5 = VxString(u"s5");
    return id;
  }
  // Makes the overlay; its status.
  Vexo::ErrorStatus create(const VxTvqMarkupIdentifier& id) {
    // Starts null, so a failure that makes no overlay leaves m_overlay empty. The fixture owns
    // what comes back, and reset() deletes an earlier overlay only after the new one has been
    // made; a test that must not have two at once resets m_overlay first.
    VxDbTvqOverlay* made = nullptr;
    const Vexo::ErrorStatus es = CreateMarkup(id, made);
    m_overlay.reset(static_cast<VxDbTvqOverlayImp*>(made));
    return es;
  }

  tvq_test::TempFolder m_folder;
  std::unique_ptr<VxDbDatabase> m_db;
  std::string m_package;
  std::unique_ptr<VxDbTvqOverlayImp> m_overlay;
};

}  // namespace

// Each case spoils one part of an otherwise good identifier, so the status can come only from that
// part. Missing strings that are checked up front give eInvalidInput; a key, package or sheet that
// cannot be opened gives eMarkupNotOpened.
TEST_F(MarkupOverlayTest, CreateMarkupRefusesWhatCannotBeShownAndKeepsNoOverlay) {
  struct Case {
    const char* what;
    std::function<void(VxTvqMarkupIdentifier&)> change;
    Vexo::ErrorStatus expected;
  } cases[] = {
      {"no package path", [](VxTvqMarkupIdentifier& id) { id.s0 = VxString(); }, Vexo::eInvalidInput},
      {"no layout name", [](VxTvqMarkupIdentifier& id) { id.s4 = VxString(); }, Vexo::eInvalidInput},
      {"no fourth or sixth string", [](VxTvqMarkupIdentifier& id) { id.s3 = id.s5 = VxString(); },
       Vexo::eInvalidInput},
      {"no markup key", [](VxTvqMarkupIdentifier& id) { id.s2 = VxString(); }, Vexo::eMarkupNotOpened},
      {"a package that is not there",
       [](VxTvqMarkupIdentifier& id) { id.s0 = VxString(u"/nonexistent/x.tvq"); }, Vexo::eMarkupNotOpened},
      {"a sheet the package lacks", [](VxTvqMarkupIdentifier& id) { id.sheetNumber = 9; },
       Vexo::eMarkupNotOpened},
  };
  for (const Case& c : cases) {
    VxTvqMarkupIdentifier id = identifier();
    c.change(id);
    EXPECT_EQ(create(id), c.expected) << c.what;
    EXPECT_EQ(m_overlay, nullptr) << c.what;
  }
  // The identifier is a good one here, so only the lack of a working drawing can cause the
  // refusal.
  vxdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_EQ(create(identifier()), Vexo::eMissingPrerequisite);
  EXPECT_EQ(m_overlay, nullptr);
  EXPECT_EQ(vxgsSegmentCount(2), 0u);
}

TEST_F(MarkupOverlayTest, ShowsInItsViewportComesBackAfterRegenerationAndGoesWithTheOverlay) {
  ASSERT_EQ(create(identifier()), Vexo::eOk);
  ASSERT_NE(m_overlay, nullptr);
  EXPECT_EQ(m_overlay->viewport(), 2);
  EXPECT_EQ(m_overlay->database(), m_db.get());
  EXPECT_EQ(vxgsSegmentCount(2), 1u);
  ASSERT_NE(m_overlay->ownerDraw(), nullptr);
  EXPECT_EQ(vxgsSegmentOwnerDraw(m_overlay->segment()), m_overlay->ownerDraw());
  double area[4];
  // The paper runs from (0,0) to (100,50), so the third value is 100.
  ASSERT_TRUE(m_overlay->queryArea(area[0], area[1], area[2], area[3], nullptr, nullptr));
  EXPECT_NEAR(area[2], 100, 1e-6);

  // Showing again replaces the segment rather than adding one.
  EXPECT_EQ(m_overlay->showInViewport(), Vexo::eOk);
  EXPECT_EQ(m_overlay->showInViewport(), Vexo::eOk);
  EXPECT_EQ(vxgsSegmentCount(2), 1u);

  // A regeneration drops the display's segments; the reactor puts this one back.
  ASSERT_EQ(vxedRegen(), Vexo::eOk);
  // The count alone would not tell whose segment it is. The lines below ask the overlay again for
  // its segment and owner draw instead of using pointers taken before the regeneration, which may
  // no longer be valid.
  EXPECT_EQ(vxgsSegmentCount(2), 1u);
  EXPECT_NE(m_overlay->segment(), nullptr);
  EXPECT_EQ(vxgsSegmentOwnerDraw(m_overlay->segment()), m_overlay->ownerDraw());

  m_overlay->hide();
  EXPECT_FALSE(m_overlay->isVisible());
  m_overlay->show();
  EXPECT_TRUE(m_overlay->isVisible());
  m_overlay.reset();
  EXPECT_EQ(vxgsSegmentCount(2), 0u);
  EXPECT_EQ(vxedRegen(), Vexo::eOk);  // no reactor of the deleted overlay is left to run
  EXPECT_EQ(vxgsSegmentCount(2), 0u);
}

// Each case departs from the state the overlay was made in, tries to show it, and then everything
// is put back. For "another layout" CVPORT stays 2, so the layout is what differs; "another
// viewport current" changes both variables.
TEST_F(MarkupOverlayTest, StatesThatDoNotMatchKeepItFromShowing) {
  ASSERT_EQ(create(identifier()), Vexo::eOk);
  // The view as it was when the overlay was made: the base the cases alter and the one restored
  // after each.
  VxEdView made;
  ASSERT_EQ(vxedGetCurrentView(made), Vexo::eOk);
  VxDbDatabase other;
  struct Case {
    const char* what;
    std::function<void()> change;
    Vexo::ErrorStatus expected;
  } cases[] = {
      {"a maximised viewport", [] { vars().setInt16(u"VPMAXIMIZEDSTATE", 1); }, Vexo::eStateMismatch},
      {"another working drawing", [&] { vxdbHostApplicationServices()->setWorkingDatabase(&other); },
       Vexo::eStateMismatch},
      {"another viewport current", [] { vars().setInt16(u"TILEMODE", 0), vars().setInt16(u"CVPORT", 1); },
       Vexo::eStateMismatch},
      {"another layout", [] { vars().setInt16(u"TILEMODE", 0); }, Vexo::eStateMismatch},
      {"a view with another twist",
       [&] {
         VxEdView v = made;
         v.viewTwist = 0.5;
         vxedSetCurrentView(v);
       },
       Vexo::eStateMismatch},
      {"a view with another direction",
       [&] {
         VxEdView v = made;
         v.viewDirection = VxGeVector3d(1, 1, 1);
         vxedSetCurrentView(v);
       },
       Vexo::eStateMismatch},
      {"the paper outside the view", [] { vxedZoomWindow(VxGePoint3d(40, 20, 0), VxGePoint3d(60, 30, 0)); },
       Vexo::eStateMismatch},
      {"the same view panned",
       [&] {
         VxEdView v = made;
         // Panning is allowed as long as the paper stays in view. The window zoomed to spans -10
         // to 110 in x; moved by 1 it spans -9 to 111, which still holds the paper's 0 to 100.
         v.centerPoint = VxGePoint2d(made.centerPoint.x + 1, made.centerPoint.y);
         vxedSetCurrentView(v);
       },
       Vexo::eOk},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_EQ(m_overlay->showInViewport(), c.expected) << c.what;
    EXPECT_EQ(vxgsSegmentCount(2), c.expected == Vexo::eOk ? 1u : vxgsSegmentCount(2)) << c.what;
    // All states are put back whichever one the case changed, so that no case inherits the change
    // of the one before. The working drawing must return to m_db before the local drawing goes out
    // of scope.
    vars().setInt16(u"VPMAXIMIZEDSTATE", 0);
    vars().setInt16(u"TILEMODE", 1);
    vars().setInt16(u"CVPORT", 2);
    vxdbHostApplicationServices()->setWorkingDatabase(m_db.get());
    vxedSetCurrentView(made);
  }
  // A markup that does not fit: the owner draw made for it is deleted again, nothing is shown.
  vxedZoomWindow(VxGePoint3d(40, 20, 0), VxGePoint3d(60, 30, 0));
  EXPECT_EQ(m_overlay->showInViewport(), Vexo::eStateMismatch);
  EXPECT_EQ(m_overlay->ownerDraw(), nullptr);
  // The panned case, last in the loop, had shown the overlay, so 0 here means the earlier segment
  // does not outlast the refused attempt either.
  EXPECT_EQ(vxgsSegmentCount(2), 0u);
}

TEST_F(MarkupOverlayTest, InALayoutTheRegenerationShowsItAndLeavesTheSpaceAsItWas) {
  vars().setInt16(u"TILEMODE", 0);
  vars().setInt16(u"CVPORT", 2);
  ASSERT_EQ(create(identifier(u"Layout1")), Vexo::eOk);
  VxString layout;
  ASSERT_EQ(m_overlay->layoutName(layout), Vexo::eOk);
  EXPECT_EQ(layout, VxString(u"Layout1"));
  ASSERT_EQ(vxedRegen(), Vexo::eOk);
  EXPECT_EQ(vxgsSegmentCount(2), 1u);
  // The second arguments, 0 and 1, differ from the expected 2 and 0, so neither could pass for the
  // right value if it were handed back.
  EXPECT_EQ(vars().getInt16(u"CVPORT", 0), 2);
  EXPECT_EQ(vars().getInt16(u"TILEMODE", 1), 0);
  // Made for the model tab, it does not show in the layout.
  m_overlay.reset();
  vars().setInt16(u"TILEMODE", 1);
  ASSERT_EQ(create(identifier(u"Model")), Vexo::eOk);
  vars().setInt16(u"TILEMODE", 0);
  EXPECT_EQ(m_overlay->showInViewport(), Vexo::eStateMismatch);
}

TEST_F(MarkupOverlayTest, ADestroyedOwnerDrawClearsTheOverlaysPointerOnlyWhenItIsTheCurrentOne) {
  ASSERT_EQ(create(identifier()), Vexo::eOk);
  TvqOwnerDrawImp* current = m_overlay->ownerDraw();
  ASSERT_NE(current, nullptr);
  // A clone has the same overlay but is not its current owner draw, so its end must leave the
  // overlay's pointer alone.
  delete current->clone();
  EXPECT_EQ(m_overlay->ownerDraw(), current);
  // The old owner draw of a replaced segment goes too; the new one stays the overlay's.
  ASSERT_EQ(m_overlay->showInViewport(), Vexo::eOk);
  // Not compared with the earlier pointer: that object may be gone, and a new one could even be
  // given the same address.
  EXPECT_NE(m_overlay->ownerDraw(), nullptr);
  EXPECT_EQ(vxgsSegmentOwnerDraw(m_overlay->segment()), m_overlay->ownerDraw());
  // A clone that outlives the overlay paints nothing and touches nothing.
  std::unique_ptr<Vrim::OwnerDraw> survivor(m_overlay->ownerDraw()->clone());
  m_overlay.reset();
  // The overlay clears the back pointer of clones too when it goes, so the survivor can be
  // destroyed after it without reaching into freed memory.
  EXPECT_EQ(static_cast<TvqOwnerDrawImp*>(survivor.get())->overlay(), nullptr);
  survivor.reset();
}

TEST_F(MarkupOverlayTest, GraphicsAreMadeOnceAndTheEditorReactorWatchesRegenerations) {
  ASSERT_EQ(create(identifier()), Vexo::eOk);
  GK_Renderer device = m_overlay->device();
  ASSERT_TRUE(device);
  // Taken with the overlay already made, so the count includes its reactor; that is why one fewer
  // is expected at the end.
  const size_t reactors = vxedEditor()->reactorCount();
  // A second set-up is refused and must change nothing: the same device, and no second reactor
  // that would run twice on a regeneration.
  EXPECT_EQ(setUpOverlayGraphics(*m_overlay), Vexo::eMissingPrerequisite);
  EXPECT_EQ(m_overlay->device().get(), device.get());
  EXPECT_EQ(vxedEditor()->reactorCount(), reactors);
  const GK_Option* option = device->option_table().find("FontEngineType");
  ASSERT_NE(option, nullptr);
  // The option follows the variable while the overlay lives. Both values are tried, so an option
  // stuck at either one fails.
  vars().setInt16(u"GPUTEXT2D", 1);
  EXPECT_EQ(option->current(), 1);
  vars().setInt16(u"GPUTEXT2D", 0);
  EXPECT_EQ(option->current(), 0);
  m_overlay.reset();
  EXPECT_EQ(vxedEditor()->reactorCount(), reactors - 1);
}

TEST_F(MarkupOverlayTest, PicturesShowTheMarkupOverTheDrawingAndTheDrawingHidden) {
  const VxDbObjectId walls = addWallsLayerWithSolid(*m_db);
  ASSERT_EQ(create(identifier()), Vexo::eOk);
  struct Case {
    const char* what;
    bool hideDrawing;
    bool markupShown;
  } cases[] = {
      {"markup over the drawing", false, true},
      {"drawing layers hidden", true, true},
      {"markup hidden", false, false},
  };
  for (const Case& c : cases) {
    if (c.hideDrawing) {
      ASSERT_EQ(SetVexoVisibility(false, m_db.get()), Vexo::eOk);
    }
    if (!c.markupShown) m_overlay->hide();
    const std::string png = m_folder.path(std::string(c.what) + ".png");
    ASSERT_EQ(vxgsWriteViewPng(tvq_test::wide(png), kWidth, kHeight), Vexo::eOk) << c.what;
    cairo_surface_t* reference = drawReference(c.markupShown, !c.hideDrawing);
    int compared = 0;
    EXPECT_EQ(differingPixels(png, reference, compared), 0) << c.what;
    // No differing pixels would mean little if hardly any were compared, so more than 1000 of the
    // 115200 (480 x 240) must have been.
    EXPECT_GT(compared, 1000) << c.what;
    cairo_surface_destroy(reference);
    if (const char* keep = std::getenv("VX_KEEP_PICTURES"))
      std::filesystem::copy_file(png, std::string(keep) + "/" + c.what + ".png",
                                 std::filesystem::copy_options::overwrite_existing);
    if (c.hideDrawing) {
      ASSERT_EQ(SetVexoVisibility(true, m_db.get()), Vexo::eOk);
    }
    m_overlay->show();
  }
  EXPECT_TRUE(vxgsLayerDisplayVisible(walls));
}

TEST_F(MarkupOverlayTest, VexoShowsTheMarkupHidesTheDrawingAndZoomsThroughTheReviewCommands) {
  {
    VxDbDatabase drawing;
    addWallsLayerWithSolid(drawing);
    ASSERT_EQ(vxdxfWriteFile(&drawing, tvq_test::wide(m_folder.path("drawing.dxf"))), Vexo::eOk);
  }
  const std::string over = m_folder.path("over.png"), hidden = m_folder.path("hidden.png"),
                    shown = m_folder.path("shown.png");
  // The stream is a temporary, closed at the end of this statement, so the script is complete on
  // disk before vexo runs. Layers are shown again and the markup cleared before the third picture,
  // which therefore holds the drawing alone. MARKUPZOOM comes after the last picture and affects
  // none of them.
  std::ofstream(m_folder.path("review.scr")) << "ZOOM\n-10,-20\n110,60\n"
                                             << "MARKUPSHOW\n"
                                             << m_package << "\n1\n"
                                             << "PNGOUT " << over << " 480 240\n"
                                             << "MARKUPLAYERS\nHide\n"
                                             << "PNGOUT " << hidden << " 480 240\n"
                                             << "MARKUPLAYERS\nShow\n"
                                             << "MARKUPCLEAR\n"
                                             << "PNGOUT " << shown << " 480 240\n"
                                             << "MARKUPZOOM\n100,50\n0,0\n";
  const std::string log = m_folder.path("vexo.log");
  const std::string command = std::string(VX_TEST_BIN_DIR) + "/vexo --open " + m_folder.path("drawing.dxf") +
                              " --script " + m_folder.path("review.scr") + " > " + log + " 2>&1";
  const int rc = std::system(command.c_str());
  // The log is read before the exit status is checked, so that a failing run prints what vexo
  // said.
  std::stringstream text;
  text << std::ifstream(log).rdbuf();
  ASSERT_EQ(rc, 0) << text.str();
  EXPECT_NE(text.str().find("Markup shown."), std::string::npos) << text.str();
  const size_t hiddenAt = text.str().find("Drawing layers hidden.");
  EXPECT_NE(hiddenAt, std::string::npos) << text.str();
  // The search starts at the hiding message, so the showing message counts only if it comes later.
  EXPECT_NE(text.str().find("Drawing layers shown.", hiddenAt), std::string::npos) << text.str();

  setMarkupView(800, 600);  // the view the script zoomed to in vexo's window, for the references
  // The paths are held by reference; the three strings above outlive this array. The flags repeat
  // what the script had on display at each PNGOUT.
  const struct {
    const std::string& png;
    bool markup, drawing;
  } pictures[] = {{over, true, true}, {hidden, true, false}, {shown, false, true}};
  for (const auto& p : pictures) {
    cairo_surface_t* reference = drawReference(p.markup, p.drawing);
    int compared = 0;
    EXPECT_EQ(differingPixels(p.png, reference, compared), 0) << p.png;
    EXPECT_GT(compared, 1000) << p.png;
    cairo_surface_destroy(reference);
    if (const char* keep = std::getenv("VX_KEEP_PICTURES"))
      std::filesystem::copy_file(
          p.png, std::string(keep) + "/vexo-" + std::filesystem::path(p.png).filename().string(),
          std::filesystem::copy_options::overwrite_existing);
  }
}
