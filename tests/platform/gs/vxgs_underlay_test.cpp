// Underlays end to end with a small TVQ host: TVQATTACH and PDFATTACH open the file through the
// current host and add a definition and a reference; the display regenerates the reference
// through its sheet, which hands the viewport an owner draw; ZOOM E and PNGOUT make the picture;
// SAVEAS and OPEN keep the underlay (and ezdxf reads it). The sheet sees the reference's fade,
// contrast, monochrome, layer states and clip.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../ed/ed_test_support.h"
#include "db/vxdb_underlay.h"
#include "dxf/vxdxf_file.h"
#include "ed/vxed_command_stack.h"
#include "ed/vxed_editor.h"
#include "ed/vxed_view.h"
#include "gs/vxgi_viewport_draw.h"
#include "gs/vxgs_display.h"
#include "rx/vxdb_host_services.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kSheetColor = 0xFF00A000u;  // what the test sheet paints

// What the last sheet draw was handed.
struct Seen {
  int draws = 0;
  VxDbUnderlayDrawContext context;
  // Copied from the context's layer list during the draw, so that the tests need not follow the
  // context's pointers once the draw is over.
  std::vector<std::pair<std::string, int>> layers;
  std::vector<VxGePoint3d> clip;
  bool placeholder = false;
} g_seen;

// Paints its device rectangle in the sheet colour through the renderer.
class SheetOwnerDraw : public DrawableOwnerDraw {
public:
  SheetOwnerDraw(int x1, int y1, int x2, int y2) : m_rect{x1, y1, x2, y2} {}
  // The rectangle is the whole state, so a plain member copy is a full clone.
  Vrim::OwnerDraw* clone() const override { return new SheetOwnerDraw(*this); }
  void draw(GK_Renderer& renderer, VxGsDrawContext& context) override {
    // A context marked to be skipped or an empty renderer paints nothing.
    if (context.skip || !renderer) return;
    GK_Point corners[4] = {{double(m_rect[0]), double(m_rect[1])},
                           {double(m_rect[2]), double(m_rect[1])},
                           {double(m_rect[2]), double(m_rect[3])},
                           {double(m_rect[0]), double(m_rect[3])}};
    GK_Style style;
    style.color = kSheetColor;
    renderer->draw_polygon(*context.rendition, style, 4, corners);
  }
  bool getBounds(int rect[4]) const override {
    std::copy(m_rect, m_rect + 4, rect);
    return true;
  }

private:
  int m_rect[4];
};

// A 4 x 3 sheet that draws itself as an owner draw over its screen rectangle.
class TestSheet : public VxDbUnderlayItem {
public:
  explicit TestSheet(std::string name) : m_name(std::move(name)) {}
  VxString sheetName() const override { return VxString::fromUtf8(m_name); }
  Vexo::ErrorStatus sheetExtents(VxGePoint2d& lo, VxGePoint2d& hi) const override {
    lo = {0, 0}, hi = {4, 3};
    return Vexo::eOk;
  }
  // Notes the context, takes the sheet's outline into the world, clips it, and passes on the
  // clipped shape's box on the screen as an owner draw. The drawing itself happens later, when the
  // display calls that owner draw.
  Vexo::ErrorStatus draw(const void*, VxGiViewportDraw* vd, const VxDbUnderlayDrawContext& context) override {
    ++g_seen.draws;
    g_seen.context = context;
    g_seen.layers.clear();
    // The list ends with a null pointer, and the list pointer may itself be null when there are no
    // layers, so both are tested.
    for (VxUnderlayLayer** l = context.layers; l && *l; ++l)
      g_seen.layers.emplace_back((*l)->name().toUtf8(), (*l)->state());
    // Carries the place, scale and rotation of the reference, so the outline can be given in the
    // sheet's own 4 x 3 units.
    VxGeMatrix3d m = vd->geometry()->getModelToWorldTransform();
    std::vector<VxGePoint3d> outline;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {4.0, 0.0}, {4.0, 3.0}, {0.0, 3.0}})
      outline.push_back(m * VxGePoint3d(x, y, 0));
    std::vector<int> counts;
    // On a result other than 0 nothing is handed to the viewport, but the draw still counts as
    // successful and is included in g_seen.draws.
    if (vxgiGetClipBoundary(vd, outline, counts, g_seen.clip) != 0) return Vexo::eOk;
    g_seen.placeholder = vd->context()->displayObject() == nullptr;
    // Starts inside out, so the first point sets both ends.
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (const auto& p : g_seen.clip) {
      double s[2];
      vxedTransWorldToScreen(p, s);
      // Both ends are taken per axis, so it does not matter which way screen y runs. For a rotated
      // reference the result is the upright box around the sheet, not the sheet's own outline.
      for (int i = 0; i < 2; ++i) lo[i] = std::min(lo[i], s[i]), hi[i] = std::max(hi[i], s[i]);
    }
    // The new owner draw goes over with the call; nothing here deletes it.
    vd->geometry()->ownerDraw(vd->viewport()->viewportId(), int(lo[0]), int(lo[1]), int(hi[0]), int(hi[1]),
                              new SheetOwnerDraw(int(lo[0]), int(lo[1]), int(hi[0]), int(hi[1])));
    return Vexo::eOk;
  }

