// The console's display lists: regeneration through a viewport draw that records what
// entities and underlay sheets hand it, owner-draw segments, and painting through cairo.
#include "gs/vxgs_display.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "db/vxdb_underlay.h"
#include "ed/vxed_editor.h"
#include "ed/vxed_output.h"
#include "ed/vxed_view.h"
#include "gs/vxgi_viewport_draw.h"
#include "gs/vxgs_picture.h"
#include "orvel/gk_renderers.h"
#include "pal/pal_fonts.h"
#include "rx/vxdb_host_services.h"
#include "rx/vxrx_variables.h"

// Keeps one display list per viewport, fills it by regeneration and paints it through cairo.
// vxedRegen empties the current viewport's list, records underlay output through RegenDraw and
// keeps other entities as ids; editor reactors then hear of it and can insert owner-draw segments.
// paintCurrent walks the result in three passes: what lies under, the drawing, the segments on
// top. The list owns its segments, so a handle ends when the list is cleared, and the functions
// that take one look it up with findSegment first. Segment rectangles are in device pixels, which
// is why vxgsPaintView regenerates both before and after painting.
struct VxGsSegment {
  int viewport = 0;
  int rect[4] = {0, 0, 0, 0};
  bool visible = true;
  bool onTop = false;
  std::unique_ptr<DrawableOwnerDraw> draw;
};

namespace {

// What a sheet hands the viewport besides owner draws, in world coordinates.
struct Primitive {
  enum Kind { kPolyline, kFill, kText } kind = kPolyline;
  std::vector<VxGePoint3d> points;
  VxGePoint3d position;
  VxGeVector3d normal{0, 0, 1}, direction{1, 0, 0};
  double height = 0;
  VxString text;
  unsigned rgb = 0;
};

// One entry of a display list: an entity, a primitive or a segment.
struct Entry {
  VxDbObjectId entity;
  // An index rather than a pointer, since the primitives vector moves its elements as it grows; -1
  // when the entry is no primitive.
  int primitive = -1;
  // Points at an object held by unique_ptr in segments, so it stays put while that vector grows.
  VxGsSegment* segment = nullptr;
};

// What one viewport shows. A clear empties the lists but leaves view alone, so a Vrim::View
// pointer handed out earlier outlives regenerations.
struct ViewportDisplay {
  explicit ViewportDisplay(int number) : view(number) {}
  Vrim::View view;
  std::vector<std::unique_ptr<VxGsSegment>> segments;
  std::vector<Primitive> primitives;
  // under mixes primitives and segments in the order they were recorded and is painted before
  // drawing, which holds entity ids.
  std::vector<Entry> under, drawing;
  // Layer lists handed to sheets with their draw contexts; the owner draw made from a
  // context deletes the layers and clears the slots, the arrays stay until the next regen.
  std::vector<std::unique_ptr<std::vector<VxUnderlayLayer*>>> layerArrays;

