// A TVQ package sheet: its questions answered through the printer toolkit, its primitives as
// host entities, and its draw through an owner draw.
#include "vexo_tvq_sheet.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "db/vxdb_underlay.h"
#include "ed/vxed_view.h"
#include "entity_snaps.h"
#include "gs/vxgi_viewport_draw.h"
#include "gs/vxgs_globals.h"
#include "printer/ky_printer_toolkit.h"
#include "subentity_collector.h"
#include "tvq_sheet_owner_draw.h"
#include "vx_read_stream_adaptor.h"

namespace {

// Answers a sheet's questions through the printer toolkit, turns its primitives into host entities
// for snaps and intersections, and hands its drawing to an owner draw. The sheets of a file share
// one toolkit, so openSheet runs before questions about the open sheet, and a failed open is
// remembered and not tried again. sheetExtents also computes m_sheetMatrix, which both the owner
// draw and the subentity path use, so it has to succeed before either. Names, units, layer count,
// thumbnail and extents are read lazily or cached in mutable members, which is why the methods are
// const.
std::u16string textOf(const TVQCore::TVQString& text) {
  TVQCore::TVQString copy(text);
  const char16_t* units = copy;
  return units ? std::u16string(units) : std::u16string();
}

bool finite(const VxGeMatrix3d& m) {
  for (const auto& row : m.entry)
    for (double v : row)
      if (!std::isfinite(v)) return false;
  return true;
}

VxGeMatrix3d transposed(const VxGeMatrix3d& m) {
  VxGeMatrix3d t;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) t.entry[i][j] = m.entry[j][i];
  return t;
}

// The matrix whose columns are the axes and the origin of a coordinate system.
VxGeMatrix3d coordinateSystem(const VxGePoint3d& o, const VxGeVector3d& x, const VxGeVector3d& y,
                              const VxGeVector3d& z) {
  // The axes fill the first three columns and the origin the fourth; the bottom row stays as the
  // default constructor leaves it.
  VxGeMatrix3d m;
  const double columns[4][3] = {{x.x, x.y, x.z}, {y.x, y.y, y.z}, {z.x, z.y, z.z}, {o.x, o.y, o.z}};
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 3; ++i) m.entry[i][j] = columns[j][i];
  return m;
}

// Clamps before the cast, because converting a double outside the range of int is undefined: 3e9
// gives 2147483647. The value must not be NaN, which draw rules out by checking the screen points
// first.
int toInt(double v) {
  return static_cast<int>(std::clamp(std::trunc(v), double(INT_MIN), double(INT_MAX)));
}

}  // namespace

VexoTvqSheet::VexoTvqSheet(std::shared_ptr<RNZ::CKyPrinterToolkit> toolkit, std::uint32_t sheetNumber,
                           std::shared_ptr<IVxReadStreamAdaptor> stream)
    : m_stream(std::move(stream)), m_toolkit(std::move(toolkit)), m_sheetNumber(sheetNumber) {}

VexoTvqSheet::~VexoTvqSheet() = default;

bool VexoTvqSheet::openSheet() const {
  if (!m_toolkit) return false;
  // A failed open is final for this sheet. A successful one is repeated on each call, since
  // another sheet may have opened itself in the shared toolkit in the meantime.
  if (m_opened && m_openStatus < 0) return false;
  m_openStatus = m_toolkit->openSheet(static_cast<int>(m_sheetNumber), 0, 0);
  m_opened = true;
  return m_openStatus >= 0;
}

VxString VexoTvqSheet::sheetName() const {
  if (m_toolkit) {
    char16_t* name = nullptr;
    const int answer = m_toolkit->sheetName(static_cast<int>(m_sheetNumber), &name);
    // The text is copied before StrFree releases the toolkit's string. An empty name counts as
    // none, so the sheet number is returned in its place.
    VxString text(answer >= 0 && name ? name : u"");
    RNZ::CKyPrinterToolkit::StrFree(name);
    if (!text.isEmpty()) return text;
  }
  return VxString::format(u"%d", static_cast<int>(m_sheetNumber));
}

