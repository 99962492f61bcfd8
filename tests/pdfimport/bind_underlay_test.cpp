// The import from a PDF underlay: the hand-off from the import command, the page placed through
// the underlay's transform (scale, rotation, user unit, page rotation, a tilted plane), the
// underlay's clip (also under a drawn sub-area) and hidden layers (their texts too), failures
// reported as failures, the sub-area jig, and unload and detach.
#include <cmath>
#include <optional>
#include <tuple>

#include "command_test_support.h"
#include "db/vxdb_curves.h"
#include "db/vxdb_entities.h"
#include "db/vxdb_underlay.h"
#include "ed/vxed_selection.h"
#include "ed/vxed_view.h"
#include "pdf_bind_command.h"
#include "pdf_bind_jig.h"
#include "pdf_import_command.h"
#include "pdf_import_settings.h"
#include "pdf_writer.h"
#include "vexo_pdf_sheet.h"
#include "vexo_tvq_host.h"
#include "vxtvq/vxtvq_ui_services.h"
#include "vxtvq_frame.h"

namespace {

using namespace CommandTest;

// The world box of points.
struct Box {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void add(const VxGePoint3d& p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  bool near(const Box& o, double tol = 1e-6) const {
    return std::abs(x0 - o.x0) < tol && std::abs(y0 - o.y0) < tol && std::abs(x1 - o.x1) < tol &&
           std::abs(y1 - o.y1) < tol;
  }
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", " << b.y1 << ")";
}

class BindTest : public CommandFixture {
protected:
  void SetUp() override {
    CommandFixture::SetUp();
    m_enginePresent = vxtvqModuleState().pdfEnginePresent;
    vxtvqModuleState().pdfEnginePresent = true;
    m_previousHost = vxdbSetCurrentTvqHost(&m_host);
    m_scratch = fs::temp_directory_path() / ("pdfimport-bind-" + std::to_string(::getpid()));
    fs::create_directories(m_scratch);
  }
  void TearDown() override {
    vxedClearPickFirst();
    vxdbUnloadUnderlay({});
    vxdbSetCurrentTvqHost(m_previousHost);
    vxtvqModuleState().pdfEnginePresent = m_enginePresent;
    releasePdfConversionCache();
    fs::remove_all(m_scratch);
    CommandFixture::TearDown();
  }
  // A one-page PDF written for the test.
  std::string write(const VxTools::PdfPageSpec& page, const std::string& catalog = "",
                    VxTools::PdfWriter writer = {}) {
    const fs::path path = m_scratch / ("page" + std::to_string(++m_docs) + ".pdf");
    std::ofstream(path, std::ios::binary) << VxTools::writeDocument(writer, {page}, catalog);
    return path.string();
  }
  VxDbObjectId attach(const std::string& path, const char16_t* item, VxGePoint3d at = {}, double scale = 1,
                      double rotation = 0) {
    VxDbUnderlayAttach a;
    a.path = VxString::fromUtf8(path);
    a.itemName = item;
    a.position = at;
    a.scale = scale;
    a.rotation = rotation;
    VxDbObjectId id;
    EXPECT_EQ(vxdbAttachUnderlay(db.get(), a, id), Vexo::eOk);
    return id;
  }
  // Runs "-PDFIMPORT" with the underlay selected beforehand.
  int importSelected(VxDbObjectId underlay, const std::string& script) {
    VxEdSelectionSet one;
    one.add(underlay);
    vxedSSSetFirst(one);
    CPdfImportCommand command(true);
    answers(script);
    return command.run(nullptr, true);
  }
  // The entities the import made (every entity but underlays).
  std::vector<VxDbObjectId> imported() const {
    std::vector<VxDbObjectId> ids;
    for (const VxDbObjectId& id : modelSpace()) {
      VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForRead);
      if (e && !VxDbUnderlayReference::cast(e.get())) ids.push_back(id);
    }
    return ids;
  }
  static Box extentsOf(const std::vector<VxDbObjectId>& ids) {
    Box box;
    for (const VxDbObjectId& id : ids) {
      VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForRead);
      VxDbExtents ext;
      if (e && e->getGeomExtents(ext) == Vexo::eOk && !ext.isEmpty())
        box.add(ext.minPoint()), box.add(ext.maxPoint());
    }
    return box;
  }
  // The world box of a rectangle given in the underlay's own units.
  static Box worldBox(VxDbObjectId underlay, double u0, double v0, double u1, double v1) {
    VxDbObjectPointer<VxDbUnderlayReference> ref(underlay, VxDb::kForRead);
    Box box;
    if (!ref) return box;
    const VxGeMatrix3d m = ref->transform();
    for (const VxGePoint3d& p :
         {VxGePoint3d(u0, v0, 0), VxGePoint3d(u1, v0, 0), VxGePoint3d(u1, v1, 0), VxGePoint3d(u0, v1, 0)})
      box.add(m * p);
    return box;
  }
  // The layer states the reference keeps, in the sheet's order.
  static void setLayerStates(VxDbObjectId underlay, const std::vector<VxUnderlayLayer>& states) {
    VxDbObjectPointer<VxDbPdfReference> ref(underlay, VxDb::kForWrite);
    ASSERT_TRUE(ref);
    VxDbUnderlaySettings settings = ref->settings();
    settings.layers = states;
    ref->setSettings(settings);
  }
  static void eraseAll(const std::vector<VxDbObjectId>& ids) {
    for (const VxDbObjectId& id : ids) {
      VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForWrite);
      ASSERT_TRUE(e);
      ASSERT_EQ(e->erase(), Vexo::eOk);
    }
  }
  // Layer names of the imported entities.
  std::vector<std::string> layersOf(const std::vector<VxDbObjectId>& ids) const {
    std::vector<std::string> names;
    for (const VxDbObjectId& id : ids) {
      VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForRead);
      if (e) names.push_back(e->layer().toUtf8());
    }
    return names;
  }

  VexoTvqHost m_host;
  VxDbUnderlayHost* m_previousHost = nullptr;
  bool m_enginePresent = false;
  fs::path m_scratch;
  int m_docs = 0;
};