  void clear() {
    under.clear(), drawing.clear(), primitives.clear();
    segments.clear();  // owner draws before the layer arrays they may point into
    // Slots cleared by an owner draw are null and deleting them does nothing; layers that no owner
    // draw took are freed here.
    for (auto& array : layerArrays)
      for (VxUnderlayLayer*& layer : *array) delete layer, layer = nullptr;
    layerArrays.clear();
  }
  ~ViewportDisplay() { clear(); }
};

// Never destroyed: at the process's end the owner draws of a module that is already unmapped
// must not be deleted (vxgsClearDisplayLists lets them go while their module is loaded).
std::map<int, std::unique_ptr<ViewportDisplay>>& displays() {
  static auto* all = new std::map<int, std::unique_ptr<ViewportDisplay>>;
  return *all;
}

// CVPORT counts only while the editor lists that viewport; otherwise 2 is returned unchecked, and
// displayOf decides whether 2 is shown.
int currentViewportNumber() {
  short cvport = VxRxVariablesDictionary::get()->getInt16(u"CVPORT", 2);
  std::vector<int> numbers;
  vxedVports(numbers);
  return std::find(numbers.begin(), numbers.end(), cvport) != numbers.end() ? cvport : 2;
}

// Creates the display on first use, but only for a viewport the editor lists now; a display made
// earlier stays in the map when its viewport is no longer listed.
ViewportDisplay* displayOf(int viewport) {
  std::vector<int> numbers;
  vxedVports(numbers);
  if (std::find(numbers.begin(), numbers.end(), viewport) == numbers.end()) return nullptr;
  auto& slot = displays()[viewport];
  if (!slot) slot = std::make_unique<ViewportDisplay>(viewport);
  return slot.get();
}

// Searches by address and does not read through the handle, so callers must dereference it only
// after a non-null result.
ViewportDisplay* findSegment(VxGsSegment* segment, size_t* index = nullptr) {
  if (!segment) return nullptr;
  for (auto& [number, display] : displays()) {
    for (size_t i = 0; i < display->segments.size(); ++i)
      if (display->segments[i].get() == segment) {
        if (index) *index = i;
        return display.get();
      }
  }
  return nullptr;
}

// The entities of a block in draw order: its sort table's ("VEXO_SORTENTS" in its extension
// dictionary) when it has one, else the order of the block.
std::vector<VxDbObjectId> drawOrder(VxDbObjectId blockId) {
  VxDbObjectPointer<VxDbBlockTableRecord> block(blockId, VxDb::kForRead);
  if (!block) return {};
  VxDbObjectPointer<VxDbDictionary> extension(block->extensionDictionary(), VxDb::kForRead);
  VxDbObjectId sortId;
  if (extension && extension->getAt(u"VEXO_SORTENTS", sortId) == Vexo::eOk) {
    VxDbObjectPointer<VxDbSortentsTable> sort(sortId, VxDb::kForRead);
    std::vector<VxDbObjectId> ids;
    if (sort && sort->getFullDrawOrder(ids) == Vexo::eOk) return ids;
  }
  // Reached when the block has no sort table or the table cannot give a full order.
  return block->entityIds();
}

// The one place where segments are made, for sheets and outside callers alike. draw must not be
// null, as attached is called on it at once.
VxGsSegment* addSegment(ViewportDisplay* d, int viewport, int x1, int y1, int x2, int y2,
                        std::unique_ptr<DrawableOwnerDraw> draw, bool visible, bool onTop) {
  auto seg = std::make_unique<VxGsSegment>();
  seg->viewport = viewport;
  // Corners may come in any order: (30, 5) and (10, 25) are stored as 10, 5, 30, 25.
  seg->rect[0] = std::min(x1, x2), seg->rect[1] = std::min(y1, y2);
  seg->rect[2] = std::max(x1, x2), seg->rect[3] = std::max(y1, y2);
  seg->visible = visible;
  seg->onTop = onTop;
  seg->draw = std::move(draw);
  seg->draw->attached();
  VxGsSegment* raw = seg.get();
  d->segments.push_back(std::move(seg));
  // A segment on top gets no entry here; paintCurrent finds it by walking segments. One that is
  // inserted after a regeneration lands behind all underlay output and so paints over it.
  if (!onTop) d->under.push_back(Entry{{}, -1, raw});
  return raw;
}

// The viewport draw of one regeneration: it records into the viewport's display list.
class RegenDraw : public VxGiViewportDraw, VxGiContext, VxGiViewport, VxGiViewportGeometry {
public:
  explicit RegenDraw(ViewportDisplay* d) : m_display(d) {}

  bool regenAbort() const override { return m_abort; }
  VxGiContext* context() override { return this; }
  VxGiViewport* viewport() override { return this; }
  VxGiViewportGeometry* geometry() override { return this; }

  bool isPlotGeneration() const override { return false; }
  Vrim::View* displayObject() const override { return &m_display->view; }
  int viewportId() const override { return m_display->view.viewportNumber(); }

