// The picture of entities: each kind paints where and how it should (colours resolved through
// layers and blocks, widths, bulges, fills with holes, text, hidden layers), the host's colour
// adjustment of underlay colours, and display segments.
#include "gs/vxgs_picture.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>

#include "db/vxdb_underlay.h"
#include "ed/vxed_editor.h"
#include "ed/vxed_view.h"
#include "gs/vxgs_display.h"
#include "rx/vxdb_host_services.h"

namespace {

// Draws entities into a small cairo image and reads single pixels back to see what was painted
// where. A table of builders feeds the picture test: each builder fills a fresh database, the
// runner draws all of model space and compares the listed points. The other tests cover the colour
// arithmetic of underlays, the lifetime of owner-draw segments, window coordinates and draw order.
// The display tests work on process-wide state (the editor, its current view, the working
// database), so the order of switching, regenerating and putting back matters.
constexpr int kSize = 100;

// A 100 x 100 picture of world 0..10 (10 pixels a unit, y up).
class Picture {
public:
  Picture()
      : m_surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize)),
        m_cr(cairo_create(m_surface)) {
    // A new cairo image starts zeroed, which is black in RGB24. White has to be painted first
    // because the tests take any other colour for ink.
    cairo_set_source_rgb(m_cr, 1, 1, 1);
    cairo_paint(m_cr);
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);  // whole pixels: colours stay exact
  }
  ~Picture() {
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
  }
  // Calls add up on the same image, so entities drawn later cover earlier ones. The flush is
  // needed before at() reads the pixel memory directly.
  void draw(const VxDbEntity* e) {
    VxGeMatrix3d m;
    // Ten pixels a unit with y turned over: world (5, 5.05) goes to x = 50 and y = 100 - 50.5 =
    // 49.5, which is in row 49.
    m.entry[0][0] = 10, m.entry[1][1] = -10, m.entry[1][3] = kSize;
    VxGsPicture(m_cr, m).drawEntity(e);
    cairo_surface_flush(m_surface);
  }
  // The pixel at world (x, y) as 0xRRGGBB.
  unsigned at(double x, double y) const {
    // There is no bounds check: x must be at least 0 and below 10, y above 0 and at most 10. At y
    // = 0 the row would be 100, one past the last.
    int px = static_cast<int>(x * 10), py = static_cast<int>(kSize - y * 10);
    auto* row = cairo_image_surface_get_data(m_surface) + py * cairo_image_surface_get_stride(m_surface);
    // The top byte of an RGB24 pixel is unused, so it is masked off before colours are compared.
    return reinterpret_cast<const std::uint32_t*>(row)[px] & 0xFFFFFF;
  }
  size_t inked() const {
    size_t n = 0;
    // Pixel indices are turned back into world points for at(). The 0.05 is half a pixel: row 99
    // gives y = 0.05, which at() maps to 99.5 and cuts to 99 again.
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) n += at(x / 10.0, (kSize - y) / 10.0 - 0.05) != 0xFFFFFF;
    return n;
  }

private:
  // Must stay declared before m_cr, whose initialiser uses it; members are initialised in the
  // order of their declaration.
  cairo_surface_t* m_surface;
  cairo_t* m_cr;
};

VxDbObjectId append(VxDbDatabase& db, VxDbObjectId block, std::unique_ptr<VxDbEntity> e) {
  VxDbObjectPointer<VxDbBlockTableRecord> b(block, VxDb::kForWrite);
  VxDbObjectId id;
  // Taken before the append, which is handed the owning pointer itself. The entity must still be
  // closed afterwards, or it would stay open and the later opening by id could not be relied on.
  VxDbEntity* raw = e.get();
  EXPECT_EQ(b->appendVxDbEntity(id, e), Vexo::eOk);
  EXPECT_EQ(Vexo::eOk, raw->close());
  return id;
}