private:
  std::string m_name;
};

// Sheets "A" and "3"; a sheet is found by its name first, then by its number.
class TestFile : public VxDbUnderlayFile {
public:
  int sheetCount() const override { return 2; }
  Vexo::ErrorStatus sheetByName(const char16_t* name,
                                std::unique_ptr<VxDbUnderlayItem>& item) const override {
    std::string n = VxString(name).toUtf8();
    // Names come before numbers: "3" finds the second sheet although as a number it would be past
    // the end. "1" gives index 0 and so sheet "A", "2" gives the sheet named "3", and "7" is out
    // of range. "B" has no number in it, so atoi returns 0 and the input is invalid.
    if (n == "A" || n == "3") {
      item = std::make_unique<TestSheet>(n);
      return Vexo::eOk;
    }
    int number = std::atoi(n.c_str());
    return number == 0 ? Vexo::eInvalidInput : sheetAt(number - 1, item);
  }
  Vexo::ErrorStatus sheetAt(int index, std::unique_ptr<VxDbUnderlayItem>& item) const override {
    if (index < 0 || index >= 2) return Vexo::eIndexOutOfRange;
    item = std::make_unique<TestSheet>(index == 0 ? "A" : "3");
    return Vexo::eOk;
  }
};

class TestHost : public VxDbUnderlayHost {
public:
  // Always refuses, so a file can be opened only by its path with this host.
  Vexo::ErrorStatus openFileFromStream(VxDbUnderlayReadStream*, const char16_t*,
                                       std::unique_ptr<VxDbUnderlayFile>&) override {
    return Vexo::eInvalidInput;
  }
  Vexo::ErrorStatus openFileByPath(const char16_t* path, const char16_t*,
                                   std::unique_ptr<VxDbUnderlayFile>& file) override {
    std::string p = VxString(path).toUtf8();
    // Only the name and the existence of the file count; its contents are never read. A missing
    // file is reported before the password check.
    if (!fs::exists(p)) return Vexo::eCannotOpenFile;
    if (p.ends_with("locked.tvq")) return Vexo::eWrongPassword;
    file = std::make_unique<TestFile>();
    return Vexo::eOk;
  }
};

struct Rgb {
  int r, g, b;
};

Rgb pixel(const fs::path& png, int x, int y) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  // Stays at -1 when the picture cannot be read or the point is beyond its right or bottom edge.
  // Such a value is neither the sheet colour nor white.
  Rgb out{-1, -1, -1};
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && x < cairo_image_surface_get_width(s) &&
      y < cairo_image_surface_get_height(s)) {
    cairo_surface_flush(s);
    auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    std::uint32_t px = reinterpret_cast<std::uint32_t*>(row)[x];
    out = {int((px >> 16) & 0xFF), int((px >> 8) & 0xFF), int(px & 0xFF)};
  }
  cairo_surface_destroy(s);
  return out;
}

