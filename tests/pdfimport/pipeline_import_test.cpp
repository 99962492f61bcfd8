// The import pipeline over the fixture PDFs and the MuPDF engine: page checks, placement,
// cancellation, the zoom to the result and the usage event.
#include <cmath>
#include <numbers>

#include "command_test_support.h"
#include "ed/vxcip_util.h"
#include "ed/vxed_view.h"
#include "pdf_document_access.h"
#include "pdf_import_pipeline.h"
#include "pdf_page_scale.h"

namespace {

using namespace CommandTest;

class PipelineTest : public CommandFixture {
protected:
  PdfImportResult import(const std::string& file, uint32_t page, const PdfImportPlacement& placement = {},
                         bool fromUnderlay = false, VxCipUtil* usage = nullptr) {
    PdfImportResult result;
    importPdfPage(result, fromUnderlay, VxString::fromUtf8(fixture(file)), page, placement, PdfImportScope(),
                  VxRxResourceInstance(commandTexts()), usage, KyPdfToKrt::ImportOptions{6, 8});
    return result;
  }
  static std::vector<VxGePoint2d> vertices(VxDbObjectId id) {
    std::vector<VxGePoint2d> points;
    VxDbObjectPointer<VxDbPolyline> pl(id, VxDb::kForRead);
    for (unsigned i = 0; pl && i < pl->numVerts(); ++i) {
      VxGePoint2d p;
      pl->getPointAt(i, p);
      points.push_back(p);
    }
    return points;
  }
};

// What a file and page number give: only an existing page of a readable PDF imports.
TEST_F(PipelineTest, PageAndFileChecks) {
  struct Case {
    const char* file;
    uint32_t page;
    bool invalidPage;
    bool imports;
  } cases[] = {
      {"paths.pdf", 0, true, false},    {"paths.pdf", 6, true, false},      {"paths.pdf", 5, false, true},
      {"garbage.pdf", 1, false, false}, {"truncated.pdf", 7, false, false}, {"missing.pdf", 1, false, false},
  };
  for (const Case& c : cases) {
    const PdfImportResult r = import(c.file, c.page);
    EXPECT_EQ(r.invalidPage, c.invalidPage) << c.file << " " << c.page;
    EXPECT_EQ(!r.ids.empty(), c.imports) << c.file << " " << c.page;
    EXPECT_FALSE(r.cancelled);
    // The module's current PDF file is released on every road.
    EXPECT_EQ(currentPdfFile(), nullptr);
  }
}

// Page coordinates are scaled and rotated about the origin, then moved to the insertion point.
TEST_F(PipelineTest, PlacementRotatesScalesAndMovesThePage) {
  const PdfImportResult plain = import("paths.pdf", 1);
  ASSERT_FALSE(plain.ids.empty());
  const std::vector<VxGePoint2d> before = vertices(plain.ids[0]);
  ASSERT_EQ(before.size(), 3u);
  // The page's unit scale turns points into drawing units (inches here).
  const double unit = pdfPageUnitScaleFrom(1.0, {}, false);
  EXPECT_NEAR(before[0].x, 10 * unit, 1e-9);
  EXPECT_NEAR(before[0].y, 10 * unit, 1e-9);

  PdfImportPlacement placement;
  placement.scaleX = placement.scaleY = 2;
  placement.rotation = std::numbers::pi / 2;
  placement.insertionPoint = VxGePoint3d(100, 50, 0);
  const PdfImportResult turned = import("paths.pdf", 1, placement);
  ASSERT_EQ(turned.ids.size(), plain.ids.size());
  std::vector<VxGePoint2d> after;
  {
    VxDbObjectPointer<VxDbPolyline> pl(turned.ids[0], VxDb::kForRead);
    ASSERT_TRUE(pl);
    for (unsigned i = 0; i < pl->numVerts(); ++i) {
      VxGePoint3d p;
      pl->getPointAt(i, p);
      after.emplace_back(p.x, p.y);
    }
  }
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_NEAR(after[i].x, 100 - 2 * before[i].y, 1e-6) << i;
    EXPECT_NEAR(after[i].y, 50 + 2 * before[i].x, 1e-6) << i;
  }
}