VxDbObjectId addLayer(VxDbDatabase& db, const char16_t* name, uint16_t color, bool off) {
  VxDbObjectPointer<VxDbLayerTable> t(db.layerTableId(), VxDb::kForWrite);
  // The table takes records through a pointer to the base class, so the layer is held as one and a
  // typed pointer is kept beside it for the layer's own setters and for close().
  std::unique_ptr<VxDbSymbolTableRecord> rec = std::make_unique<VxDbLayerTableRecord>();
  auto* layer = static_cast<VxDbLayerTableRecord*>(rec.get());
  EXPECT_EQ(Vexo::eOk, layer->setName(name));
  layer->setColor(VxCmColor::fromIndex(color));
  layer->setIsOff(off);
  VxDbObjectId id;
  EXPECT_EQ(t->add(id, rec), Vexo::eOk);
  EXPECT_EQ(Vexo::eOk, layer->close());
  return id;
}

struct EntityCase {
  const char* name;
  // Returns an entity that is not yet in the database; the runner appends it to model space. The
  // builder may first add what the entity needs, such as a layer, a linetype or a block, and even
  // further entities.
  std::function<std::unique_ptr<VxDbEntity>(VxDbDatabase&)> make;
  std::vector<std::pair<VxGePoint2d, unsigned>> expect;  // world point and its colour
};