// Picking the underlay imports its page where the underlay shows it: through the reference's
// position, scale and rotation, the page's user unit and its own rotation. Each page holds one
// stroked rectangle of known corners in user space.
TEST_F(BindTest, ThePageLandsWhereTheUnderlayShowsIt) {
  struct Case {
    const char* what;
    std::string extra;
    double u0, v0, u1, v1;  // the rectangle in the underlay's units, as the sheet shows the page
  } cases[] = {
      {"plain page", "", 250 / 72.0, 150 / 72.0, 290 / 72.0, 190 / 72.0},
      {"user unit 2", "/UserUnit 2", 500 / 72.0, 300 / 72.0, 580 / 72.0, 380 / 72.0},
      // A quarter turn shows user point (x, y) at (y, 300 - x).
      {"page turned a quarter", "/Rotate 90", 150 / 72.0, 10 / 72.0, 190 / 72.0, 50 / 72.0},
      // The crop box's lower-left corner is the sheet's origin.
      {"crop box", "/CropBox [20 10 280 195]", 230 / 72.0, 140 / 72.0, 270 / 72.0, 180 / 72.0},
  };
  setShort(u"PDFIMPORTMODE", 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VxTools::PdfPageSpec page;
    page.extra = c.extra;
    page.content = "0 0 0 RG 1 w 250 150 40 40 re S\n";
    const std::string path = write(page);
    const VxDbObjectId underlay = attach(path, u"1", VxGePoint3d(10, 5, 0), 2, M_PI / 2);
    const size_t before = imported().size();
    EXPECT_EQ(importSelected(underlay, "\nKeep\n"), VXED_NORMAL) << output();
    std::vector<VxDbObjectId> made = imported();
    made.erase(made.begin(), made.begin() + static_cast<std::ptrdiff_t>(before));
    ASSERT_EQ(made.size(), 1u) << output();
    const Box expected = worldBox(underlay, c.u0, c.v0, c.u1, c.v1);
    EXPECT_TRUE(extentsOf(made).near(expected)) << extentsOf(made) << " expected " << expected;
    EXPECT_NE(output().find("from the underlay"), std::string::npos);
    for (const VxDbObjectId& id : made) {
      VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForWrite);
      ASSERT_TRUE(e);
      ASSERT_EQ(e->erase(), Vexo::eOk);
    }
  }
}