bool isSheetColor(const Rgb& c) {
  // The sheet's green is 0xA0, or 160, in the middle of the accepted range of 131 to 189; the
  // slack allows for small changes in rendering.
  return c.r < 40 && c.g > 130 && c.g < 190 && c.b < 40;
}
bool isWhite(const Rgb& c) {
  return c.r > 240 && c.g > 240 && c.b > 240;
}

class UnderlayCommands : public testing::Test {
protected:
  void SetUp() override {
    vxedAddHostCommands();
    // The setter returns the host that was current before, which TearDown puts back.
    m_previous = vxdbSetCurrentTvqHost(&m_host);
    // The process id keeps test processes that run at the same time out of each other's folders.
    m_dir = fs::temp_directory_path() / ("vxgs_underlay_" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
    std::ofstream(m_dir / "plan.tvq") << "package";
    std::ofstream(m_dir / "locked.tvq") << "package";
    std::ofstream(m_dir / "page.pdf") << "%PDF";
    m_db = std::make_unique<VxDbDatabase>();
    vxdbHostApplicationServices()->setWorkingDatabase(m_db.get());
    g_seen = Seen();
  }
  void TearDown() override {
    // Kept sheets are dropped first, while their drawing and the host that made them are both
    // still there.
    vxdbUnloadUnderlay({});
    EXPECT_EQ(Vexo::eOk, vxedRegen());  // lets go of the owner draws of this test's drawing
    // m_db is destroyed only after TearDown, so the services must stop pointing to it here.
    vxdbHostApplicationServices()->setWorkingDatabase(nullptr);
    vxdbSetCurrentTvqHost(m_previous);
    fs::remove_all(m_dir);
  }
  VxEdCommandOutcome run(const char16_t* name, const std::string& answers, std::string* output = nullptr) {
    // Supplies the answers to the command's prompts, one after the other, and collects what it
    // prints. It has to exist while the command runs and until its output has been copied.
    ScriptedSession session(answers);
    VxEdCommand* cmd = vxedCommandStack()->lookupCmd(name);
    EXPECT_NE(cmd, nullptr) << VxString(name).toUtf8();
    VxEdCommandOutcome outcome = vxedRunCommand(cmd);
    if (output) *output = session.output();
    return outcome;
  }
  std::vector<VxDbObjectId> references() {
    std::vector<VxDbObjectId> out;
    // Asks the services and not m_db, so that after OPEN the search is in the drawing that is then
    // current.
    VxDbDatabase* db = vxdbHostApplicationServices()->workingDatabase();
    VxDbObjectPointer<VxDbBlockTableRecord> space(db->currentSpaceId(), VxDb::kForRead);
    for (VxDbObjectId id : space->entityIds()) {
      VxDbObjectPointer<VxDbUnderlayReference> ref(id, VxDb::kForRead);
      // Opening an entity of another kind leaves the pointer empty, which is how other entities
      // are passed over.
      if (ref) out.push_back(id);
    }
    return out;
  }

  // A member and not a local of SetUp, because the services keep a pointer to it until TearDown.
  TestHost m_host;
  VxDbUnderlayHost* m_previous = nullptr;
  fs::path m_dir;
  std::unique_ptr<VxDbDatabase> m_db;
};

TEST_F(UnderlayCommands, TvqAttachZoomExtentsAndPngOutShowTheSheetAndSurviveSaveAndOpen) {
  std::string plan = (m_dir / "plan.tvq").string();
  // The answers are the path, the sheet, the insertion point, the scale and the rotation. At scale
  // 2 the 4 x 3 sheet reaches from (10, 20) to (18, 26).
  EXPECT_EQ(run(u"TVQATTACH", plan + "\n3\n10,20\n2\n0\n"), VxEdCommandOutcome::completed);
  ASSERT_EQ(references().size(), 1u);
  {
    VxDbObjectPointer<VxDbTvqReference> ref(references()[0], VxDb::kForRead);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->position(), VxGePoint3d(10, 20, 0));
    VxDbExtents ext;
    ASSERT_EQ(ref->getGeomExtents(ext), Vexo::eOk);
    EXPECT_EQ(ext.maxPoint(), VxGePoint3d(18, 26, 0));  // the 4 x 3 sheet at scale 2
    VxDbObjectPointer<VxDbTvqDefinition> def(ref->definitionId(), VxDb::kForRead);
    ASSERT_TRUE(def);
    EXPECT_EQ(def->getItemName(), VxString(u"3"));
  }
  fs::path png = m_dir / "view.png";
  EXPECT_EQ(run(u"ZOOM", "E\n"), VxEdCommandOutcome::completed);
  EXPECT_EQ(run(u"PNGOUT", "\"" + png.string() + "\" 200 150\n"), VxEdCommandOutcome::completed);
  EXPECT_GE(g_seen.draws, 1);
  EXPECT_TRUE(isSheetColor(pixel(png, 100, 75)));
  // Zoomed to the sheet with a margin: the corners are the white sheet of the drawing.
  EXPECT_TRUE(isWhite(pixel(png, 1, 1)));