TEST(VxGsPicture, EachKindPaintsWhereItShould) {
  constexpr unsigned white = 0xFFFFFF, black = 0x000000, red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF;
  const EntityCase cases[] = {
      {"line in colour 1",
       [](VxDbDatabase&) {
         // At y = 5.05 the line runs through the middle of pixel row 49. At y = 5 it would lie on
         // the border between two rows, and which one got the ink would depend on rounding.
         auto l = std::make_unique<VxDbLine>(VxGePoint3d(1, 5.05, 0), VxGePoint3d(9, 5.05, 0));
         EXPECT_EQ(Vexo::eOk, l->setColorIndex(1));
         return l;
       },
       {{{5, 5.05}, red}, {{5, 7}, white}}},
      {"colour 7 is black ink, ByLayer takes the layer's",
       [](VxDbDatabase& db) {
         auto l = std::make_unique<VxDbLine>(VxGePoint3d(1, 5.05, 0), VxGePoint3d(9, 5.05, 0));
         EXPECT_EQ(Vexo::eOk, l->setLayer(addLayer(db, u"Green", 3, false)));
         // The circle is appended here and the line by the runner, so both are drawn. The top of
         // the circle is at (5, 8), where the black is looked for. The line sets no colour and so
         // shows its layer's green.
         auto c = std::make_unique<VxDbCircle>(VxGePoint3d(5, 5, 0), VxGeVector3d::kZAxis, 3);
         EXPECT_EQ(Vexo::eOk, c->setColorIndex(7));
         append(db, db.modelSpaceId(), std::move(c));
         return l;
       },
       {{{5, 5.05}, green}, {{5.05, 8}, black}}},
      {"dashed linetype leaves its gaps",
       [](VxDbDatabase& db) {
         VxDbObjectPointer<VxDbLinetypeTable> t(db.linetypeTableId(), VxDb::kForWrite);
         std::unique_ptr<VxDbSymbolTableRecord> rec = std::make_unique<VxDbLinetypeTableRecord>();
         auto* lt = static_cast<VxDbLinetypeTableRecord*>(rec.get());
         EXPECT_EQ(Vexo::eOk, lt->setName(u"Dash"));
         EXPECT_EQ(Vexo::eOk, lt->setNumDashes(2));
         // A positive length is a dash and a negative one a gap. At scale 2 the line from x = 0.5
         // has ink to 1.5, a gap to 2.5 and ink to 3.5, so 1.05 and 3.05 are red and 2.05 is
         // white.
         EXPECT_EQ(Vexo::eOk, lt->setDashLengthAt(0, 0.5));
         EXPECT_EQ(Vexo::eOk, lt->setDashLengthAt(1, -0.5));
         EXPECT_EQ(Vexo::eOk, lt->setPatternLength(1));
         VxDbObjectId ltId;
         EXPECT_EQ(t->add(ltId, rec), Vexo::eOk);
         EXPECT_EQ(Vexo::eOk, lt->close());
         auto l = std::make_unique<VxDbLine>(VxGePoint3d(0.5, 5.05, 0), VxGePoint3d(9.5, 5.05, 0));
         EXPECT_EQ(Vexo::eOk, l->setColorIndex(1));
         EXPECT_EQ(Vexo::eOk, l->setLinetype(ltId));
         EXPECT_EQ(Vexo::eOk, l->setLinetypeScale(2));  // dashes and gaps of 1
         return l;
       },
       {{{1.05, 5.05}, red}, {{2.05, 5.05}, white}, {{3.05, 5.05}, red}}},
      {"entity on a layer that is off",
       [](VxDbDatabase& db) {
         auto l = std::make_unique<VxDbLine>(VxGePoint3d(1, 5.05, 0), VxGePoint3d(9, 5.05, 0));
         EXPECT_EQ(Vexo::eOk, l->setLayer(addLayer(db, u"Hidden", 1, true)));
         return l;
       },
       {{{5, 5.05}, white}}},
      {"polyline with width covers its band",
       [](VxDbDatabase&) {
         auto p = std::make_unique<VxDbPolyline>();
         // The numbers after the point are the bulge and the start and end widths. A width of 2
         // about y = 5 covers 4 to 6, so 5.8 and 4.2 are inside and 6.3 is outside.
         EXPECT_EQ(Vexo::eOk, p->addVertexAt(0, {1, 5}, 0, 2, 2));
         EXPECT_EQ(Vexo::eOk, p->addVertexAt(1, {9, 5}, 0, 2, 2));
         EXPECT_EQ(Vexo::eOk, p->setColorIndex(5));
         return p;
       },
       {{{5, 5.8}, blue}, {{5, 4.2}, blue}, {{5, 6.3}, white}}},
      {"bulge makes a half circle through its top",
       [](VxDbDatabase&) {
         auto p = std::make_unique<VxDbPolyline>();
         // A bulge is the tangent of a quarter of the arc's angle, so 1 means 180 degrees. The
         // centre is (5, 5) and the radius 4, which puts the top at (5, 9); the white point near
         // (5, 1) shows that the arc did not go round below.
         EXPECT_EQ(Vexo::eOk,
                   p->addVertexAt(0, {9, 5}, 1));  // counter-clockwise from (9,5) to (1,5): the upper half
         EXPECT_EQ(Vexo::eOk, p->addVertexAt(1, {1, 5}));
         EXPECT_EQ(Vexo::eOk, p->setColorIndex(1));
         return p;
       },
       {{{5.05, 8.95}, red}, {{5, 1.05}, white}}},
      {"solid hatch with a hole",
       [](VxDbDatabase&) {
         auto h = std::make_unique<VxDbHatch>();
         EXPECT_EQ(Vexo::eOk, h->appendLoop(VxDbHatch::kExternal,
                                            std::vector<VxGePoint2d>{{1, 1}, {9, 1}, {9, 9}, {1, 9}}, {}));
         EXPECT_EQ(Vexo::eOk, h->appendLoop(VxDbHatch::kDefault,
                                            std::vector<VxGePoint2d>{{4, 4}, {6, 4}, {6, 6}, {4, 6}}, {}));
         EXPECT_EQ(Vexo::eOk, h->setColorIndex(1));
         return h;
       },
       {{{2, 2}, red}, {{5, 5}, white}}},
      {"2D solid",
       [](VxDbDatabase&) {
         // The corners come in zigzag order, the last two swapped against a walk round the
         // outline. Joined in the order given they would make a bow tie that crosses at (5, 5).
         auto s = std::make_unique<VxDbSolid>(VxGePoint3d(1, 1, 0), VxGePoint3d(9, 1, 0),
                                              VxGePoint3d(1, 9, 0), VxGePoint3d(9, 9, 0));
         EXPECT_EQ(Vexo::eOk, s->setColorIndex(3));
         return s;
       },
       {{{5, 5}, green}, {{0.5, 0.5}, white}}},
      {"block reference gives ByBlock entities its colour",
       [](VxDbDatabase& db) {
         VxDbObjectId block;
         {
           // The inner scope closes the block table before the block is opened again by append()
           // to take its line.
           VxDbObjectPointer<VxDbBlockTable> t(db.blockTableId(), VxDb::kForWrite);
           std::unique_ptr<VxDbSymbolTableRecord> rec = std::make_unique<VxDbBlockTableRecord>();
           VxDbSymbolTableRecord* raw = rec.get();
           EXPECT_EQ(Vexo::eOk, raw->setName(u"Bar"));
           EXPECT_EQ(t->add(block, rec), Vexo::eOk);
           EXPECT_EQ(Vexo::eOk, raw->close());
         }
         // Colour 0 is ByBlock. Scaled by 2 and moved to (1, 5), the line runs from (1, 5.05) to
         // (9, 5.05), so it passes the blue point and ends short of x = 9.5.
         auto l = std::make_unique<VxDbLine>(VxGePoint3d(0, 0.025, 0), VxGePoint3d(4, 0.025, 0));
         EXPECT_EQ(Vexo::eOk, l->setColorIndex(0));
         append(db, block, std::move(l));
         auto r = std::make_unique<VxDbBlockReference>(VxGePoint3d(1, 5, 0), block);
         EXPECT_EQ(Vexo::eOk, r->setScaleFactors(VxGeScale3d(2)));
         EXPECT_EQ(Vexo::eOk, r->setColorIndex(5));
         return r;
       },
       {{{5, 5.05}, blue}, {{9.5, 5.05}, white}}},
  };
  for (const EntityCase& c : cases) {
    // Declared ahead of the object pointers below, so that they close their objects before the
    // database goes. A new database for each case also keeps layers, blocks and entities of one
    // case out of the next.
    VxDbDatabase db;
    VxDbObjectId id = append(db, db.modelSpaceId(), c.make(db));
    Picture picture;
    VxDbObjectPointer<VxDbBlockTableRecord> space(db.modelSpaceId(), VxDb::kForRead);
    for (VxDbObjectId e : space->entityIds()) {
      VxDbObjectPointer<VxDbEntity> ent(e, VxDb::kForRead);
      picture.draw(ent.get());
    }
    (void)id;
    for (const auto& [point, colour] : c.expect)
      EXPECT_EQ(picture.at(point.x, point.y), colour) << c.name << " at " << point.x << "," << point.y;
  }
}