// The view is zoomed to the imported extents, 15 % larger; an import from an underlay is not,
// and keeps page units (no unit scale).
TEST_F(PipelineTest, ZoomsToTheResultExceptFromAnUnderlay) {
  VxEdView start;
  ASSERT_EQ(vxedGetCurrentView(start), Vexo::eOk);
  const PdfImportResult fromUnderlay = import("paths.pdf", 1, {}, true);
  ASSERT_FALSE(fromUnderlay.ids.empty());
  const std::vector<VxGePoint2d> points = vertices(fromUnderlay.ids[0]);
  ASSERT_FALSE(points.empty());
  EXPECT_NEAR(points[0].x, 10, 1e-9);
  VxEdView view;
  vxedGetCurrentView(view);
  EXPECT_EQ(view.width, start.width);
  EXPECT_EQ(view.centerPoint.x, start.centerPoint.x);

  const PdfImportResult r = import("paths.pdf", 1);
  ASSERT_FALSE(r.ids.empty());
  VxDbExtents e;
  for (VxDbObjectId id : r.ids) {
    VxDbObjectPointer<VxDbEntity> ent(id, VxDb::kForRead);
    VxDbExtents x;
    if (ent && ent->getGeomExtents(x) == Vexo::eOk) e.addExt(x);
  }
  vxedGetCurrentView(view);
  EXPECT_NEAR(view.centerPoint.x, (e.minPoint().x + e.maxPoint().x) / 2, 1e-6);
  EXPECT_NEAR(view.centerPoint.y, (e.minPoint().y + e.maxPoint().y) / 2, 1e-6);
  EXPECT_NEAR(view.width, (e.maxPoint().x - e.minPoint().x) * 1.15, 1e-6);
  EXPECT_NEAR(view.height, (e.maxPoint().y - e.minPoint().y) * 1.15, 1e-6);
}

TEST_F(PipelineTest, ZoomRefusesOnlyExtentsInvertedInEveryCoordinate) {
  VxDbExtents none;  // empty: minimum above maximum everywhere
  EXPECT_FALSE(zoomToImportedExtents(none));
  VxDbExtents box(VxGePoint3d(0, 0, 0), VxGePoint3d(20, 10, 0));
  EXPECT_TRUE(zoomToImportedExtents(box));
  VxEdView view;
  vxedGetCurrentView(view);
  EXPECT_NEAR(view.centerPoint.x, 10, 1e-9);
  EXPECT_NEAR(view.height, 11.5, 1e-9);
}

// A user break during the conversion cancels the import: nothing is collected, and the usage
// event is still sent; a page out of range sends none.
TEST_F(PipelineTest, BreakCancelsAndTheUsageEventIsSentOncePastThePageCheck) {
  const fs::path log =
      fs::temp_directory_path() / ("pipeline-usage-" + std::to_string(::getpid()) + ".jsonl");
  fs::remove(log);
  VxCipUtil recorder;
  recorder.setLogFile(log.string());

  import("paths.pdf", 9, {}, false, &recorder);
  EXPECT_FALSE(fs::exists(log)) << "no event for a page out of range";

  vxedScheduleUserBreak(1);
  const PdfImportResult broken = import("paths.pdf", 1, {}, false, &recorder);
  vxedScheduleUserBreak(0);
  EXPECT_TRUE(broken.cancelled);
  EXPECT_TRUE(broken.ids.empty());

  const PdfImportResult r = import("paths.pdf", 1, {}, false, &recorder);
  EXPECT_FALSE(r.cancelled);
  std::ifstream in(log);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  EXPECT_EQ(count(text, "\"waypoint\":\"WayPoint.PdfImport\""), 2u) << text;
  EXPECT_NE(text.find("\"state\":\"State.PdfImport\""), std::string::npos);
  EXPECT_NE(text.find("{\"name\":\"Attribute.PdfImportMode\",\"type\":\"int\",\"value\":6}"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"Attribute.PageCount\",\"type\":\"int\",\"value\":5"), std::string::npos) << text;
  EXPECT_NE(text.find("VxTools fixtures"), std::string::npos) << "the producer";
  fs::remove(log);
}