// The underlay's clip boundary restricts the import when no sub-area is drawn: a window of two
// corners (four world points once the reference is rotated) and a polygon. Three short lines
// stand at user x 50, 150 and 250; the clip keeps the one its area reaches.
TEST_F(BindTest, TheClipBoundaryOfTheUnderlayIsTheSubArea) {
  VxTools::PdfPageSpec page;
  page.content = "0 0 0 RG 1 w 50 90 m 50 110 l S 150 90 m 150 110 l S 250 90 m 250 110 l S\n";
  const std::string path = write(page);
  struct Case {
    const char* what;
    double rotation;
    std::vector<VxGePoint2d> clip;  // underlay units
    size_t boundaryPoints;
    double keptX;  // user x of the line that stays
  } cases[] = {
      {"window, unrotated", 0, {{130 / 72.0, 80 / 72.0}, {170 / 72.0, 120 / 72.0}}, 2, 150},
      {"window, rotated", M_PI / 6, {{230 / 72.0, 80 / 72.0}, {270 / 72.0, 120 / 72.0}}, 4, 250},
      {"polygon", 0, {{20 / 72.0, 80 / 72.0}, {80 / 72.0, 80 / 72.0}, {50 / 72.0, 130 / 72.0}}, 3, 50},
  };
  setShort(u"PDFIMPORTMODE", 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const VxDbObjectId& id : imported()) {
      VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForWrite);
      ASSERT_TRUE(e && e->erase() == Vexo::eOk);
    }
    const VxDbObjectId underlay = attach(path, u"1", VxGePoint3d(3, 4, 0), 1.5, c.rotation);
    {
      VxDbObjectPointer<VxDbPdfReference> ref(underlay, VxDb::kForWrite);
      ASSERT_TRUE(ref);
      ASSERT_EQ(ref->setClipBoundary(c.clip), Vexo::eOk);
    }
    CPdfBindCommand bind(underlay);
    bind.keep = true;
    ASSERT_EQ(bind.importFromUnderlay(), Vexo::eOk) << output();
    ASSERT_EQ(bind.subAreaBoundary.size(), c.boundaryPoints);
    // The boundary is the clip carried into the world by the reference's transform.
    VxGeMatrix3d m;
    {
      VxDbObjectPointer<VxDbPdfReference> ref(underlay, VxDb::kForRead);
      m = ref->transform();
    }
    EXPECT_TRUE(bind.subAreaBoundary[0].isEqualTo(m * VxGePoint3d(c.clip[0].x, c.clip[0].y, 0)));
    const std::vector<VxDbObjectId> kept = imported();
    ASSERT_EQ(kept.size(), 1u) << output();
    const Box expected = worldBox(underlay, c.keptX / 72.0, 90 / 72.0, c.keptX / 72.0, 110 / 72.0);
    EXPECT_TRUE(extentsOf(kept).near(expected)) << extentsOf(kept) << " expected " << expected;
  }
}