  VxGeMatrix3d getModelToWorldTransform() const override {
    return m_stack.empty() ? VxGeMatrix3d() : m_stack.back();
  }
  void pushModelTransform(const VxGeMatrix3d& m) override {
    // The new transform applies first and the enclosing ones after it: under a translation by 10
    // in x, a pushed scale of 2 takes x = 1 to 12. Each push needs its pop.
    m_stack.push_back(getModelToWorldTransform() * m);
  }
  void popModelTransform() override {
    if (!m_stack.empty()) m_stack.pop_back();
  }
  bool polyline(const std::vector<VxGePoint3d>& points) override {
    Primitive p;
    p.kind = Primitive::kPolyline;
    p.points = toWorld(points);
    return add(std::move(p));
  }
  bool shell(const std::vector<VxGePoint3d>& points, const std::vector<int>& faces,
             const std::vector<int>& /*edgeVisibility*/) override {
    // Each face a filled polygon; face lists that run past their points end the shell.
    for (size_t i = 0; i < faces.size();) {
      // Each face is a count followed by that many point indices: {4,0,1,2,3, 3,0,2,4} over five
      // points gives a quad and a triangle. A negative count is read by its size.
      int n = std::abs(faces[i++]);
      // A count of 0 ends the list as a success, while 1, 2 or a count past the end fails. Faces
      // recorded before that stay in the display list.
      if (n < 3 || i + n > faces.size()) return n == 0;
      Primitive p;
      p.kind = Primitive::kFill;
      for (int k = 0; k < n; ++k) {
        int index = faces[i + k];
        if (index < 0 || static_cast<size_t>(index) >= points.size()) return false;
        p.points.push_back(points[index]);
      }
      i += n;
      // Transformed once per face, after all its indices have passed the range check.
      p.points = toWorld(p.points);
      add(std::move(p));
    }
    return true;
  }
  bool text(const VxGePoint3d& position, const VxGeVector3d& normal, const VxGeVector3d& direction,
            double height, const VxString& text) override {
    VxGeMatrix3d m = getModelToWorldTransform();
    Primitive p;
    p.kind = Primitive::kText;
    p.position = m * position;
    p.normal = m * normal;
    p.direction = m * direction;
    // The height grows by the stretch along the text direction: height 5 under a uniform scale of
    // 2 is recorded as 10.
    p.height = height * (m * direction.normal()).length();
    p.text = text;
    return add(std::move(p));
  }
  bool ownerDraw(int viewportNumber, int minX, int minY, int maxX, int maxY,
                 DrawableOwnerDraw* draw) override {
    // Ownership is taken before the checks, so a refused owner draw is deleted here and the caller
    // must not use it after either result.
    std::unique_ptr<DrawableOwnerDraw> owned(draw);
    if (!owned || viewportNumber != m_display->view.viewportNumber()) return false;
    addSegment(m_display, viewportNumber, minX, minY, maxX, maxY, std::move(owned), true, false);
    return true;
  }
  // Stays in force for all later primitives until set again; add copies it into each one. Bits
  // above the low 24 are dropped.
  void setColor(unsigned rgb) override { m_rgb = rgb & 0xFFFFFF; }

  // The reference being drawn (for its clip boundary).
  const VxDbUnderlayReference* reference = nullptr;
  void breakOff() { m_abort = true; }

private:
  std::vector<VxGePoint3d> toWorld(const std::vector<VxGePoint3d>& points) const {
    VxGeMatrix3d m = getModelToWorldTransform();
    std::vector<VxGePoint3d> out;
    out.reserve(points.size());
    for (const auto& p : points) out.push_back(m * p);
    return out;
  }
  bool add(Primitive p) {
    p.rgb = m_rgb;
    m_display->primitives.push_back(std::move(p));
    m_display->under.push_back(Entry{{}, static_cast<int>(m_display->primitives.size() - 1), nullptr});
    return true;
  }