// A break at any poll of the import (conversion, append, layer colours, join, block) leaves
// the drawing as it was before the import.
TEST_F(PipelineTest, ABreakAnywhereLeavesTheDrawingAsItWas) {
  std::unique_ptr<VxDbEntity> mine = std::make_unique<VxDbLine>(VxGePoint3d(0, 0, 0), VxGePoint3d(5, 5, 0));
  VxDbObjectId mineId;
  ASSERT_EQ(postToCurrentSpace(db.get(), mine, mineId), Vexo::eOk);
  int cancelledRuns = 0;
  for (int poll = 1; poll < 400; ++poll) {
    vxedScheduleUserBreak(poll);
    PdfImportResult r;
    importPdfPage(r, false, VxString::fromUtf8(fixture("paths.pdf")), 2, {}, PdfImportScope(),
                  VxRxResourceInstance(commandTexts()), nullptr, KyPdfToKrt::ImportOptions{7, 8});
    vxedScheduleUserBreak(0);
    while (vxedUserBreakPending()) vxedUsrBrk();
    if (!r.cancelled) break;
    ++cancelledRuns;
    EXPECT_TRUE(r.ids.empty()) << poll;
    size_t live = 0;
    for (VxDbObjectId id : modelSpace()) live += !id.isErased();
    EXPECT_EQ(live, 1u) << "break at poll " << poll << ": only the drawing's own line";
    EXPECT_FALSE(mineId.isErased());
    EXPECT_TRUE(db->blockId(VxString(u"paths")).isNull()) << poll;
  }
  EXPECT_GT(cancelledRuns, 3) << "breaks in several steps were tried";
}

// In block mode the page's origin lands on the insertion point, turned by the rotation, as it
// does outside block mode.
TEST_F(PipelineTest, BlockModeWithARotationPlacesTheContentLikeThePlainImport) {
  PdfImportPlacement placement;
  placement.rotation = std::numbers::pi / 2;
  placement.insertionPoint = VxGePoint3d(10, 0, 0);
  std::vector<VxGePoint3d> where[2];
  for (int mode : {6, 7}) {
    PdfImportResult r;
    importPdfPage(r, false, VxString::fromUtf8(fixture("paths.pdf")), 1, placement, PdfImportScope(),
                  VxRxResourceInstance(commandTexts()), nullptr, KyPdfToKrt::ImportOptions{mode, 8});
    ASSERT_FALSE(r.ids.empty()) << mode;
    VxGeMatrix3d toWorld;  // identity outside block mode
    VxDbObjectId polylineId = r.ids[0];
    if (mode == 7) {
      VxDbObjectPointer<VxDbBlockReference> ref(r.ids.back(), VxDb::kForRead);
      ASSERT_TRUE(ref);
      toWorld = ref->blockTransform();
      VxDbObjectPointer<VxDbBlockTableRecord> block(ref->blockTableRecord(), VxDb::kForRead);
      ASSERT_TRUE(block);
      polylineId = VxDbObjectId();
      for (VxDbObjectId id : block->entityIds()) {
        VxDbObjectPointer<VxDbPolyline> pl(id, VxDb::kForRead);
        if (pl && pl->numVerts() == 3) {
          polylineId = id;
          break;
        }
      }
    }
    VxDbObjectPointer<VxDbPolyline> pl(polylineId, VxDb::kForRead);
    ASSERT_TRUE(pl) << mode;
    for (unsigned i = 0; i < pl->numVerts(); ++i) {
      VxGePoint3d p;
      pl->getPointAt(i, p);
      where[mode - 6].push_back(toWorld * p);
    }
  }
  ASSERT_EQ(where[0].size(), where[1].size());
  for (size_t i = 0; i < where[0].size(); ++i) {
    EXPECT_NEAR(where[1][i].x, where[0][i].x, 1e-9) << i;
    EXPECT_NEAR(where[1][i].y, where[0][i].y, 1e-9) << i;
  }
}

TEST_F(PipelineTest, MessagesArePrintedOnlyWhenNomuttIsZero) {
  setShort(u"NOMUTT", 0);
  EXPECT_TRUE(canPrintMessages());
  setShort(u"NOMUTT", 1);
  EXPECT_FALSE(canPrintMessages());
}

}  // namespace