// The layers the underlay hides are left out: the document's own states when the reference
// keeps none, else the reference's. A name stays when one layer of it is shown ("Twin").
TEST_F(BindTest, LayersTheUnderlayHidesAreLeftOut) {
  setShort(u"PDFIMPORTLAYERS", 0);
  struct Case {
    const char* what;
    std::vector<VxUnderlayLayer> states;  // in the sheet's order: Shown, Hidden, Twin, Twin
    bool shown, hidden;
  } cases[] = {
      {"the document's states", {}, true, false},
      {"Shown off, Hidden on",
       {{u"Shown", VxUnderlayLayer::kOff}, {u"Hidden", VxUnderlayLayer::kOn}},
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const VxDbObjectId underlay = attach(fixture("layer-fills.pdf"), u"1");
    setLayerStates(underlay, c.states);
    CPdfBindCommand bind(underlay);
    bind.keep = true;
    ASSERT_EQ(bind.importFromUnderlay(), Vexo::eOk);
    bool shown = false, hidden = false, twin = false;
    for (const std::string& name : layersOf(bind.result.ids)) {
      shown |= name.find("Shown") != std::string::npos;
      hidden |= name.find("Hidden") != std::string::npos;
      twin |= name.find("Twin") != std::string::npos;
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(hidden, c.hidden);
    EXPECT_TRUE(twin);
    for (const VxDbObjectId& id : bind.result.ids) {
      VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForWrite);
      ASSERT_TRUE(e);
      EXPECT_EQ(e->erase(), Vexo::eOk);
    }
  }
}

// A page with annotations and no layers of its own offers the annotations and its own content
// as two layers: with the content off the underlay shows nothing of the page, so nothing is
// imported; the annotations' layer decides nothing (annotations are not imported).
TEST_F(BindTest, HiddenPageContentImportsNothing) {
  struct Case {
    const char* what;
    VxUnderlayLayer::State extras, content;
    size_t entities;
  } cases[] = {
      {"content shown", VxUnderlayLayer::kOff, VxUnderlayLayer::kOn, 1},
      {"content hidden", VxUnderlayLayer::kOn, VxUnderlayLayer::kOff, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const VxDbObjectId underlay = attach(fixture("annots.pdf"), u"1");
    setLayerStates(underlay, {{u"extras", c.extras}, {u"content", c.content}});
    CPdfBindCommand bind(underlay);
    bind.keep = true;
    ASSERT_EQ(bind.importFromUnderlay(), Vexo::eOk);
    EXPECT_EQ(bind.contentHidden, c.content == VxUnderlayLayer::kOff);
    EXPECT_EQ(bind.result.ids.size(), c.entities);
    for (const VxDbObjectId& id : bind.result.ids) {
      VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForWrite);
      ASSERT_TRUE(e);
      EXPECT_EQ(e->erase(), Vexo::eOk);
    }
  }
}

// A sub-area drawn over a clipped underlay imports only what lies inside both: what the clip
// hides stays out. Three short lines stand at user x 50, 150 and 250; a clip of two arms (a U)
// and a window across it leave two areas, and a window beside the clip leaves none.
TEST_F(BindTest, ASubAreaOverAClippedUnderlayKeepsWhatLiesInsideBoth) {
  VxTools::PdfPageSpec page;
  page.content = "0 0 0 RG 1 w 50 90 m 50 110 l S 150 90 m 150 110 l S 250 90 m 250 110 l S\n";
  const std::string path = write(page);
  const auto pt = [](double x, double y) { return VxGePoint2d(x / 72.0, y / 72.0); };
  struct Case {
    const char* what;
    double rotation;
    std::vector<VxGePoint2d> clip;   // underlay units
    std::vector<VxGePoint2d> drawn;  // underlay units; two points: a window, else a closed polygon
    std::vector<int> kept;           // user x of the lines that come in
  } cases[] = {
      {"a window over all, clipped to the middle",
       0,
       {pt(130, 80), pt(170, 120)},
       {pt(40, 80), pt(260, 120)},
       {150}},
      {"a window and a clip that share the middle",
       0,
       {pt(130, 80), pt(270, 120)},
       {pt(40, 85), pt(170, 115)},
       {150}},
      {"a window beside the clip", 0, {pt(230, 80), pt(270, 120)}, {pt(40, 80), pt(80, 120)}, {}},
      {"a U-shaped clip cut by a window",
       0,
       {pt(20, 20), pt(280, 20), pt(280, 130), pt(220, 130), pt(220, 50), pt(80, 50), pt(80, 130),
        pt(20, 130)},
       {pt(10, 80), pt(290, 120)},
       {50, 250}},
      {"a polygon over a turned underlay",
       M_PI / 6,
       {pt(130, 80), pt(170, 120)},
       {pt(40, 80), pt(260, 80), pt(260, 120), pt(40, 120), pt(40, 80)},
       {150}},
  };
  setShort(u"PDFIMPORTMODE", 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const VxDbObjectId underlay = attach(path, u"1", VxGePoint3d(3, 4, 0), 1.5, c.rotation);
    VxGeMatrix3d m;
    {
      VxDbObjectPointer<VxDbPdfReference> ref(underlay, VxDb::kForWrite);
      ASSERT_TRUE(ref);
      ASSERT_EQ(ref->setClipBoundary(c.clip), Vexo::eOk);
      m = ref->transform();
    }
    CPdfBindCommand bind(underlay);
    bind.keep = true;
    for (const VxGePoint2d& p : c.drawn) bind.subAreaBoundary.push_back(m * VxGePoint3d(p.x, p.y, 0));
    ASSERT_EQ(bind.importFromUnderlay(), Vexo::eOk) << output();
    // Each line that came in, by its user x.
    std::vector<int> kept;
    const VxGeMatrix3d toUnderlay = m.inverse();
    for (const VxDbObjectId& id : bind.result.ids) {
      VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForRead);
      VxDbExtents ext;
      ASSERT_TRUE(e && e->getGeomExtents(ext) == Vexo::eOk);
      const VxGePoint3d centre = toUnderlay * (ext.minPoint() + (ext.maxPoint() - ext.minPoint()) / 2);
      kept.push_back(static_cast<int>(std::lround(centre.x * 72)));
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, c.kept);
    eraseAll(bind.result.ids);
  }
  // Through the command: a window beside the clip imports nothing, and the command fails.
  const VxDbObjectId underlay = attach(path, u"1");
  {
    VxDbObjectPointer<VxDbPdfReference> ref(underlay, VxDb::kForWrite);
    ASSERT_EQ(ref->setClipBoundary({pt(230, 80), pt(270, 120)}), Vexo::eOk);
  }
  EXPECT_EQ(importSelected(underlay,
                           std::to_string(40 / 72.0) + ",1\n" + std::to_string(160 / 72.0) + ",2\nKeep\n"),
            VXED_ERROR);
  EXPECT_TRUE(imported().empty());
}