TEST(VxGsPicture, TextInksItsBoxAndNothingElse) {
  VxDbDatabase db;
  auto t = std::make_unique<VxDbMText>();
  EXPECT_EQ(Vexo::eOk, t->setLocation({1, 6, 0}));
  EXPECT_EQ(Vexo::eOk, t->setTextHeight(2));
  EXPECT_EQ(Vexo::eOk, t->setContents(u"HH"));
  EXPECT_EQ(Vexo::eOk, t->setAttachment(VxDbMText::kTopLeft));
  VxDbObjectId id = append(db, db.modelSpaceId(), std::move(t));
  Picture picture;
  VxDbObjectPointer<VxDbMText> text(id, VxDb::kForRead);
  picture.draw(text.get());
  // Capitals of height 2 hanging from y = 6: ink between y 4 and 6, none above or far right.
  EXPECT_GT(picture.inked(), 50u);
  size_t above = 0;
  // Steps of 0.1 visit one pixel at a time. Starting at 6.3 allows three rows of slack above the
  // text's top edge at y = 6.
  for (double x = 0.05; x < 10; x += 0.1)
    for (double y = 6.3; y < 10; y += 0.1) above += picture.at(x, y) != 0xFFFFFF;
  EXPECT_EQ(above, 0u);
}

TEST(VxDbUnderlayHostColor, FadeContrastAndMonochrome) {
  const double white[3] = {1, 1, 1};
  const double target[3] = {0, 0, 0.5};
  // The first three numbers of a context are contrast, fade and monochrome. Fade moves towards the
  // third argument of the call, here white: at 50, black becomes 0.5. In monochrome pure red
  // becomes 0.299 in all channels, the weight of red in the luminance.
  struct Case {
    const char* name;
    VxDbUnderlayDrawContext context;
    double in[3], out[3];
  } cases[] = {
      {"nothing asked keeps the colour", {100, 0, 0, 0, nullptr}, {0.2, 0.4, 0.6}, {0.2, 0.4, 0.6}},
      {"contrast 0 counts as 100", {0, 0, 0, 0, nullptr}, {0.2, 0.4, 0.6}, {0.2, 0.4, 0.6}},
      {"fade 100 reaches the background", {100, 100, 0, 0, nullptr}, {0.2, 0.4, 0.6}, {1, 1, 1}},
      {"fade 50 goes half way", {100, 50, 0, 0, nullptr}, {0, 0, 0}, {0.5, 0.5, 0.5}},
      {"monochrome is grey by luminance", {100, 0, 1, 0, nullptr}, {1, 0, 0}, {0.299, 0.299, 0.299}},
      {"contrast 50 halves the distance to the target's lightness",
       {50, 0, 0, 0, nullptr},
       {0, 0, 0},
       {0.25, 0.25, 0.25}},
  };
  for (const Case& c : cases) {
    double out[3];
    VxDbUnderlayHost::getAdjustedColor(out, c.in, white, target, c.context);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.out[i], 1e-9) << c.name;
  }
  // HSL goes there and back.
  const double rgb[3] = {0.8, 0.3, 0.1};
  double hsl[3], back[3];
  vxdbConvertRgbToHsl(rgb, hsl);
  vxdbConvertHslToRgb(hsl, back);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], rgb[i], 1e-12);
}