  ViewportDisplay* m_display;
  std::vector<VxGeMatrix3d> m_stack;
  unsigned m_rgb = 0;
  bool m_abort = false;
};

// An underlay whose sheet does not open shows its frame (when its extents are known) and the
// name of its file.
void drawMissingUnderlay(RegenDraw& draw, const VxDbUnderlayReference* ref, const VxString& path) {
  VxDbExtents2d ext = ref->itemExtents();
  // Without extents there is neither a frame nor a place and size for the name, so nothing is
  // drawn.
  if (ext.isEmpty()) return;
  const VxGePoint2d &a = ext.minPoint(), &b = ext.maxPoint();
  draw.setColor(0x808080);
  draw.pushModelTransform(ref->transform());
  draw.polyline({{a.x, a.y, 0}, {b.x, a.y, 0}, {b.x, b.y, 0}, {a.x, b.y, 0}, {a.x, a.y, 0}});
  // A twentieth of the shorter side, used as the margin too: a sheet of 100 by 60 gets text of
  // height 3, set 3 in from the lower left corner.
  double height = std::min(b.x - a.x, b.y - a.y) / 20;
  std::u16string name = path.str();
  size_t slash = name.find_last_of(u"/\\");
  if (slash != std::u16string::npos) name = name.substr(slash + 1);
  if (height > 0 && !name.empty())
    draw.text({a.x + height, a.y + height, 0}, {0, 0, 1}, {1, 0, 0}, height, VxString(name));
  draw.popModelTransform();
  draw.setColor(0);
}

// Lets one underlay reference's sheet draw itself.
void drawUnderlay(RegenDraw& draw, ViewportDisplay* d, const VxDbUnderlayReference* ref) {
  // Tested first, so a reference that is switched off does not even show the frame of a missing
  // sheet.
  if (!ref->settings().on) return;
  VxDbObjectPointer<VxDbUnderlayDefinition> def(ref->definitionId(), VxDb::kForRead);
  VxDbUnderlayItem* item = nullptr;
  if (!def || vxdbUnderlayItemOf(def.get(), item) != Vexo::eOk || !item) {
    drawMissingUnderlay(draw, ref, def ? def->getSourceFileName() : VxString());
    return;
  }
  VxDbUnderlayDrawContext context;
  // Clamped before narrowing to eight bits; a plain cast would turn 300 into 44 instead of 100.
  context.contrast = static_cast<std::uint8_t>(std::clamp(ref->contrast(), 0, 100));
  context.fade = static_cast<std::uint8_t>(std::clamp(ref->fade(), 0, 100));
  context.monochrome = ref->settings().monochrome ? 1 : 0;
  context.adjustForBackground = 1;
  const auto& states = ref->settings().layers;
  if (!states.empty()) {
    auto array = std::make_unique<std::vector<VxUnderlayLayer*>>();
    for (const auto& layer : states) array->push_back(new VxUnderlayLayer(layer));
    // A null pointer marks the end, as the context carries only the array's address and no count.
    array->push_back(nullptr);
    context.layers = array->data();
    // Moving the unique_ptr leaves the vector where it is, so the address in context.layers stays
    // good until the display is cleared.
    d->layerArrays.push_back(std::move(array));
  }
  // vxgiGetClipBoundary reads this during the sheet's draw call, so it must be set before the call
  // and reset afterwards.
  draw.reference = ref;
  draw.pushModelTransform(ref->transform());
  static_cast<void>(item->draw(nullptr, &draw, context));  // an underlay that cannot draw shows nothing
  draw.popModelTransform();
  draw.reference = nullptr;
}

}  // namespace