Vexo::ErrorStatus VexoTvqSheet::getThumbnail(const void*& bitmap) const {
  if (m_thumbnailToFetch) {
    // Cleared before asking, so a sheet without a thumbnail is asked only once.
    m_thumbnailToFetch = false;
    void* block = nullptr;
    if (m_toolkit && m_toolkit->thumbnail(static_cast<int>(m_sheetNumber), &block) >= 0 && block)
      m_thumbnail = std::shared_ptr<void>(block, RNZ::CKyPrinterToolkit::BitmapFree);
  }
  bitmap = m_thumbnail.get();
  return bitmap ? Vexo::eOk : Vexo::eNoThumbnail;
}

// Computes the paper's corners in the sheet's own plane and, on the way, the matrix from the
// toolkit's units to that plane. Both are cached together after every check has passed, so a
// failure in the middle stores nothing and the next call starts over unless the open itself
// failed.
Vexo::ErrorStatus VexoTvqSheet::sheetExtents(VxGePoint2d& minimum, VxGePoint2d& maximum) const {
  if (m_opened && m_openStatus < 0) return Vexo::eSheetNotOpened;
  if (!m_extentsKnown) {
    if (!m_toolkit) return Vexo::eNoToolkit;
    if (!openSheet()) return Vexo::eSheetNotOpened;
    VxGePoint3d p1, p2;
    if (m_toolkit->paperCorners(p1, p2) < 0) return Vexo::eSheetNotOpened;
    // The third corner of the paper, level with p2 and in line with p1. Corners (0, 0) and (11,
    // 8.5) give (0, 8.5), so x is (11, 0, 0), v is (0, 8.5, 0) and the normal points along +z.
    const VxGePoint3d p3(p1.x, p2.y, 0);
    // The sheet's plane through the paper's corners; paper without area keeps the toolkit's
    // own axes.
    VxGeMatrix3d C;
    const VxGeVector3d x = p2 - p3, v = p3 - p1, n = (p2 - p1).crossProduct(p3 - p1);
    if (x.length() > 0 && v.length() > 0 && n.length() > 0) {
      const VxGeVector3d normal = n.normal(), X = x.normal();
      VxGeVector3d Y = normal.crossProduct(X);
      if (Y.dotProduct(v.normal()) <= 0) Y = -Y;
      // The origin is the world origin dropped onto the paper's plane, not a paper corner: paper
      // from (1, 1) to (12, 9.5) keeps those values as its extents.
      const VxGePoint3d origin =
          VxGePoint3d::kOrigin - normal * (VxGePoint3d::kOrigin - p1).dotProduct(normal);
      const VxGeMatrix3d system = coordinateSystem(origin, X, Y, X.crossProduct(Y));
      if (system.isSingular()) return Vexo::eSheetNotOpened;
      C = system.inverse();
    }
    VxGeMatrix3d T;
    TVQCore::TVQString units;
    if (m_toolkit->sheetTransform(T, units) < 0) return Vexo::eSheetNotOpened;
    // The toolkit's matrix is laid out the other way round from VxGeMatrix3d, hence the
    // transposition. It is inverted below, so a singular one is refused here.
    const VxGeMatrix3d toPaper = transposed(T);
    if (!finite(toPaper) || toPaper.isSingular()) return Vexo::eSheetNotOpened;
    // Read from right to left: the inverse brings the toolkit's units into the space of the paper
    // corners, then C brings them into the sheet's plane.
    VxGeMatrix3d sheet = C * toPaper.inverse();
    // z takes the factor of x. A z factor of its own would make the matrix scale non-uniformly
    // even where x and y agree, and entities may refuse such a transform in entityAtGsMarker.
    sheet.entry[2][2] = sheet.entry[0][0];
    const VxGePoint3d a = C * p1, b = C * p2;
    if (!finite(sheet) || !std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) ||
        !std::isfinite(b.y))
      return Vexo::eSheetNotOpened;
    m_sheetMatrix = sheet;
    m_extentsMin = VxGePoint2d(a.x, a.y);
    m_extentsMax = VxGePoint2d(b.x, b.y);
    m_extentsKnown = true;
  }
  minimum = m_extentsMin;
  maximum = m_extentsMax;
  return Vexo::eOk;
}

// The comparison is exact, case included: "Inches" matches no row and gives 0, as does an empty
// name.
unsigned VexoTvqSheet::unitsCode(const std::u16string& name) {
  // "millimters" is the spelling stored files carry; the correct spelling is read as well.
  static const struct {
    const char16_t* name;
    unsigned code;
  } kUnits[] = {
      {u"inches", 1}, {u"feet and inches", 1}, {u"millimters", 4}, {u"millimeters", 4}, {u"centimeters", 5},
      {u"meters", 6}, {u"kilometers", 7},      {u"feet", 2},       {u"yards", 10},      {u"miles", 3}};
  for (const auto& row : kUnits)
    if (name == row.name) return row.code;
  return 0;
}