// Text on a PDF layer goes with that layer's paths: a layer the underlay (or, for a file
// import, the document) hides brings neither its lines nor its texts.
TEST_F(BindTest, TextOnAHiddenLayerIsLeftOut) {
  VxTools::PdfWriter w;
  const int on = w.add("<< /Type /OCG /Name (Shown) >>");
  const int off = w.add("<< /Type /OCG /Name (Hidden) >>");
  const int font = w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  VxTools::PdfPageSpec page;
  page.resources = "<< /Font << /F1 " + VxTools::PdfWriter::ref(font) + " >> /Properties << /on " +
                   VxTools::PdfWriter::ref(on) + " /off " + VxTools::PdfWriter::ref(off) + " >> >>";
  page.content =
      "/OC /on BDC BT /F1 12 Tf 20 100 Td (ShownText) Tj ET 0 0 0 RG 20 90 m 100 90 l S EMC\n"
      "/OC /off BDC BT /F1 12 Tf 20 150 Td (HiddenText) Tj ET 0 0 0 RG 20 140 m 100 140 l S EMC\n"
      "BT /F1 12 Tf 20 40 Td (PlainText) Tj ET\n";
  const std::string both = VxTools::PdfWriter::ref(on) + " " + VxTools::PdfWriter::ref(off);
  const std::string path = write(page,
                                 "/OCProperties << /OCGs [" + both + "] /D << /Order [" + both + "] /OFF [" +
                                     VxTools::PdfWriter::ref(off) + "] >> >>",
                                 w);
  const auto texts = [](const std::vector<VxDbObjectId>& ids) {
    std::vector<std::string> found;
    for (const VxDbObjectId& id : ids) {
      VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForRead);
      if (const VxDbMText* t = e ? VxDbMText::cast(e.get()) : nullptr) found.push_back(t->text().toUtf8());
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  const std::vector<std::string> documentStates = {"PlainText", "ShownText"};

  PdfImportResult fromFile;
  importPdfPage(fromFile, false, VxString::fromUtf8(path), 1, PdfImportPlacement(), PdfImportScope(),
                VxRxResourceInstance(VxUtResource::currentHandle()), nullptr,
                {getPdfImportMode(), getPdfImportFilter()});
  EXPECT_EQ(texts(fromFile.ids), documentStates) << "a file import";
  eraseAll(fromFile.ids);

  struct Case {
    const char* what;
    std::vector<VxUnderlayLayer> states;  // in the sheet's order: Shown, Hidden
    std::vector<std::string> texts;
  } cases[] = {
      {"the document's states", {}, documentStates},
      {"Shown off, Hidden on",
       {{u"Shown", VxUnderlayLayer::kOff}, {u"Hidden", VxUnderlayLayer::kOn}},
       {"HiddenText", "PlainText"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const VxDbObjectId underlay = attach(path, u"1");
    setLayerStates(underlay, c.states);
    CPdfBindCommand bind(underlay);
    bind.keep = true;
    ASSERT_EQ(bind.importFromUnderlay(), Vexo::eOk);
    EXPECT_EQ(texts(bind.result.ids), c.texts);
    eraseAll(bind.result.ids);
  }
}

// An underlay in a plane other than the world's xy (a tilted UCS) imports into that plane: seen
// in the underlay's own coordinates, every normal gives the drawing the xy plane gives, flat in
// the plane, and the planar entities take the underlay's normal. Also in block mode (where a
// clipped underlay away from the origin once imported nothing), and with the underlay's clip,
// alone or under a drawn polygon, selected while the user's view looks down on the plane.
TEST_F(BindTest, AnUnderlayInATiltedPlaneImportsIntoItsPlane) {
  VxTools::PdfWriter w;
  const int font = w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  VxTools::PdfPageSpec page;
  page.resources = "<< /Font << /F1 " + VxTools::PdfWriter::ref(font) + " >> >>";
  page.content =
      "0 0 0 RG 1 w 250 150 40 40 re S 0 0 1 rg 20 20 60 30 re f BT /F1 12 Tf 100 100 Td (Tilted) Tj ET\n"
      "0 0 0 RG 150 50 m 150 77.6 127.6 100 100 100 c S 0 1 0 rg 200 20 m 240 20 240 60 200 60 c h f\n"
      // Beside the clip: seen along the world's xy plane it would overlap the clip.
      "180 190 m 220 190 l S\n";
  const std::string path = write(page, "", w);
  // Class and box in the underlay's own coordinates of every entity made, and the largest
  // distance of its outline from the underlay's plane.
  struct Made {
    std::string what;
    double x0, y0, x1, y1;
  };
  const auto survey = [](const std::vector<VxDbObjectId>& ids, const VxGeMatrix3d& toUnderlay,
                         const VxGeVector3d& normal, double& offPlane, int& wrongNormals) {
    std::vector<Made> made;
    offPlane = 0;
    wrongNormals = 0;
    for (const VxDbObjectId& id : ids) {
      VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForRead);
      if (!e) continue;
      std::vector<std::vector<VxGePoint3d>> runs;
      bool closed = false;
      e->getOutline(1e-4, runs, closed);
      Box box;
      for (const auto& run : runs)
        for (const VxGePoint3d& p : run) {
          const VxGePoint3d q = toUnderlay * p;
          offPlane = std::max(offPlane, std::abs(q.z));
          box.add(q);
        }
      made.push_back({e->className(), box.x0, box.y0, box.x1, box.y1});
      std::optional<VxGeVector3d> n;
      if (auto pl = VxDbPolyline::cast(e.get())) n = pl->normal();
      if (auto a = VxDbArc::cast(e.get())) n = a->normal();
      if (auto h = VxDbHatch::cast(e.get())) n = h->normal();
      if (auto t = VxDbMText::cast(e.get())) n = t->normal();
      if (auto so = VxDbSolid::cast(e.get())) n = so->normal();
      if (auto br = VxDbBlockReference::cast(e.get())) n = br->normal();
      if (n && !n->isEqualTo(normal, VxGeTol(1e-9, 1e-9))) ++wrongNormals;
    }
    std::sort(made.begin(), made.end(), [](const Made& a, const Made& b) {
      return std::tie(a.what, a.x0, a.y0) < std::tie(b.what, b.x0, b.y0);
    });
    return made;
  };
  const VxGeVector3d normals[] = {VxGeVector3d::kZAxis, VxGeVector3d::kXAxis, VxGeVector3d(0, -1, 1).normal(),
                                  VxGeVector3d(1, 2, 3).normal(), -VxGeVector3d::kZAxis};
  for (const int mode : {0, 1}) {
    setShort(u"PDFIMPORTMODE", static_cast<short>(mode));
    // The whole page, its clip, and its clip under a polygon drawn round the page.
    for (const int scope : {0, 1, 2}) {
      const bool clipped = scope > 0;
      std::vector<Made> flat;
      for (const VxGeVector3d& normal : normals) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode << ", scope " << scope << ", normal " << normal.x
                                          << " " << normal.y << " " << normal.z);
        const VxDbObjectId underlay = attach(path, u"1", VxGePoint3d(10, 5, 3), 2, M_PI / 6);
        VxGeMatrix3d m;
        {
          VxDbObjectPointer<VxDbPdfReference> ref(underlay, VxDb::kForWrite);
          ASSERT_TRUE(ref);
          ASSERT_EQ(ref->setNormal(normal), Vexo::eOk);
          if (clipped) {
            ASSERT_EQ(ref->setClipBoundary({{245 / 72.0, 145 / 72.0}, {295 / 72.0, 195 / 72.0}}), Vexo::eOk);
          }
          m = ref->transform();
        }
        // The user looks down on the underlay's plane.
        VxEdView view;
        ASSERT_EQ(vxedGetCurrentView(view), Vexo::eOk);
        view.viewDirection = normal;
        ASSERT_EQ(vxedSetCurrentView(view), Vexo::eOk);
        CPdfBindCommand bind(underlay);
        bind.keep = true;
        if (scope == 2)
          for (const VxGePoint2d& p : {VxGePoint2d(0, 0), VxGePoint2d(300, 0), VxGePoint2d(300, 200),
                                       VxGePoint2d(0, 200), VxGePoint2d(0, 0)})
            bind.subAreaBoundary.push_back(m * VxGePoint3d(p.x / 72, p.y / 72, 0));
        ASSERT_EQ(bind.importFromUnderlay(), Vexo::eOk) << output();
        double offPlane = 0;
        int wrongNormals = 0;
        const std::vector<Made> made = survey(bind.result.ids, m.inverse(), normal, offPlane, wrongNormals);
        EXPECT_LT(offPlane, 1e-9);
        EXPECT_EQ(wrongNormals, 0);
        if (clipped && mode == 0) {
          ASSERT_EQ(made.size(), 1u) << "only the rectangle lies in the clip";
          EXPECT_NEAR(made[0].x0 * 72, 250, 1e-6);
          EXPECT_NEAR(made[0].y1 * 72, 190, 1e-6);
        }
        if (flat.empty()) {
          flat = made;
          EXPECT_FALSE(flat.empty());
        } else {
          ASSERT_EQ(made.size(), flat.size());
          for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i].what, flat[i].what) << i;
            EXPECT_NEAR(made[i].x0, flat[i].x0, 1e-9) << made[i].what;
            EXPECT_NEAR(made[i].y0, flat[i].y0, 1e-9) << made[i].what;
            EXPECT_NEAR(made[i].x1, flat[i].x1, 1e-9) << made[i].what;
            EXPECT_NEAR(made[i].y1, flat[i].y1, 1e-9) << made[i].what;
          }
        }
        eraseAll(bind.result.ids);
        view.viewDirection = VxGeVector3d::kZAxis;
        ASSERT_EQ(vxedSetCurrentView(view), Vexo::eOk);
      }
    }
  }
}