  // The space in the name has to survive the SAVEAS and OPEN prompts as well as the shell, hence
  // the single quotes in the command below.
  fs::path dxf = m_dir / "with underlay.dxf";
  EXPECT_EQ(run(u"SAVEAS", dxf.string() + "\n"), VxEdCommandOutcome::completed);
  // Exits with 0 only when model space holds exactly one entity and it is a TVQ underlay, so a
  // lost or doubled reference fails too.
  std::string check =
      "/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
      "n=[e.dxftype() for e in d.modelspace()]; sys.exit(0 if n==['TVQUNDERLAY'] else 1)\" '" +
      dxf.string() + "'";
  EXPECT_EQ(std::system(check.c_str()), 0);
  EXPECT_EQ(run(u"OPEN", dxf.string() + "\n"), VxEdCommandOutcome::completed);
  ASSERT_EQ(references().size(), 1u);
  // From another view, ZOOM E finds the opened underlay's extents through its sheet.
  EXPECT_EQ(run(u"ZOOM", "W -100,-100 -90,-90\n"), VxEdCommandOutcome::completed);
  EXPECT_EQ(run(u"ZOOM", "E\n"), VxEdCommandOutcome::completed);
  VxEdView view;
  EXPECT_EQ(Vexo::eOk, vxedGetCurrentView(view));
  EXPECT_NEAR(view.height, 6 * 1.05, 1e-9);  // the 8 x 6 sheet with the zoom's margin
  EXPECT_NEAR(view.centerPoint.x, 14, 1e-9);
  // Without removing the old picture and clearing the record, results from before the save could
  // satisfy the checks that follow.
  fs::remove(png);
  g_seen = Seen();
  EXPECT_EQ(run(u"PNGOUT", "\"" + png.string() + "\" 200 150\n"), VxEdCommandOutcome::completed);
  EXPECT_GE(g_seen.draws, 1) << "the opened drawing's sheet is drawn through the host again";
  EXPECT_TRUE(isSheetColor(pixel(png, 100, 75)));
  EXPECT_TRUE(isWhite(pixel(png, 1, 1)));

  // Without a host the sheet cannot open: its frame shows where it would be.
  vxdbSetCurrentTvqHost(nullptr);
  // Taking the host away is not enough: a sheet that is already open would be kept and drawn, so
  // it has to be unloaded as well.
  vxdbUnloadUnderlay({});
  EXPECT_EQ(run(u"PNGOUT", "\"" + png.string() + "\" 200 150\n"), VxEdCommandOutcome::completed);
  EXPECT_TRUE(isWhite(pixel(png, 100, 75)));
  bool frame = false;
  // The view is 6.3 units high over 150 pixels, about 23.8 pixels a unit. The sheet, 8 units wide,
  // covers about 190 of the 200 columns, so its left edge falls near x = 4.8, inside the range
  // searched.
  for (int x = 2; x < 8; ++x) frame = frame || !isWhite(pixel(png, x, 75));
  EXPECT_TRUE(frame) << "the left edge of the sheet's frame";
}