unsigned VexoTvqSheet::sheetUnits() const {
  if (m_opened && m_openStatus < 0) return 0;
  if (m_unitsRead) return m_units;
  if (!m_toolkit) return 0;
  m_units = 0;
  // Set before the sheet is opened, so a failed read leaves 0 as the lasting answer. A missing
  // toolkit returns earlier and is not recorded.
  m_unitsRead = true;
  if (openSheet()) {
    VxGeMatrix3d T;
    TVQCore::TVQString units;
    if (m_toolkit->sheetTransform(T, units) >= 0) m_units = unitsCode(textOf(units));
  }
  return m_units;
}

Vexo::ErrorStatus VexoTvqSheet::countLayers(int& count) const {
  // Stays -1 on each failing path, so a caller can tell failure from a sheet with 0 layers. A
  // count of 0 is cached like any other.
  count = -1;
  if (m_opened && m_openStatus < 0) return Vexo::eSheetNotOpened;
  if (m_layerCount >= 0) return count = m_layerCount, Vexo::eOk;
  if (!m_toolkit) return Vexo::eNoToolkit;
  if (!openSheet()) return Vexo::eSheetNotOpened;
  std::unique_ptr<RNZ::KyLayerIterator> it(m_toolkit->newLayerIterator());
  if (!it) return Vexo::eSheetNotOpened;
  int n = 0;
  for (it->start(); it->valid(); it->next()) ++n;
  m_layerCount = count = n;
  return Vexo::eOk;
}

int VexoTvqSheet::layerCount() const {
  int count = -1;
  return countLayers(count) == Vexo::eOk ? count : -1;
}

Vexo::ErrorStatus VexoTvqSheet::layerAt(int index, VxUnderlayLayer& layer) const {
  if (m_opened && m_openStatus < 0) return Vexo::eSheetNotOpened;
  if (!m_toolkit) return Vexo::eNoToolkit;
  if (!openSheet()) return Vexo::eSheetNotOpened;
  if (index < 0) return Vexo::eIndexOutOfRange;
  std::unique_ptr<RNZ::KyLayerIterator> it(m_toolkit->newLayerIterator());
  if (!it) return Vexo::eSheetNotOpened;
  it->start();
  // The iterator only steps forward, so the index is reached by walking. With two layers, index 2
  // steps past the last one, leaves the iterator invalid and gives eIndexOutOfRange.
  for (int i = 0; i < index && it->valid(); ++i) it->next();
  if (!it->valid()) return Vexo::eIndexOutOfRange;
  layer.setName(VxString(textOf(it->name())));
  return Vexo::eOk;
}

// Fetches the primitive behind a marker and moves it by A * B, trying gentler means first: in
// place, then as a transformed copy, then exploded into parts. The result is empty for a bad
// marker, a matrix that is not finite or an entity that cannot be moved; callers get no status,
// only the missing pieces.
std::vector<std::unique_ptr<VxDbEntity>> VexoTvqSheet::entityAtGsMarker(
    SubentityCollector& collector, RNZ::CKyPrinterToolkit* toolkit, const VxGeMatrix3d& A,
    const VxGeMatrix3d& B, std::intptr_t marker, bool wholePolyline) {
  std::vector<std::unique_ptr<VxDbEntity>> pieces;
  // Markers count up from kTvqFirstMarker, so the difference is the primitive's number; the upper
  // bound keeps the cast to int in range.
  if (!toolkit || marker < kTvqFirstMarker || marker - kTvqFirstMarker > INT_MAX) return pieces;
  collector.setWholePolyline(wholePolyline);
  if (toolkit->providePrimitive(static_cast<int>(marker - kTvqFirstMarker), collector) < 0) return pieces;
  std::unique_ptr<VxDbEntity> entity = collector.take();
  if (!entity) return pieces;
  // B applies first, then A: the caller passes the sheet matrix as B and the reference's transform
  // as A.
  const VxGeMatrix3d M = A * B;
  if (!finite(M)) return pieces;
  Vexo::ErrorStatus es = entity->transformBy(M);
  if (es == Vexo::eOk) {
    pieces.push_back(std::move(entity));
    return pieces;
  }
  // Only the refusal to scale non-uniformly is worth a transformed copy; any other error ends with
  // no pieces.
  if (es != Vexo::eCannotScaleNonUniformly) return pieces;
  std::unique_ptr<VxDbEntity> copy;
  es = entity->getTransformedCopy(M, copy);
  if (es == Vexo::eOk && copy) {
    pieces.push_back(std::move(copy));
    return pieces;
  }
  if (es != Vexo::eExplodeBeforeTransform) return pieces;
  std::vector<std::unique_ptr<VxDbEntity>> parts;
  // Reached when the copy asks for an explode first. Each part then goes through the same two
  // steps, in place or as a copy.
  if (entity->explode(parts) != Vexo::eOk) return pieces;
  for (auto& part : parts) {
    std::unique_ptr<VxDbEntity> moved;
    if (part->transformBy(M) == Vexo::eOk)
      moved = std::move(part);
    else if (part->getTransformedCopy(M, moved) != Vexo::eOk || !moved)
      return {};  // one piece that cannot move spoils the whole
    pieces.push_back(std::move(moved));
  }
  return pieces;
}