// Every real PDF's first page, attached at the origin unscaled and unrotated, imports from the
// underlay what the file import makes of it, at the same place.
TEST_F(BindTest, RealPagesImportFromTheUnderlayAsFromTheFile) {
  const fs::path folder = fs::path(sharedDir()) / "testdata" / "realpdfs";
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".pdf") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  size_t compared = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    PdfImportResult fromFile;
    importPdfPage(fromFile, false, VxString::fromUtf8(file.string()), 1, PdfImportPlacement(),
                  PdfImportScope(), VxRxResourceInstance(VxUtResource::currentHandle()), nullptr,
                  {getPdfImportMode(), getPdfImportFilter()});
    const Box fileBox = extentsOf(fromFile.ids);
    for (const VxDbObjectId& id : fromFile.ids) {
      VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForWrite);
      ASSERT_TRUE(e);
      ASSERT_EQ(e->erase(), Vexo::eOk);
    }
    const VxDbObjectId underlay = attach(file.string(), u"1");
    CPdfBindCommand bind(underlay);
    bind.detach = true;
    const Vexo::ErrorStatus es = bind.importFromUnderlay();
    if (!bind.loaded) continue;  // a protected file the underlay cannot open without its password
    ++compared;
    EXPECT_EQ(es, Vexo::eOk);
    EXPECT_EQ(bind.result.ids.size(), fromFile.ids.size());
    const double size = std::max(fileBox.x1 - fileBox.x0, fileBox.y1 - fileBox.y0);
    EXPECT_TRUE(extentsOf(bind.result.ids).near(fileBox, 1e-9 * std::max(size, 1.0)))
        << extentsOf(bind.result.ids) << " from the file " << fileBox;
    for (const VxDbObjectId& id : bind.result.ids) {
      VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForWrite);
      ASSERT_TRUE(e);
      ASSERT_EQ(e->erase(), Vexo::eOk);
    }
  }
  EXPECT_GT(compared, files.size() / 2);
}