TEST_F(UnderlayCommands, PdfAttachMakesAPdfUnderlayThatEzdxfReads) {
  std::string page = (m_dir / "page.pdf").string();
  EXPECT_EQ(run(u"PDFATTACH", page + "\n2\n0,0\n1\n90\n"), VxEdCommandOutcome::completed);
  ASSERT_EQ(references().size(), 1u);
  {
    VxDbObjectPointer<VxDbPdfReference> ref(references()[0], VxDb::kForRead);
    ASSERT_TRUE(ref);
    // The prompt and DXF use degrees, the reference radians: 90 is checked here as half of pi and
    // below as 90.
    EXPECT_NEAR(ref->rotation(), M_PI / 2, 1e-12);
  }
  fs::path dxf = m_dir / "pdf.dxf";
  EXPECT_EQ(run(u"SAVEAS", dxf.string() + "\n"), VxEdCommandOutcome::completed);
  // The definition must hold the sheet as it was typed, '2', and not the name "3" of the sheet
  // which that number finds. ezdxf's audit must also find no errors.
  std::string check =
      "/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
      "u=d.modelspace().query('PDFUNDERLAY')[0]; "
      "ok=abs(u.dxf.rotation-90)<1e-9 and u.get_underlay_def().dxf.name=='2' "
      "and u.get_underlay_def().dxf.filename.endswith('page.pdf') and not d.audit().has_errors; "
      "sys.exit(0 if ok else 1)\" '" +
      dxf.string() + "'";
  EXPECT_EQ(std::system(check.c_str()), 0);
}

TEST_F(UnderlayCommands, BadFilesAndSheetsFailWithoutAddingAnything) {
  struct Case {
    const char* name;
    const char16_t* command;
    std::string answers;
    const char* message;
  } cases[] = {
      {"missing file", u"TVQATTACH", (m_dir / "nowhere.tvq").string() + "\n1\n", "Cannot open"},
      {"wrong password", u"TVQATTACH", (m_dir / "locked.tvq").string() + "\n1\n", "password"},
      {"no such sheet", u"TVQATTACH", (m_dir / "plan.tvq").string() + "\nB\n", "has no sheet B"},
      {"sheet number out of range", u"TVQATTACH", (m_dir / "plan.tvq").string() + "\n7\n", "has no sheet 7"},
      {"page out of range", u"PDFATTACH", (m_dir / "page.pdf").string() + "\n9\n", "has no page 9"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(run(c.command, c.answers, &out), VxEdCommandOutcome::failed) << c.name;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.name << ": " << out;
  }
  EXPECT_TRUE(references().empty());
  // The same file with no host must fail with its own message. TearDown puts the earlier host back
  // whatever is current by then.
  vxdbSetCurrentTvqHost(nullptr);
  std::string out;
  EXPECT_EQ(run(u"TVQATTACH", (m_dir / "plan.tvq").string() + "\n1\n", &out), VxEdCommandOutcome::failed);
  EXPECT_NE(out.find("No underlay host"), std::string::npos) << out;
}

TEST_F(UnderlayCommands, TheSheetSeesTheReferencesSettingsLayersAndClip) {
  VxDbUnderlayAttach a;
  a.pdf = false;
  a.path = VxString::fromUtf8((m_dir / "plan.tvq").string());
  a.itemName = u"A";
  VxDbObjectId id;
  // Attaches without the command. Position and scale keep their defaults, which put the sheet's
  // own coordinates straight onto the world's, as the clip expected below shows.
  ASSERT_EQ(vxdbAttachUnderlay(m_db.get(), a, id), Vexo::eOk);
  {
    // The scope closes the reference before the regeneration opens it.
    VxDbObjectPointer<VxDbUnderlayReference> ref(id, VxDb::kForWrite);
    EXPECT_EQ(Vexo::eOk, ref->setFade(40));
    EXPECT_EQ(Vexo::eOk, ref->setContrast(70));
    VxDbUnderlaySettings s;
    s.monochrome = true;
    s.layers = {{u"Walls", VxUnderlayLayer::kOff}, {u"Doors", VxUnderlayLayer::kOn}};
    ref->setSettings(s);
    EXPECT_EQ(Vexo::eOk, ref->setClipBoundary({{1, 1}, {3, 2}}));
  }
  ASSERT_EQ(vxedRegen(), Vexo::eOk);
  EXPECT_EQ(g_seen.context.fade, 40);
  EXPECT_EQ(g_seen.context.contrast, 70);
  EXPECT_EQ(g_seen.context.monochrome, 1);
  // The second number is the layer's state: 0 for off and 1 for on, in the order in which the
  // layers were set.
  EXPECT_EQ(g_seen.layers, (std::vector<std::pair<std::string, int>>{{"Walls", 0}, {"Doors", 1}}));
  // A two-point clip is its rectangle, in world coordinates.
  EXPECT_EQ(g_seen.clip, (std::vector<VxGePoint3d>{{1, 1, 0}, {3, 1, 0}, {3, 2, 0}, {1, 2, 0}}));
  EXPECT_FALSE(g_seen.placeholder);
  // The one sheet drawn in viewport 2 gives one display segment there.
  EXPECT_EQ(vxgsSegmentCount(2), 1u);

  // The settings go through DXF and back.
  std::string text;
  ASSERT_EQ(vxdxfWriteString(m_db.get(), text), Vexo::eOk);
  VxDbDatabase copy(false, true);
  VxString error;
  ASSERT_EQ(vxdxfReadString(&copy, text, &error), Vexo::eOk) << error.toUtf8();
  VxDbObjectPointer<VxDbBlockTableRecord> space(copy.modelSpaceId(), VxDb::kForRead);
  ASSERT_EQ(space->entityIds().size(), 1u);
  VxDbObjectPointer<VxDbTvqReference> back(space->entityIds()[0], VxDb::kForRead);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->fade(), 40);
  EXPECT_EQ(back->contrast(), 70);
  // The clip is stored as its two corner points; it becomes four corners only when the sheet is
  // drawn.
  EXPECT_EQ(back->clipBoundary().size(), 2u);
  VxDbObjectPointer<VxDbUnderlayReference> original(id, VxDb::kForRead);
  // Compares the settings as a whole, so monochrome and the layer states have to come back along
  // with the rest.
  EXPECT_EQ(back->settings(), original->settings());

  // Off: the reference stays but its sheet is not drawn.
  {
    VxDbObjectPointer<VxDbUnderlayReference> ref(id, VxDb::kForWrite);
    // Starts from the present settings, so switching the sheet off does not lose its layers or
    // monochrome.
    VxDbUnderlaySettings s = ref->settings();
    s.on = false;
    ref->setSettings(s);
  }
  // Cleared so that draws counts the next regeneration alone. That regeneration also has to drop
  // the segment left by the first one.
  g_seen = Seen();
  ASSERT_EQ(vxedRegen(), Vexo::eOk);
  EXPECT_EQ(g_seen.draws, 0);
  EXPECT_EQ(vxgsSegmentCount(2), 0u);
}

}  // namespace