std::vector<std::unique_ptr<VxDbEntity>> VexoTvqSheet::subentityAtGsMarker(const VxGeMatrix3d& transform,
                                                                           std::intptr_t marker,
                                                                           bool wholePolyline) const {
  VxGePoint2d lo, hi;
  // sheetExtents is called for m_sheetMatrix, not for the corners. openSheet still has to follow,
  // because cached extents return without touching the toolkit, where another sheet may be open.
  if (sheetExtents(lo, hi) != Vexo::eOk || !openSheet()) return {};
  SubentityCollector collector(wholePolyline);
  return entityAtGsMarker(collector, m_toolkit.get(), transform, m_sheetMatrix, marker, wholePolyline);
}

VxDbEntity* VexoTvqSheet::getSubentity(const VxGeMatrix3d& transform, std::intptr_t gsMarker) const {
  // Exactly one piece is released to the caller, who then owns it; with none or several the result
  // is null and the vector frees what it holds.
  auto pieces = subentityAtGsMarker(transform, gsMarker, false);
  // A primitive that came apart under the transform has no one entity to stand for it.
  return pieces.size() == 1 ? pieces.front().release() : nullptr;
}

Vexo::ErrorStatus VexoTvqSheet::snapPoints(const VxGeMatrix3d& transform, int snapMode,
                                           std::intptr_t gsMarker, const VxGePoint3d& pickPoint,
                                           const VxGePoint3d& /*lastPoint*/,
                                           const VxGeMatrix3d& /*viewTransform*/,
                                           std::vector<VxGePoint3d>& points,
                                           std::vector<int>& geomIds) const {
  Vexo::ErrorStatus status = Vexo::eOk;
  // A marker without pieces adds no points and gives eOk. The first failing piece ends the loop,
  // and points found before it stay in the list.
  for (const auto& piece : subentityAtGsMarker(transform, gsMarker, false)) {
    status = vxEntityOsnapPoints(piece.get(), snapMode, pickPoint, points, geomIds);
    if (status != Vexo::eOk) break;
  }
  return status;
}