// What fails is reported as failure: an underlay whose file is gone or whose page the file does
// not have imports nothing, says so, and the command ends failed; a cancel in the jig ends it
// cancelled with the underlay untouched.
TEST_F(BindTest, FailuresAreReportedAsFailures) {
  const std::string gone = (m_scratch / "gone.pdf").string();
  fs::copy_file(fixture("paths.pdf"), gone);
  const VxDbObjectId missing = attach(gone, u"1");
  vxdbUnloadUnderlay({});
  fs::remove(gone);
  EXPECT_EQ(importSelected(missing, "\nKeep\n"), VXED_ERROR);
  EXPECT_NE(output().find("The underlay's PDF file cannot be loaded: " + gone), std::string::npos)
      << output();

  const VxDbObjectId beyond = attach(fixture("paths.pdf"), u"9");
  EXPECT_EQ(importSelected(beyond, "\nKeep\n"), VXED_ERROR);
  EXPECT_TRUE(imported().empty());

  const VxDbObjectId good = attach(fixture("paths.pdf"), u"1");
  VxEdSelectionSet one;
  one.add(good);
  vxedSSSetFirst(one);
  CPdfImportCommand command(true);
  answers("");
  EXPECT_EQ(command.run(nullptr, true), VXED_CANCEL);
  EXPECT_TRUE(command.cancelled);
  EXPECT_TRUE(imported().empty());
  VxDbObjectPointer<VxDbPdfReference> ref(good, VxDb::kForRead);
  EXPECT_TRUE(ref && !ref->isErased());

  // A sub-area over an empty part of the page imports nothing: a failure, not a success.
  EXPECT_EQ(importSelected(good, "280,190\n290,195\nKeep\n"), VXED_ERROR);
  EXPECT_TRUE(imported().empty());
}