namespace {

TEST_F(UnderlayCommands, PngOutRefusesBadSizesAndUnwritablePathsAndLeavesNoFile) {
  // 20000 x 10 is only 200,000 pixels, so it is the length of one side that is refused. 16000 x
  // 16000 is 256 million pixels and is refused for its total. A bad number at the prompt is not a
  // failure: it is asked again, and running out of input cancels the command.
  struct Case {
    const char* name;
    std::string answers;
    VxEdCommandOutcome outcome;
  } cases[] = {
      {"zero width is asked again, then the input ends", "\"" + (m_dir / "a.png").string() + "\" 0\n",
       VxEdCommandOutcome::cancelled},
      {"too large", "\"" + (m_dir / "b.png").string() + "\" 20000 10\n", VxEdCommandOutcome::failed},
      {"too many pixels in all", "\"" + (m_dir / "d.png").string() + "\" 16000 16000\n",
       VxEdCommandOutcome::failed},
      {"folder missing", "\"" + (m_dir / "no" / "c.png").string() + "\" 10 10\n", VxEdCommandOutcome::failed},
  };
  for (const Case& c : cases) EXPECT_EQ(run(u"PNGOUT", c.answers), c.outcome) << c.name;
  // Neither a picture nor a partly written ".part" file may be left behind by the refused
  // commands.
  for (const auto& entry : fs::directory_iterator(m_dir))
    EXPECT_TRUE(entry.path().extension() != ".png" &&
                entry.path().string().find(".part") == std::string::npos)
        << entry.path();
  // Without a size the picture has the window's.
  EXPECT_EQ(run(u"PNGOUT", (m_dir / "window.png").string() + "\n"), VxEdCommandOutcome::completed);
  int w = 0, h = 0;
  vxedGetViewportWindowSize(w, h);
  cairo_surface_t* s = cairo_image_surface_create_from_png((m_dir / "window.png").c_str());
  EXPECT_EQ(cairo_image_surface_get_width(s), w);
  EXPECT_EQ(cairo_image_surface_get_height(s), h);
  cairo_surface_destroy(s);
}

}  // namespace