// Returns 0 with one closed loop in world coordinates, or 1 with both lists empty. It answers only
// for a RegenDraw that is drawing an underlay reference at that moment.
int vxgiGetClipBoundary(VxGiViewportDraw* viewportDraw, const std::vector<VxGePoint3d>& extents,
                        std::vector<int>& counts, std::vector<VxGePoint3d>& points) {
  counts.clear(), points.clear();
  auto* draw = dynamic_cast<RegenDraw*>(viewportDraw);
  if (!draw || !draw->reference) return 1;
  const auto& clip = draw->reference->clipBoundary();
  if (clip.size() >= 3) {
    VxGeMatrix3d m = draw->reference->transform();
    for (const auto& p : clip) points.push_back(m * VxGePoint3d(p.x, p.y, 0));
  } else if (clip.size() == 2) {
    // Two points are the corners of a rectangle.
    VxGeMatrix3d m = draw->reference->transform();
    const VxGePoint2d &a = clip[0], &b = clip[1];
    for (const auto& p :
         {VxGePoint2d(a.x, a.y), VxGePoint2d(b.x, a.y), VxGePoint2d(b.x, b.y), VxGePoint2d(a.x, b.y)})
      points.push_back(m * VxGePoint3d(p.x, p.y, 0));
  } else {
    // With no clip, or a single point, the caller's extents are taken as they are, without the
    // reference's transform.
    points = extents;
  }
  if (points.size() < 3) {
    points.clear();
    return 1;
  }
  counts.push_back(static_cast<int>(points.size()));
  return 0;
}

namespace {
// Ids of every drawing (handles alone repeat between drawings).
std::vector<VxDbObjectId>& hiddenLayers() {
  static std::vector<VxDbObjectId> hidden;
  return hidden;
}
}  // namespace

// A layer is listed once at the most, so one call to show it undoes any number of calls to hide
// it. Null ids are not added.
void vxedLayerDisplayVisibility(VxDbObjectId layer, bool visible) {
  auto& hidden = hiddenLayers();
  const auto it = std::find(hidden.begin(), hidden.end(), layer);
  if (visible && it != hidden.end())
    hidden.erase(it);
  else if (!visible && it == hidden.end() && !layer.isNull())
    hidden.push_back(layer);
}

bool vxgsLayerDisplayVisible(VxDbObjectId layer) {
  const auto& hidden = hiddenLayers();
  return std::find(hidden.begin(), hidden.end(), layer) == hidden.end();
}

// The displays themselves stay in the map, so View pointers remain good while all segment handles
// end.
void vxgsClearDisplayLists() {
  for (auto& [number, display] : displays()) display->clear();
}

Vrim::View* vxedCurVrimObj() {
  ViewportDisplay* d = displayOf(currentViewportNumber());
  return d ? &d->view : nullptr;
}

Vrim::View* GetCurVP() {
  return vxedCurVrimObj();
}

VxGsSegment* vxedInsertVrimOwnerDraw(int viewport, int x1, int y1, int x2, int y2, DrawableOwnerDraw* draw,
                                     bool visible, bool onTop) {
  std::unique_ptr<DrawableOwnerDraw> owned(draw);
  // A null owner draw skips displayOf, so such a call creates no display.
  ViewportDisplay* d = owned ? displayOf(viewport) : nullptr;
  if (!d) return nullptr;
  return addSegment(d, viewport, x1, y1, x2, y2, std::move(owned), visible, onTop);
}

bool vxedShowSegment(VxGsSegment* segment) {
  if (!findSegment(segment)) return false;
  segment->visible = true;
  return true;
}

bool vxedHideSegment(VxGsSegment* segment) {
  if (!findSegment(segment)) return false;
  segment->visible = false;
  return true;
}