// The jig, answer by answer: a window, the whole underlay, a polygon closed with Enter, a
// crossing vertex refused, undo back to the first point, a cancel.
TEST_F(BindTest, TheSubAreaJigTakesWindowsAndPolygons) {
  struct Case {
    const char* what;
    std::string script;
    VxEdJig::DragStatus status;
    bool done, cancelled;
    std::vector<VxGePoint3d> points;
    size_t crossingMessages;
  } cases[] = {
      {"a window; the first corner twice is refused",
       "1,1\n1,1\n3,4\n",
       VxEdJig::kNormal,
       false,
       false,
       {{1, 1, 0}, {3, 4, 0}},
       0},
      {"Enter takes the whole underlay", "\n", VxEdJig::kNull, true, false, {}, 0},
      {"the keyword too", "W\n", VxEdJig::kKW2, true, false, {}, 0},
      {"a polygon closed with Enter repeats its first point",
       "P\n0,0\n4,0\n4,4\n\n",
       VxEdJig::kNormal,
       false,
       false,
       {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 0, 0}},
       0},
      {"a vertex that makes the polygon cross itself is refused",
       "P\n0,0\n4,0\n0,4\n4,4\n\n",
       VxEdJig::kNormal,
       false,
       false,
       {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 0}},
       1},
      {"undo of the only point asks for the first point again",
       "P\n0,0\nU\n5,5\n6,5\n6,6\n\n",
       VxEdJig::kNormal,
       false,
       false,
       {{5, 5, 0}, {6, 5, 0}, {6, 6, 0}, {5, 5, 0}},
       0},
      {"undo of a later point",
       "P\n0,0\n9,9\nU\n4,0\n4,4\n\n",
       VxEdJig::kNormal,
       false,
       false,
       {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 0, 0}},
       0},
      {"the end of the input cancels", "P\n0,0\n", VxEdJig::kCancel, false, true, {{0, 0, 0}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = count(output(), "cross itself");
    PdfBindSubAreaJig jig;
    answers(c.script);
    EXPECT_EQ(runSubAreaJig(jig), c.status);
    EXPECT_EQ(jig.done, c.done);
    EXPECT_EQ(jig.cancelled, c.cancelled);
    ASSERT_EQ(jig.points.size(), c.points.size());
    for (size_t i = 0; i < c.points.size(); ++i) EXPECT_TRUE(jig.points[i].isEqualTo(c.points[i])) << i;
    EXPECT_EQ(count(output(), "cross itself") - before, c.crossingMessages);
  }
  EXPECT_NE(output().find("First point of the polygon"), std::string::npos) << "the prompt after an undo";
}

// The settings keyword hands the settings to the user-interface module and writes the accepted
// values; the jig then asks for the first corner again.
TEST_F(BindTest, TheSettingsKeywordEditsTheVariables) {
  struct Services : VxTvqMarkupUiServices {
    bool editPdfImportSettings(IVxPdfImportSettings& settings) override {
      settings.setImportText(false);
      return true;
    }
  } services;
  vxtvqModuleState().uiServices = &services;
  PdfBindSubAreaJig jig;
  answers("S\n\n");
  EXPECT_EQ(runSubAreaJig(jig), VxEdJig::kNull);
  vxtvqModuleState().uiServices = nullptr;
  EXPECT_TRUE(jig.done);
  EXPECT_NE(getPdfImportFilter() & 2, 0) << "text left out";
}

// Detach erases the reference and its definition, also after an import that made nothing;
// unload marks the definition unloaded and keeps the reference.
TEST_F(BindTest, UnloadAndDetach) {
  const VxDbObjectId unloaded = attach(fixture("paths.pdf"), u"1");
  ASSERT_EQ(importSelected(unloaded, "\n\n"), VXED_NORMAL) << output();
  VxDbObjectId definition;
  {
    VxDbObjectPointer<VxDbPdfReference> ref(unloaded, VxDb::kForRead);
    ASSERT_TRUE(ref);
    definition = ref->definitionId();
  }
  {
    VxDbObjectPointer<VxDbPdfDefinition> def(definition, VxDb::kForRead);
    ASSERT_TRUE(def);
    EXPECT_FALSE(def->isLoaded());
  }

  const VxDbObjectId detached = attach(fixture("paths.pdf"), u"2");
  VxDbObjectId detachedDefinition;
  {
    VxDbObjectPointer<VxDbPdfReference> ref(detached, VxDb::kForRead);
    detachedDefinition = ref->definitionId();
  }
  EXPECT_EQ(importSelected(detached, "280,190\n290,195\nDetach\n"), VXED_ERROR) << "nothing in that corner";
  VxDbObjectPointer<VxDbPdfReference> ref(detached, VxDb::kForRead);
  EXPECT_FALSE(ref) << "the reference is erased";
  VxDbObjectPointer<VxDbPdfDefinition> def(detachedDefinition, VxDb::kForRead);
  EXPECT_FALSE(def) << "the definition is erased";
  VxDbObjectPointer<VxDbPdfReference> other(unloaded, VxDb::kForRead);
  EXPECT_TRUE(other) << "the other underlay stays";
}

}  // namespace