namespace {

TEST(UnderlayReadStream, ReadsSeeksAndRefusesWrites) {
  fs::path file = fs::temp_directory_path() / ("vxgs_stream_" + std::to_string(::getpid()));
  std::ofstream(file, std::ios::binary) << "0123456789";
  EXPECT_EQ(vxdbOpenUnderlayFileStream(VxString::fromUtf8((file.string() + ".missing"))), nullptr);
  auto stream = vxdbOpenUnderlayFileStream(VxString::fromUtf8(file.string()));
  ASSERT_NE(stream, nullptr);
  char buf[8] = {};
  std::int64_t n = 0;
  // Origin 2 counts from the end: with 10 bytes, -3 gives position 7.
  ASSERT_EQ(stream->seek(-3, 2), Vexo::eOk);
  EXPECT_EQ(stream->position(), 7);
  // Asking for more than is left is no error: the read succeeds and n tells how many bytes came, 3
  // here and 0 at the end of the file.
  ASSERT_EQ(stream->read(buf, 8, n), Vexo::eOk);
  EXPECT_EQ(std::string(buf, n), "789");
  ASSERT_EQ(stream->read(buf, 8, n), Vexo::eOk);
  EXPECT_EQ(n, 0);
  // A position before the start, or an unknown origin, is refused and the position kept.
  EXPECT_EQ(stream->seek(-20, 1), Vexo::eInvalidInput);
  EXPECT_EQ(stream->seek(0, 5), Vexo::eInvalidInput);
  EXPECT_EQ(stream->position(), 10);
  EXPECT_EQ(stream->write("x", 1, n), Vexo::eFileNotWritten);
  EXPECT_EQ(n, 0);
  fs::remove(file);
}

}  // namespace

// Sheets are kept per definition of a drawing: a drawing that goes takes its sheets with it,
// and the next drawing, whose definition has the same handle, gets its own sheet.
TEST_F(UnderlayCommands, KeptSheetsGoWithTheirDrawing) {
  std::string plan = (m_dir / "plan.tvq").string();
  // Failures come back as text, so a failed comparison prints what was missing in place of the
  // sheet's name.
  auto sheetOfFirstReference = [&]() -> std::string {
    std::vector<VxDbObjectId> refs = references();
    if (refs.empty()) return "no reference";
    VxDbObjectPointer<VxDbUnderlayReference> ref(refs.front(), VxDb::kForRead);
    VxDbObjectPointer<VxDbUnderlayDefinition> def(ref->definitionId(), VxDb::kForRead);
    // The sheet stays with the store that keeps it; this pointer is only borrowed to read the
    // name.
    VxDbUnderlayItem* item = nullptr;
    if (!def || vxdbUnderlayItemOf(def.get(), item) != Vexo::eOk || !item) return "no sheet";
    return item->sheetName().toUtf8();
  };
  ASSERT_EQ(run(u"TVQATTACH", plan + "\nA\n0,0\n1\n0\n"), VxEdCommandOutcome::completed);
  EXPECT_EQ(sheetOfFirstReference(), "A");

  auto next = std::make_unique<VxDbDatabase>();
  // The switch comes before the first drawing is destroyed, so the services never point to a
  // drawing that is gone.
  vxdbHostApplicationServices()->setWorkingDatabase(next.get());
  m_db = std::move(next);  // the first drawing goes here, with the sheet kept for it
  ASSERT_EQ(run(u"TVQATTACH", plan + "\n3\n0,0\n1\n0\n"), VxEdCommandOutcome::completed);
  // A sheet left over from the first drawing and found again by its definition's handle would
  // answer "A" here.
  EXPECT_EQ(sheetOfFirstReference(), "3");
}