Vexo::ErrorStatus VexoTvqSheet::intersections(const VxGeMatrix3d& transform, const VxDbEntity* other,
                                              int intersectKind, const void* /*projectionPlane*/,
                                              std::vector<VxGePoint3d>& points, std::intptr_t thisMarker,
                                              std::intptr_t otherMarker) const {
  if (!other) return Vexo::eInvalidInput;
  // otherPieces owns the entities that others only points to, so it is declared out here to
  // outlive the block that fills it.
  std::vector<std::unique_ptr<VxDbEntity>> otherPieces;
  std::vector<const VxDbEntity*> others = {other};
  // The other entity may be a TVQ or a PDF underlay reference: both sheets are TVQ sheets.
  if (auto ref = dynamic_cast<const VxDbUnderlayReference*>(other)) {
    VxDbObjectPointer<VxDbUnderlayDefinition> def(ref->definitionId(), VxDb::kForRead);
    if (!def) return def.openStatus();
    VxDbUnderlayItem* item = nullptr;
    // An underlay without an item, or with an item that is not a TVQ sheet, counts as having no
    // intersections rather than as an error.
    if (vxdbUnderlayItemOf(def.get(), item) != Vexo::eOk || !item) return Vexo::eOk;
    auto sheet = dynamic_cast<const VexoTvqSheet*>(item);
    if (!sheet) return Vexo::eOk;
    // The other sheet's pieces are placed by its own reference's transform. They are separate
    // entities, so they stay usable after the definition pointer closes at the end of this block.
    otherPieces = sheet->subentityAtGsMarker(ref->transform(), otherMarker, true);
    others.clear();
    for (const auto& piece : otherPieces) others.push_back(piece.get());
  }
  Vexo::ErrorStatus status = Vexo::eOk;
  // Every piece of this sheet meets every piece of the other, with polylines taken whole on both
  // sides. Points add up over the pairs until one of them fails.
  for (const auto& mine : subentityAtGsMarker(transform, thisMarker, true))
    for (const VxDbEntity* o : others) {
      status = mine->intersectWith(o, static_cast<VxDb::Intersect>(std::clamp(intersectKind, 0, 3)), points);
      if (status != Vexo::eOk) return status;
    }
  return status;
}

Vexo::ErrorStatus VexoTvqSheet::drawFrameText(const VxString& text, VxGiViewportDraw* viewportDraw,
                                              const VxGePoint2d& minimum, const VxGePoint2d& maximum,
                                              bool fitWidth) {
  VxGiViewportGeometry* geometry = viewportDraw ? viewportDraw->geometry() : nullptr;
  if (!geometry) return Vexo::eInvalidInput;
  const std::vector<VxGePoint3d> corners = {{minimum.x, minimum.y, 0},
                                            {maximum.x, minimum.y, 0},
                                            {maximum.x, maximum.y, 0},
                                            {minimum.x, maximum.y, 0}};
  // The face list gives the number of corners and then their indices, so the frame is one
  // four-sided face.
  geometry->shell(corners, {4, 0, 1, 2, 3}, {0, 0, 0, 0});
  if (text.isEmpty()) return Vexo::eOk;
  // The text's box at height 1: about 0.6 of the height a character.
  const double textWidth = 0.6 * static_cast<double>(text.length()), textHeight = 1.0;
  const double boxWidth = maximum.x - minimum.x, boxHeight = maximum.y - minimum.y;
  // When the width decides, a box 11 wide and 10 characters of text give 11 / (0.6 * 10), about
  // 1.83. The empty text has returned above, so textWidth is not 0.
  const double size = fitWidth || boxWidth > boxHeight ? boxWidth / textWidth : boxHeight / textHeight;
  // A box without size still gets its frame; only the text is left out.
  if (!(size > 0) || !std::isfinite(size)) return Vexo::eOk;
  geometry->text(VxGePoint3d(minimum.x, (minimum.y + maximum.y) / 2, 0), VxGeVector3d::kZAxis,
                 VxGeVector3d::kXAxis, size, text);
  return Vexo::eOk;
}