class CountingDraw : public DrawableOwnerDraw {
public:
  explicit CountingDraw(int* alive) : m_alive(alive) { ++*m_alive; }
  ~CountingDraw() override { --*m_alive; }
  // Goes through the counting constructor. A plain copy would not raise the count, yet its
  // destruction would lower it.
  Vrim::OwnerDraw* clone() const override { return new CountingDraw(m_alive); }
  void draw(GK_Renderer&, VxGsDrawContext&) override {}

private:
  // Not owned. The counter has to outlive the owner draws that point to it, including those the
  // display still holds.
  int* m_alive;
};

TEST(VxGsDisplay, SegmentsAreShownHiddenRemovedAndDroppedByARegeneration) {
  int alive = 0;
  // The display takes over the owner draw, so the test does not delete it and watches the count
  // instead. The corners are given with the larger one first, (30, 40) to (10, 20), and still make
  // a segment.
  VxGsSegment* seg = vxedInsertVrimOwnerDraw(2, 30, 40, 10, 20, new CountingDraw(&alive), true, true);
  ASSERT_NE(seg, nullptr);
  EXPECT_EQ(alive, 1);
  EXPECT_TRUE(vxedHideSegment(seg));
  EXPECT_TRUE(vxedShowSegment(seg));
  EXPECT_TRUE(vxedRemoveSegment(seg));
  EXPECT_EQ(alive, 0);
  // A segment that is gone is refused, not touched.
  EXPECT_FALSE(vxedRemoveSegment(seg));
  EXPECT_FALSE(vxedShowSegment(seg));
  // A viewport that is not shown takes nothing and deletes the owner draw.
  EXPECT_EQ(vxedInsertVrimOwnerDraw(7, 0, 0, 1, 1, new CountingDraw(&alive), true, true), nullptr);
  EXPECT_EQ(alive, 0);
  // A regeneration drops inserted segments; its reactors are told so they can put them back.
  seg = vxedInsertVrimOwnerDraw(2, 0, 0, 5, 5, new CountingDraw(&alive), true, true);
  EXPECT_EQ(alive, 1);
  struct Reactor : VxEditorReactor {
    int regens = 0;
    void onRegenEnded() override { ++regens; }
  } reactor;
  vxedEditor()->addReactor(&reactor);
  EXPECT_EQ(vxedRegen(), Vexo::eOk);
  // The reactor lives on the stack, so it has to be taken off the editor's list before the test
  // ends.
  vxedEditor()->removeReactor(&reactor);
  EXPECT_EQ(reactor.regens, 1);
  EXPECT_EQ(alive, 0);
  EXPECT_FALSE(vxedHideSegment(seg));
  EXPECT_NE(vxedCurVrimObj(), nullptr);
}

}  // namespace

