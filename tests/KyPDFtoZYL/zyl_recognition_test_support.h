// Helpers of the text-recognition tests: a working drawing with curves appended to model
// space, a small font held in memory, and clusters built from drawn curves.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "db/vxdb_curves.h"
#include "db/vxdb_database.h"
#include "db/vxdb_tables.h"
#include "ed/vxed_output.h"
#include "rx/vxdb_host_services.h"
#include "rx/vxrx_variables.h"
#include "zyl_font_cache.h"
#include "zyl_font_candidate.h"
#include "zyl_recognizer.h"
#include "zyl_signature.h"
#include "zyl_test_support.h"

// A fresh working drawing, the variables (and so the UCS) at their defaults and no pending
// user break for each test.
class RecogFixture : public ::testing::Test {
protected:
  void SetUp() override {
    vxedScheduleUserBreak(0);
    while (vxedUserBreakPending()) vxedUsrBrk();
    VxRxVariablesDictionary::get()->resetToDefaults();
    db = std::make_unique<VxDbDatabase>();
    vxdbHostApplicationServices()->setWorkingDatabase(db.get());
    lastCharacterHeight = 0.0;
  }
  void TearDown() override {
    vxedScheduleUserBreak(0);
    while (vxedUserBreakPending()) vxedUsrBrk();
    vxdbHostApplicationServices()->setWorkingDatabase(nullptr);
    db.reset();
    VxRxVariablesDictionary::get()->resetToDefaults();
  }

  VxDbObjectId append(std::unique_ptr<VxDbEntity> entity) {
    VxDbObjectPointer<VxDbBlockTableRecord> space(db->modelSpaceId(), VxDb::kForWrite);
    VxDbEntity* raw = entity.get();
    VxDbObjectId id;
    EXPECT_EQ(space->appendVxDbEntity(id, entity), Vexo::eOk);
    raw->close();
    return id;
  }
  VxDbObjectId line(double x0, double y0, double x1, double y1) {
    return append(std::make_unique<VxDbLine>(VxGePoint3d(x0, y0, 0), VxGePoint3d(x1, y1, 0)));
  }
  VxDbObjectId polyline(const std::vector<VxGePoint2d>& points, bool closed = false) {
    auto pl = std::make_unique<VxDbPolyline>();
    for (const VxGePoint2d& p : points) pl->addVertexAt(pl->numVerts(), p);
    pl->setClosed(closed);
    return append(std::move(pl));
  }
  VxDbObjectId circle(double cx, double cy, double r) {
    return append(std::make_unique<VxDbCircle>(VxGePoint3d(cx, cy, 0), VxGeVector3d::kZAxis, r));
  }
  // A cluster of these curves with its signature built.
  static VxPdfCluster clusterOf(const std::vector<VxDbObjectId>& ids) {
    VxPdfCluster c;
    c.entityIds = ids;
    clusterSignature(c);
    return c;
  }

  std::unique_ptr<VxDbDatabase> db;
};

// A shapes font in memory: above 10, below 2. 'l' is a stroke from the baseline up to 7, 'i'
// the same stroke with a dot from 9 to 10, '-' a flat stroke at 4 and ''' a stroke from 8
// to 10 followed by a pen move to 3.
inline void fillRecogMemoryFont(VxDbZylFile& font) {
  font.fileType = kZylShapes;
  font.above = 10;
  font.below = 2;
  addMemoryShape(font, 'l', {0, 8, 0, 7, 2, 8, 3, 0xF9, 0});
  addMemoryShape(font, 'i', {0, 8, 0, 7, 2, 8, 0, 2, 1, 8, 0, 1, 2, 8, 3, 0xF6, 0});
  addMemoryShape(font, '-', {0, 2, 8, 0, 4, 1, 8, 4, 0, 2, 8, 1, 0xFC, 0});
  addMemoryShape(font, '\'', {0, 2, 8, 0, 8, 1, 8, 0, 2, 2, 8, 3, 0xF6, 0});
  font.maxTop = 10;
}
struct RecogMemoryFont {
  RecogMemoryFont() : font(VxString(), VxDbZylFile::NoLoad{}) { fillRecogMemoryFont(font); }
  VxDbZylFile font;
};

// A working drawing with the fixture fonts on the search path and the simplex font as a
// candidate with its cache drawing made.
class SimplexRecogFixture : public RecogFixture {
protected:
  void SetUp() override {
    RecogFixture::SetUp();
    services = vxdbHostApplicationServices();
    savedSupport = services->supportFolders();
    services->setSupportFolders({u16(zylFixture(""))});
    simplex.key = ZylFontKey(VxString(), VxString(u"simplex"));
    simplex.fontPath = u16(zylFixture("simplex.zyl"));
    simplex.cacheDrawingPath = u16(tmp.file("pdfFontCache-simplex.krt"));
    uint32_t status = 0;
    ASSERT_TRUE(makeFontCacheDrawing(status, simplex.fontPath, simplex.cacheDrawingPath));
  }
  void TearDown() override {
    clearGlyphTemplateCache();
    services->setSupportFolders(savedSupport);
    RecogFixture::TearDown();
  }

  ZylTempFolder tmp;
  VxDbHostApplicationServices* services = nullptr;
  std::vector<VxString> savedSupport;
  ZylFontCandidate simplex;
};
