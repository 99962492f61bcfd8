// The import pipeline: opens the document, builds the page and drawing transforms, runs the
// converter, the append and the clean-up passes in their fixed order, zooms to the result and
// sends the usage event of one import.
#include "pdf_import_pipeline.h"

#include <cmath>

#include "ed/vxcip_util.h"
#include "ed/vxed_output.h"
#include "ed/vxed_view.h"
#include "pdf_document_access.h"
#include "pdf_import_messages.h"
#include "pdf_page_scale.h"
#include "pdf_underlay_file.h"
#include "rx/vxrx_variables.h"

namespace {

// Mode bits of PDFIMPORTMODE and the filter bit of solid fills that decide the passes.
constexpr int32_t kModeBlock = PdfImportMode::kBlock;
constexpr int32_t kModeJoin = PdfImportMode::kJoin;
constexpr int32_t kModeMergeFills = PdfImportMode::kFillsToHatches;  // edge-sharing 2D solids become hatches
constexpr int32_t kFilterSolidFills = PdfImportFilter::kSolidFills;

// Releases the module's current PDF file however the import ends.
struct CurrentPdfFileScope {
  explicit CurrentPdfFileScope(const VxString& path) { createCurrentPdfFile(path); }
  ~CurrentPdfFileScope() { deleteCurrentPdfFile(); }
  CurrentPdfFileScope(const CurrentPdfFileScope&) = delete;
  CurrentPdfFileScope& operator=(const CurrentPdfFileScope&) = delete;
};

// The page transform: page matrix times the scaling, with the translation scaled as well.
VxPdf::PDFMatrix scaledPageTransform(const VxPdf::PDFPage& page, double scaleX, double scaleY) {
  VxPdf::PDFMatrix pageMatrix;
  page.getPageMatrix(pageMatrix, false);
  VxPdf::PDFMatrix transform = pageMatrix * VxPdf::PDFMatrix::scale(scaleX, scaleY);
  transform.e *= scaleX;
  transform.f *= scaleY;
  return transform;
}

// The page is rotated about the origin, then moved to the insertion point; in block mode the
// block reference makes that move, so the block's content stays about the origin.
VxGeMatrix3d drawingTransformOf(const PdfImportPlacement& placement, bool blockMode) {
  VxGeMatrix3d m = VxGeMatrix3d::rotation(placement.rotation, placement.normal, VxGePoint3d(0, 0, 0));
  if (!blockMode) {
    m.entry[0][3] = placement.insertionPoint.x;
    m.entry[1][3] = placement.insertionPoint.y;
    m.entry[2][3] = placement.insertionPoint.z;
  }
  return m;
}

// The sub-area pass over a sub-area in several parts: only what crosses one of them stays.
void clipToImportParts(KyPdfToKrt& k, const std::vector<std::vector<VxGePoint3d>>& parts) {
  std::vector<VxDbObjectId> ids;
  k.collectResultIds(ids, false);
  if (ids.empty()) return;
  vxedSetStatusBarProgressMeter(k.loadText(kMsgProgressSubArea).c_str(), 0, 1000);
  const std::vector<VxGePoint3d> boundary = k.subAreaBoundary();
  std::vector<VxDbObjectId> selection;
  for (const std::vector<VxGePoint3d>& part : parts) {
    k.setSubAreaBoundary(part);
    std::vector<VxDbObjectId> found;
    static_cast<void>(k.selectImportArea(found));  // a part that holds nothing adds nothing
    if (k.cancelled()) break;
    selection.insert(selection.end(), found.begin(), found.end());
  }
  k.setSubAreaBoundary(boundary);
  if (!k.cancelled()) k.eraseOutsideSelection(selection, ids);
}

// The clean-up passes in their fixed order, each skipped once the converter is cancelled.
void runPasses(KyPdfToKrt& k, const std::vector<std::vector<VxGePoint3d>>& subAreaParts) {
  const int32_t mode = k.options().mode;
  const int32_t filter = k.options().filter;
  if (!k.cancelled() && !k.subAreaBoundary().empty() && !k.cropIsMediaBox()) {
    if (subAreaParts.empty())
      static_cast<void>(k.clipToImportArea());  // its outcome shows in the entities kept
    else
      clipToImportParts(k, subAreaParts);
  }
  if (!k.cancelled()) k.applyLayerColors();
  if (!k.cancelled() && (mode & kModeJoin)) k.joinPass();
  if (!k.cancelled()) {
    // Erasing and merging fills exclude each other and run without a test between them.
    if (filter & kFilterSolidFills) k.eraseSolidFills();
    // Fills that cannot be merged stay as they are.
    if ((mode & kModeMergeFills) && !(filter & kFilterSolidFills))
      static_cast<void>(k.mergeSolidFills(importWorkingDatabase()));
  }
  if (!k.cancelled() && (mode & kModeJoin)) k.joinPassTwoLists();
  if (!k.cancelled() && (mode & kModeBlock)) k.createBlockFromImport(importWorkingDatabase());
  // The drawing is painted in the page's order (the block pass has put its content so).
  if (!k.cancelled() && !(mode & kModeBlock)) {
    std::vector<VxDbObjectId> ordered;
    k.applyPaintOrder(ordered);
  }
}

// A page placed in a plane other than the world's xy (another normal, or another height) is
// converted in that plane's own coordinates (the object coordinates of its normal, which the
// drawing format keeps for planar entities) and carried into the world at the end, so the
// converter and its passes work in the xy plane throughout. The sub-area is given to the
// converter where it builds: in the plane, and about the insertion point in block mode (where
// the block reference makes that move).
struct PlanarImport {
  bool inOwnPlane = false;  // not the world's xy plane
  bool turned = false;      // the plane's normal is not the world's z axis
  VxGeMatrix3d toWorld;
  PdfImportPlacement placement;  // in the plane's coordinates, normal z
  bool scopeMoved = false;
  PdfImportScope scope;  // the sub-area where the converter builds
};

std::vector<VxGePoint3d> pointsInPlane(const std::vector<VxGePoint3d>& points, const VxGeMatrix3d& toPlane,
                                       bool turned) {
  std::vector<VxGePoint3d> mapped;
  mapped.reserve(points.size() == 2 ? 4 : points.size());
  for (const VxGePoint3d& p : points) mapped.push_back(toPlane * p);
  if (mapped.size() == 2 && turned) {
    // A window runs along the turned plane's own axes; as four corners it is selected as a
    // polygon, which is carried through the current UCS (two corners would be read as UCS
    // points).
    const VxGePoint3d a = mapped[0], b = mapped[1];
    mapped = {a, VxGePoint3d(b.x, a.y, a.z), VxGePoint3d(b.x, b.y, a.z), VxGePoint3d(a.x, b.y, a.z)};
  }
  return mapped;
}

PlanarImport planarImportOf(const PdfImportPlacement& placement, const PdfImportScope& scope,
                            bool blockMode) {
  PlanarImport planar;
  planar.placement = placement;
  // The plane's height above its origin goes into the final carry as well: what the converter
  // builds at z 0 (the 2D solids of fills) then lies in the plane too.
  const VxGePoint3d inPlane = VxGeMatrix3d::worldToPlane(placement.normal) * placement.insertionPoint;
  planar.toWorld =
      VxGeMatrix3d::planeToWorld(placement.normal) * VxGeMatrix3d::translation(VxGeVector3d(0, 0, inPlane.z));
  planar.inOwnPlane = !planar.toWorld.isIdentity();
  planar.turned = !VxGeMatrix3d::planeToWorld(placement.normal).isIdentity();
  if (planar.inOwnPlane) {
    planar.placement.insertionPoint = VxGePoint3d(inPlane.x, inPlane.y, 0);
    planar.placement.normal = VxGeVector3d::kZAxis;
  }
  VxGeMatrix3d toContent = planar.inOwnPlane ? planar.toWorld.inverse() : VxGeMatrix3d();
  if (blockMode)
    toContent = VxGeMatrix3d::translation(-planar.placement.insertionPoint.asVector()) * toContent;
  planar.scopeMoved = !toContent.isIdentity();
  if (!planar.scopeMoved) return planar;
  planar.scope.hiddenLayerNames = scope.hiddenLayerNames;
  planar.scope.subAreaBoundary = pointsInPlane(scope.subAreaBoundary, toContent, planar.turned);
  for (const std::vector<VxGePoint3d>& part : scope.subAreaParts)
    planar.scope.subAreaParts.push_back(pointsInPlane(part, toContent, planar.turned));
  return planar;
}

// Carries what the import made from the plane's coordinates into the world.
void carryIntoWorld(KyPdfToKrt& k, const VxGeMatrix3d& toWorld) {
  std::vector<VxDbObjectId> ids;
  k.collectResultIds(ids, false);
  for (const VxDbObjectId& id : ids) {
    VxDbEntity* entity = nullptr;
    if (vxdbOpenObjectOnLockedLayerForWrite(entity, id) != Vexo::eOk) continue;
    static_cast<void>(entity->transformBy(toWorld));  // a rotation, which every entity takes
    static_cast<void>(entity->close());               // close() cannot fail
  }
}

// While the passes select in the plane's coordinates, the view looks down on their xy plane
// (a view along the plane would show it edge-on); the view is given back afterwards.
class PlanView {
public:
  explicit PlanView(bool wanted) {
    if (!wanted || vxedGetCurrentView(m_saved) != Vexo::eOk) return;
    VxEdView plan = m_saved;
    plan.viewDirection = VxGeVector3d::kZAxis;
    plan.viewTwist = 0;
    m_changed = vxedSetCurrentView(plan) == Vexo::eOk;
  }
  ~PlanView() {
    if (m_changed) static_cast<void>(vxedSetCurrentView(m_saved));  // the view was current: cannot fail
  }
  PlanView(const PlanView&) = delete;
  PlanView& operator=(const PlanView&) = delete;

private:
  VxEdView m_saved;
  bool m_changed = false;
};

void sendUsageEvent(VxCipUtil* recorder, const ImportUsageRecord& u) {
  if (!recorder || !recorder->isEnabled()) return;
  recorder->openWayPoint(u"WayPoint.PdfImport");
  recorder->openState(u"State.PdfImport");
  recorder->addIntAttribute(u"Attribute.PdfImportMode", u.mode);
  recorder->addIntAttribute(u"Attribute.PdfImportFilter", u.filter);
  recorder->addIntAttribute(u"Attribute.PdfImportLayers", u.layers);
  recorder->addBoolAttribute(u"Attribute.IsBinding", u.isBinding);
  recorder->addBoolAttribute(u"Attribute.IsCropped", u.isCropped);
  recorder->addBoolAttribute(u"Attribute.HasClipping", u.hasClipping);
  recorder->addBoolAttribute(u"Attribute.HasNonrectClipping", u.hasNonrectClipping);
  recorder->addIntAttribute(u"Attribute.PageCount", static_cast<int>(u.pageCount));
  recorder->addStringAttribute(u"Attribute.SourceApplication", u.sourceApplication.c_str());
  recorder->addStringAttribute(u"Attribute.PdfProducer", u.pdfProducer.c_str());
  recorder->closeState(0);
  recorder->closeWayPoint(0);
}

bool translatePoint(VxGePoint3d& point, short from, short to) {
  const resbuf fromCode = vxrbShort(from);
  const resbuf toCode = vxrbShort(to);
  const double in[3] = {point.x, point.y, point.z};
  double out[3] = {point.x, point.y, point.z};
  if (vxedTrans(in, &fromCode, &toCode, 0, out) != VXED_NORMAL) return false;
  point = VxGePoint3d(out[0], out[1], out[2]);
  return true;
}

// Switches a navigation variable off and on again when it reads non-zero, so it redraws.
void toggleNavigationVariable(const char16_t* name) {
  resbuf value;
  if (vxedGetVar(name, &value) != VXED_NORMAL || value.resval.rint == 0) return;
  const resbuf off = vxrbShort(0);
  const resbuf on = vxrbShort(1);
  vxedSetVar(name, &off);
  vxedSetVar(name, &on);
}

}  // namespace