namespace {

TEST(VxGsDisplay, LogicalCoordinatesAreTheWindowsPixelsWithDepth) {
  VxEdView saved;
  EXPECT_EQ(Vexo::eOk, vxedGetCurrentView(saved));
  VxEdView view = saved;
  view.centerPoint = {5, 5};
  view.width = 20, view.height = 15;
  // With a twist, a transform that only moved and scaled would give other x and y values than the
  // screen transform.
  view.viewTwist = 0.3;
  ASSERT_EQ(vxedSetCurrentView(view), Vexo::eOk);
  for (const VxGePoint3d& p : {VxGePoint3d(0, 0, 0), VxGePoint3d(3, -2, 1), VxGePoint3d(12, 9, 0)}) {
    VxGePoint3d logical;
    double screen[2];
    ASSERT_TRUE(vxedTranformWorldToLogical(p, logical));
    ASSERT_TRUE(vxedTransWorldToScreen(p, screen));
    EXPECT_NEAR(logical.x, screen[0], 1e-9);
    EXPECT_NEAR(logical.y, screen[1], 1e-9);
  }
  VxGePoint3d logical;
  EXPECT_TRUE(vxedTranformWorldToLogicalCommon(2, {1, 1, 0}, logical));
  EXPECT_FALSE(vxedTranformWorldToLogicalCommon(7, {1, 1, 0}, logical));  // no such viewport
  EXPECT_EQ(Vexo::eOk, vxedSetCurrentView(saved));
}

}  // namespace

namespace {

// The display paints a space in the order of its sort table.
TEST(VxGsDisplay, PaintsInTheOrderOfTheSortTable) {
  VxDbDatabase db;
  VxDbHostApplicationServices* services = vxdbHostApplicationServices();
  // The database is local to this test, so the earlier working database is remembered and put back
  // before this one is destroyed.
  VxDbDatabase* previous = services->workingDatabase();
  services->setWorkingDatabase(&db);
  // The squares cover the same area, so the pixel in the middle shows whichever was painted last.
  auto square = [&](uint16_t color) {
    auto s = std::make_unique<VxDbSolid>(VxGePoint3d(0, 0, 0), VxGePoint3d(4, 0, 0), VxGePoint3d(0, 4, 0),
                                         VxGePoint3d(4, 4, 0));
    EXPECT_EQ(Vexo::eOk, s->setColorIndex(color));
    return append(db, db.modelSpaceId(), std::move(s));
  };
  VxDbObjectId red = square(1);
  square(5);  // blue, drawn after red
  auto centre = [&] {
    // Zooming to the extents centres the square in the 40 x 30 picture, so the pixel at (20, 15)
    // is inside it.
    EXPECT_EQ(vxedZoomExtents(), Vexo::eOk);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 30);
    cairo_t* cr = cairo_create(surface);
    EXPECT_EQ(vxgsPaintView(cr, 40, 30), Vexo::eOk);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    auto* row = cairo_image_surface_get_data(surface) + 15 * cairo_image_surface_get_stride(surface);
    unsigned px = reinterpret_cast<const std::uint32_t*>(row)[20] & 0xFFFFFF;
    cairo_surface_destroy(surface);
    return px;
  };
  EXPECT_EQ(centre(), 0x0000FFu);
  {
    // The scope closes the space and the dictionary before the second painting reads them.
    VxDbObjectPointer<VxDbBlockTableRecord> space(db.modelSpaceId(), VxDb::kForWrite);
    ASSERT_EQ(space->createExtensionDictionary(), Vexo::eOk);
    VxDbObjectPointer<VxDbDictionary> dictionary(space->extensionDictionary(), VxDb::kForWrite);
    auto table = std::make_unique<VxDbSortentsTable>();
    EXPECT_EQ(Vexo::eOk, table->setBlockId(db.modelSpaceId()));
    VxDbObjectId added;
    ASSERT_EQ(dictionary->setAt(u"VEXO_SORTENTS", table.get(), added), Vexo::eOk);
    // Once setAt has succeeded the database owns the table, so the unique_ptr must let go of it.
    // If setAt fails, the ASSERT leaves the block while the unique_ptr still owns the table and
    // frees it.
    VxDbSortentsTable* resident = table.release();
    EXPECT_EQ(Vexo::eOk, resident->moveToTop({red}));
    EXPECT_EQ(Vexo::eOk, resident->close());
  }
  EXPECT_EQ(centre(), 0xFF0000u);
  services->setWorkingDatabase(previous);
  // The regeneration comes after the switch back and before db is destroyed, so the display
  // rebuilds from the restored drawing and not from this one.
  EXPECT_EQ(Vexo::eOk, vxedRegen());
}

}  // namespace