// Finds the sheet's rectangle on the screen, gathers the clip boundary and passes an owner draw to
// the viewport's geometry. Cases with nothing to show, such as an aborted regeneration or a corner
// that cannot be projected, return eOk; only unusable input or a sheet that cannot answer is an
// error.
Vexo::ErrorStatus VexoTvqSheet::draw(const void*, VxGiViewportDraw* viewportDraw,
                                     const VxDbUnderlayDrawContext& context) {
  if (!viewportDraw) return Vexo::eInvalidInput;
  if (viewportDraw->regenAbort()) return Vexo::eOk;
  VxGePoint2d lo, hi;
  // Comes before the suppression test, so a sheet that cannot be opened reports its error even
  // while underlays are suppressed. It also fills m_sheetMatrix for newOwnerDraw.
  Vexo::ErrorStatus es = sheetExtents(lo, hi);
  if (es != Vexo::eOk) return es;
  if (vxdbDocumentGlobals()->suppressUnderlays != 0) return Vexo::eOk;
  if (hi.x < lo.x || hi.y < lo.y) return Vexo::eNegativeExtents;
  VxGiContext* giContext = viewportDraw->context();
  VxGiViewport* viewport = viewportDraw->viewport();
  VxGiViewportGeometry* geometry = viewportDraw->geometry();
  // Without a display object there is nothing to make an owner draw for, so only the empty frame
  // is drawn.
  if (!giContext || !giContext->displayObject() || !viewport || !geometry)
    return drawFrameText(VxString(), viewportDraw, lo, hi, false);
  const unsigned viewportNumber = static_cast<unsigned>(viewport->viewportId());
  const VxGeMatrix3d M = geometry->getModelToWorldTransform();

  std::vector<VxGePoint3d> outline;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // The corners run around the rectangle, not across it, because the same list serves as the
  // outline for the clip boundary. All four are projected, since a turned view can put any of them
  // at an extreme.
  for (const VxGePoint2d& c : {lo, VxGePoint2d(hi.x, lo.y), hi, VxGePoint2d(lo.x, hi.y)}) {
    const VxGePoint3d world = M * VxGePoint3d(c.x, c.y, 0);
    outline.push_back(world);
    double screen[2];
    if (!vxedTransWorldToScreen(world, screen) || !std::isfinite(screen[0]) || !std::isfinite(screen[1]))
      return Vexo::eOk;
    // The first corner seeds the bounds; starting from 0 would stretch the rectangle to the
    // screen's origin.
    if (outline.size() == 1) x1 = x2 = screen[0], y1 = y2 = screen[1];
    x1 = std::min(x1, screen[0]), x2 = std::max(x2, screen[0]);
    y1 = std::min(y1, screen[1]), y2 = std::max(y2, screen[1]);
  }
  VxGePoint3d o, x, y, z;
  // The images of the origin and of the three unit points give the matrix, taking the mapping as
  // linear. An origin at (100, 200, 0) and a unit x at (102, 200, 0) give the x column (2, 0, 0)
  // and the last column (100, 200, 0).
  if (!vxedTranformWorldToLogical({0, 0, 0}, o) || !vxedTranformWorldToLogical({1, 0, 0}, x) ||
      !vxedTranformWorldToLogical({0, 1, 0}, y) || !vxedTranformWorldToLogical({0, 0, 1}, z))
    return Vexo::eOk;
  const VxGeMatrix3d L = coordinateSystem(o, x - o, y - o, z - o);
  // Rounds outwards so that partly covered pixels are included: 10.2 to 20.7 becomes 10 to 21.
  int rect[4] = {toInt(std::floor(x1)), toInt(std::floor(y1)), toInt(std::ceil(x2)), toInt(std::ceil(y2))};
  if (rect[0] == rect[2] || rect[1] == rect[3]) return Vexo::eOk;
  // On screen, a rectangle wholly on the negative side is skipped and a partly negative one is cut
  // at 0. A plot keeps its negative coordinates.
  if (!giContext->isPlotGeneration()) {
    if (rect[2] < 0 || rect[3] < 0) return Vexo::eOk;
    rect[0] = std::max(rect[0], 0), rect[1] = std::max(rect[1], 0);
  }
  std::vector<int> counts;
  std::vector<VxGePoint3d> boundary;
  if (vxgiGetClipBoundary(viewportDraw, outline, counts, boundary) != 0) return Vexo::eInvalidInput;
  // A virtual call, so a PDF sheet supplies its own owner draw here. counts is moved from and must
  // not be read afterwards.
  DrawableOwnerDraw* ownerDraw = newOwnerDraw(rect, M, L, viewportNumber, context, counts, boundary);
  if (!ownerDraw) return Vexo::eInvalidInput;
  geometry->ownerDraw(static_cast<int>(viewportNumber), rect[0], rect[1], rect[2], rect[3], ownerDraw);
  return Vexo::eOk;
}

DrawableOwnerDraw* VexoTvqSheet::newOwnerDraw(const int deviceRect[4], const VxGeMatrix3d& modelTransform,
                                              const VxGeMatrix3d& worldToDevice, unsigned viewportNumber,
                                              const VxDbUnderlayDrawContext& context,
                                              std::vector<int>& clipCounts,
                                              const std::vector<VxGePoint3d>& clipPoints) {
  // m_sheetMatrix is passed as it stands, so sheetExtents must have succeeded before; draw sees to
  // that. The owner draw also receives the toolkit and the sheet number.
  return new TvqSheetOwnerDraw(deviceRect, m_toolkit, m_sheetNumber, modelTransform, m_sheetMatrix,
                               worldToDevice, viewportNumber, context, std::move(clipCounts), clipPoints);
}