bool vxedRemoveSegment(VxGsSegment* segment) {
  size_t index = 0;
  ViewportDisplay* d = findSegment(segment, &index);
  if (!d) return false;
  // Entries hold the bare pointer, so they must go before the segment is freed or the next paint
  // would follow a dangling one.
  std::erase_if(d->under, [&](const Entry& e) { return e.segment == segment; });
  segment->draw->detached();
  d->segments.erase(d->segments.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

DrawableOwnerDraw* vxgsSegmentOwnerDraw(VxGsSegment* segment) {
  return findSegment(segment) ? segment->draw.get() : nullptr;
}

size_t vxgsSegmentCount(int viewport) {
  auto it = displays().find(viewport);
  return it == displays().end() ? 0 : it->second->segments.size();
}

Vexo::ErrorStatus vxedRegen() {
  int number = currentViewportNumber();
  ViewportDisplay* d = displayOf(number);
  if (!d) return Vexo::eInvalidInput;
  // Runs before the drawing is looked up, so without a working drawing the list ends up empty and
  // reactors are still told.
  d->clear();
  Vexo::ErrorStatus result = Vexo::eOk;
  VxDbDatabase* db = vxdbHostApplicationServices()->workingDatabase();
  if (db) {
    std::vector<VxDbObjectId> ids = drawOrder(db->currentSpaceId());
    // Long drawings show their progress; the break is polled every 1000 entities.
    constexpr size_t kStep = 1000;
    // The meter appears from 10000 entities on; the poll for a break runs in shorter drawings too,
    // first at entity 1000.
    bool meter = ids.size() >= 10 * kStep;
    if (meter) vxedSetStatusBarProgressMeter(u"Regenerating", 0, static_cast<int>(ids.size()));
    RegenDraw draw(d);
    for (size_t i = 0; i < ids.size(); ++i) {
      if (i % kStep == 0 && i > 0) {
        if (meter) vxedSetStatusBarProgressMeterPos(static_cast<int>(i));
        if (vxedUsrBrk()) {
          draw.breakOff();
          result = Vexo::eUserBreak;
          break;
        }
      }
      VxDbObjectPointer<VxDbEntity> ent(ids[i], VxDb::kForRead);
      if (!ent) continue;
      // Underlays are recorded at once into under, so they paint beneath all other entities
      // whatever their place in the draw order.
      if (auto ref = VxDbUnderlayReference::cast(ent.get()))
        drawUnderlay(draw, d, ref);
      else
        d->drawing.push_back(Entry{ids[i], -1, nullptr});
    }
    if (meter) vxedRestoreStatusBar();
  }
  // Fired after a user break as well. The list is complete by now, so segments that reactors
  // insert here are not cleared by this regeneration.
  vxedEditor()->fireRegenEnded();
  return result;
}

namespace {

Vexo::ErrorStatus paintCurrent(cairo_t* cr, int width, int height) {
  vxgsReleaseFontConfigAtExit();
  ViewportDisplay* d = displayOf(currentViewportNumber());
  if (!d) return Vexo::eInvalidInput;
  cairo_save(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_restore(cr);
  VxGsPicture picture(cr, vxgsWorldToPixels(width, height));
  // Owner draws paint through a raster renderer over the same cairo context, with a font
  // engine of their own and a rendition that shows the white sheet.
  GK_Renderer renderer = GK_Make_Cairo_Renderer(cr, width, height);
  renderer->establish();
  VxGsDrawContext context;
  context.fontEngine =
      GK_Font_Engine(new GK_Font_Engine_Data(renderer.get(), Brenmoor::Quarnix::PAL::FontProvider::get()));
  context.fontEngine->establish();
  // One engine serves both roles, so backup fonts share its caches and state.
  context.backupFontEngine = context.fontEngine;
  context.rendition = GK_Rendition_Ref(new GK_Rendition());
  context.rendition->set_background_color(0xFFFFFF);
  // Shared by the under and top passes. Owner draws must not insert or remove segments while
  // painting, because the loops below hold iterators into the lists.
  auto paintSegment = [&](VxGsSegment* seg) {
    if (!seg->visible || !seg->draw) return;
    // The segment's rectangle is the rendition's hard clip while it paints.
    GK_Rendition& rendition = *context.rendition;
    // The stored right and bottom are widened by one: a segment from 10 to 19 is clipped at 10 and
    // 20.
    rendition.set_hard_clip({seg->rect[0], seg->rect[1], seg->rect[2] + 1, seg->rect[3] + 1});
    cairo_save(cr);
    seg->draw->draw(renderer, context);
    cairo_restore(cr);
    rendition.set_hard_clip_unrestricted();
  };
  for (const Entry& e : d->under) {
    if (e.segment) {
      paintSegment(e.segment);
    } else if (e.primitive >= 0) {
      const Primitive& p = d->primitives[static_cast<size_t>(e.primitive)];
      if (p.kind == Primitive::kPolyline)
        picture.drawPolyline(p.points, p.rgb);
      else if (p.kind == Primitive::kFill)
        picture.fillPolygon(p.points, p.rgb);
      else
        picture.drawText(p.position, p.normal, p.direction, p.height, p.text, p.rgb);
    }
  }
  for (const Entry& e : d->drawing) {
    // Opened again at paint time, so the entity's present state is painted, and one that no longer
    // opens is passed over.
    VxDbObjectPointer<VxDbEntity> ent(e.entity, VxDb::kForRead);
    if (ent) picture.drawEntity(ent.get());
  }
  for (auto& seg : d->segments)
    if (seg->onTop) paintSegment(seg.get());
  // Hidden segments are told too, even though they painted nothing.
  for (auto& seg : d->segments) seg->draw->paintEnded();
  cairo_surface_flush(cairo_get_target(cr));
  return Vexo::eOk;
}

}  // namespace

Vexo::ErrorStatus vxgsPaintView(cairo_t* cr, int width, int height) {
  if (!cr || width <= 0 || height <= 0) return Vexo::eInvalidInput;
  int windowWidth = 0, windowHeight = 0;
  vxedGetViewportWindowSize(windowWidth, windowHeight);
  // Set before regenerating, so that whatever depends on the window's size is built for the
  // picture.
  vxedSetViewportWindowSize(width, height);
  Vexo::ErrorStatus es = vxedRegen();
  if (es == Vexo::eOk) es = paintCurrent(cr, width, height);
  // Size and list are restored even when the paint failed or was broken off; the first error wins
  // over that of the second regeneration.
  vxedSetViewportWindowSize(windowWidth, windowHeight);
  Vexo::ErrorStatus again = vxedRegen();
  return es != Vexo::eOk ? es : again;
}

// 256 MB of picture at the most.
constexpr long long kMaxPicturePixels = 64LL * 1024 * 1024;

Vexo::ErrorStatus vxgsWriteViewPng(const VxString& path, int width, int height, VxString* error) {
  auto fail = [&](Vexo::ErrorStatus es, const std::string& message) {
    if (error) *error = VxString::fromUtf8(message);
    return es;
  };
  // The sides alone do not bound the memory: 16384 by 4096 just reaches the pixel limit, while
  // 16384 by 4097 is refused.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384 ||
      static_cast<long long>(width) * height > kMaxPicturePixels)
    return fail(Vexo::eInvalidInput,
                "the picture's size must lie within 1 to 16384 pixels a side and 64 "
                "million pixels in all");
  if (path.isEmpty()) return fail(Vexo::eInvalidInput, "no file name");
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  // cairo reports failure through a surface in an error state, not a null pointer, so it is
  // destroyed here as well.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return fail(Vexo::eFileNotWritten, "no memory for the picture");
  }
  cairo_t* cr = cairo_create(surface);
  Vexo::ErrorStatus es = vxgsPaintView(cr, width, height);
  cairo_destroy(cr);
  if (es != Vexo::eOk) {
    cairo_surface_destroy(surface);
    return fail(es, es == Vexo::eUserBreak ? "cancelled" : "the view could not be drawn");
  }
  std::string target = path.toUtf8();
  // The process id keeps two processes writing the same picture apart, and staying in the target's
  // directory lets rename work within one file system.
  std::string temp = target + ".part" + std::to_string(::getpid());
  cairo_status_t written = cairo_surface_write_to_png(surface, temp.c_str());
  cairo_surface_destroy(surface);
  // Renamed only after a complete write, so a failed write leaves an existing target as it was.
  if (written != CAIRO_STATUS_SUCCESS || std::rename(temp.c_str(), target.c_str()) != 0) {
    std::remove(temp.c_str());
    return fail(Vexo::eFileNotWritten, "cannot write " + target);
  }
  return Vexo::eOk;
}