bool canPrintMessages() {
  return vxrxMayMutter();
}

bool wcsToDcs(VxGePoint3d& point) {
  return translatePoint(point, 0, 2);
}

bool dcsToWcs(VxGePoint3d& point) {
  return translatePoint(point, 2, 0);
}

bool zoomToImportedExtents(const VxDbExtents& extents) {
  const VxGePoint3d& lo = extents.minPoint();
  const VxGePoint3d& hi = extents.maxPoint();
  if (lo.x > hi.x && lo.y > hi.y && lo.z > hi.z) return false;
  VxGePoint3d a = lo, b = hi;
  wcsToDcs(a);
  wcsToDcs(b);
  VxEdView view;
  static_cast<void>(vxedGetCurrentView(view));  // cannot fail
  view.centerPoint = VxGePoint2d((a.x + b.x) / 2, (a.y + b.y) / 2);
  view.width = std::fabs(b.x - a.x) * 1.15;
  view.height = std::fabs(b.y - a.y) * 1.15;
  // A degenerate result (a single point, a line) keeps the view as it was.
  static_cast<void>(vxedSetCurrentView(view));  // a degenerate view keeps the view as it was
  toggleNavigationVariable(u"DISPLAYVIEWCUBEIN2D");
  toggleNavigationVariable(u"NAVBARDISPLAY");
  return true;
}

void importPdfPage(PdfImportResult& result, bool fromUnderlay, const VxString& path, uint32_t page,
                   const PdfImportPlacement& placement, const PdfImportScope& scope,
                   const VxRxResourceInstance& resources, VxCipUtil* usage,
                   KyPdfToKrt::ImportOptions options) {
  result = PdfImportResult();
  CurrentPdfFileScope current(path);
  if (VexoPdfFile::verifyPdfFile(path.c_str(), nullptr) != Vexo::eOk) return;
  std::unique_ptr<VxPdf::PDFDoc> document = vxdbOpenVerifiedPdfFile(path);
  if (!document) return;
  if (page == 0 || page > document->pageCount()) {
    result.invalidPage = true;
    return;
  }
  importPdfPageCore(result, fromUnderlay, document.get(), page, placement, scope, usage, options, resources);
}

void importPdfPageCore(PdfImportResult& result, bool fromUnderlay, VxPdf::PDFDoc* document, uint32_t page,
                       const PdfImportPlacement& worldPlacement, const PdfImportScope& worldScope,
                       VxCipUtil* usage, KyPdfToKrt::ImportOptions options,
                       const VxRxResourceInstance& resources) {
  if (!document || worldPlacement.scaleX == 0.0 || worldPlacement.scaleY == 0.0) return;
  const PlanarImport planar = planarImportOf(worldPlacement, worldScope, (options.mode & kModeBlock) != 0);
  const PdfImportPlacement& placement = planar.placement;
  const PdfImportScope& scope = planar.scopeMoved ? planar.scope : worldScope;
  std::unique_ptr<VxPdf::PDFPage> pdfPage;
  document->getPage(pdfPage, static_cast<int>(page));
  if (!pdfPage) return;

  double unitScale = 1.0;
  if (!fromUnderlay) unitScale = getPdfPageUnitScale(pdfPage.get()).value_or(1.0);
  const double scaleX = placement.scaleX * unitScale;
  const double scaleY = placement.scaleY * unitScale;

  auto k = std::make_unique<KyPdfToKrt>(document, options, resources);
  // A mirrored underlay has a negative scale; tolerances are lengths.
  k->setTolerances(std::fabs(scaleX) * 1e-6, std::fabs(scaleX) * 0.04);
  k->setFromUnderlay(fromUnderlay);
  k->setSubAreaBoundary(scope.subAreaBoundary);
  k->setExcludedLayers(scope.hiddenLayerNames);
  k->setPageTransform(scaledPageTransform(*pdfPage, scaleX, scaleY));
  const bool blockMode = (options.mode & kModeBlock) != 0;
  k->setDrawingTransform(drawingTransformOf(placement, blockMode));
  if (blockMode) k->setBlockInsertionPoint(placement.insertionPoint);
  k->setRotated(!(placement.rotation > -1e-6 && placement.rotation < 1e-6));

  // The whole import is one transaction: a break at any step (conversion, append, a pass)
  // undoes everything it did, so the drawing stays as it was.
  VxDbDatabase* db = importWorkingDatabase();
  if (db) db->startTransaction();
  const bool converted = k->translateToKrt(static_cast<int32_t>(page));
  result.cancelled = k->cancelled();
  if (converted) {
    // A target space that cannot be opened leaves nothing appended, so nothing to clean up.
    const bool appended = k->appendToTargetSpace();
    result.cancelled = k->cancelled();
    if (!k->cancelled()) {
      if (appended) {
        const PlanView plan(planar.turned);
        runPasses(*k, scope.subAreaParts);
      }
      if (planar.inOwnPlane && !k->cancelled()) carryIntoWorld(*k, planar.toWorld);
      result.cancelled = k->cancelled();
      std::vector<VxDbObjectId> ids;
      k->collectResultIds(ids, false);
      result.ids.insert(result.ids.end(), ids.begin(), ids.end());
      result.hadImages = k->hadImages();
      result.imagesNotFitted = k->imagesNotFitted();
      result.rasterOnly = k->rasterOnly();
      if (!fromUnderlay && !result.ids.empty()) {
        VxDbExtents extents;
        k->resultExtents(extents);
        if (!extents.isEmpty()) zoomToImportedExtents(extents);
      }
    }
  }
  if (db) {
    if (result.cancelled) {
      static_cast<void>(db->abortTransaction());  // a transaction is open: cannot fail
      result.ids.clear();
    } else {
      static_cast<void>(db->endTransaction());  // a transaction is open: cannot fail
    }
  }
  vxedRestoreStatusBar();
  sendUsageEvent(usage, k->usage());
  k.reset();
  pdfPage.reset();
}
