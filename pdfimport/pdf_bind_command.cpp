// The import from a PDF underlay: the sub-area jig, the underlay's action prompt, reading the
// reference and its definition (file, page, placement, clip, the layers it hides), the import
// through the pipeline, and unloading or detaching the underlay afterwards.
#include "pdf_bind_command.h"

#include <algorithm>
#include <cmath>

#include "db/vxdb_entities.h"
#include "db/vxdb_tables.h"
#include "db/vxdb_underlay.h"
#include "db/vxdb_underlay_layer.h"
#include "ed/vxcip_util.h"
#include "ed/vxed_output.h"
#include "ed/vxed_prompt.h"
#include "pal/pal_files.h"
#include "pal/pal_resource.h"
#include "pdf_bind_jig.h"
#include "pdf_bind_messages.h"
#include "pdf_import_command.h"
#include "pdf_import_settings.h"
#include "region/vxdb_region.h"
#include "vexo_pdf_sheet.h"

namespace {

VxString text(unsigned id) {
  VxString s;
  s.loadString(VxRxResourceInstance(), id);
  return s;
}

// The page number an item name gives: decimal digits only, else 0 (no page has it).
uint32_t pageOfItemName(const VxString& name) {
  if (name.isEmpty()) return 1;  // the file's first sheet, as the underlay opens it
  uint64_t value = 0;
  for (char16_t c : name.str()) {
    if (c < u'0' || c > u'9') return 0;
    value = value * 10 + static_cast<uint64_t>(c - u'0');
    if (value > 0xFFFFFFFFull) return 0;
  }
  return static_cast<uint32_t>(value);
}

// A transform that keeps the x and y axes where they are (scaled or mirrored only): a window of
// two corners stays a window through it.
bool keepsAxes(const VxGeMatrix3d& m) {
  const double scale = std::max({std::abs(m.entry[0][0]), std::abs(m.entry[1][1]), 1e-300});
  return std::abs(m.entry[0][1]) <= 1e-12 * scale && std::abs(m.entry[1][0]) <= 1e-12 * scale &&
         std::abs(m.entry[2][0]) <= 1e-12 * scale && std::abs(m.entry[2][1]) <= 1e-12 * scale;
}

// The rectangle of two corners in the plane of the normal, along that plane's own axes (as the
// import reads a window of two points): its four corners.
std::vector<VxGePoint3d> windowCorners(const VxGePoint3d& a, const VxGePoint3d& b,
                                       const VxGeVector3d& normal) {
  const VxGeMatrix3d toPlane = VxGeMatrix3d::worldToPlane(normal);
  const VxGeMatrix3d toWorld = VxGeMatrix3d::planeToWorld(normal);
  const VxGePoint3d p = toPlane * a, q = toPlane * b;
  return {toWorld * p, toWorld * VxGePoint3d(q.x, p.y, p.z), toWorld * VxGePoint3d(q.x, q.y, p.z),
          toWorld * VxGePoint3d(p.x, q.y, p.z)};
}

// A clip boundary as an outline: two points are the corners of a rectangle.
std::vector<VxGePoint2d> clipOutline(const std::vector<VxGePoint2d>& clip) {
  if (clip.size() != 2) return clip;
  const VxGePoint2d a = clip[0], b = clip[1];
  return {a, VxGePoint2d(b.x, a.y), b, VxGePoint2d(a.x, b.y)};
}

}  // namespace

bool CPdfBindCommand::execute() {
  PdfBindSubAreaJig jig;
  const VxEdJig::DragStatus status = runSubAreaJig(jig);
  if (status == VxEdJig::kCancel) {
    cancelled = true;
    return false;
  }
  if (status == VxEdJig::kNormal && !jig.done) subAreaBoundary = jig.points;
  if (promptUnderlayAction() != VXED_NORMAL) return false;
  const Vexo::ErrorStatus es = importFromUnderlay();
  return es == Vexo::eOk && !result.cancelled && !result.ids.empty();
}

int CPdfBindCommand::promptUnderlayAction() {
  vxedInitGet(0, text(kMsgBindActionKeywords).c_str());
  VxString keyword;
  const int status = vxedGetKword(text(kMsgBindActionPrompt).c_str(), keyword);
  if (status == VXED_CANCEL) {
    cancelled = true;
    return status;
  }
  if (status == VXED_NONE) {
    unload = true;
    return VXED_NORMAL;
  }
  if (status != VXED_NORMAL) return status;
  const VxString k = keyword.lower();
  if (k == VxString(u"unload"))
    unload = true;
  else if (k == VxString(u"keep"))
    keep = true;
  else if (k == VxString(u"detach"))
    detach = true;
  else
    return VXED_ERROR;
  return VXED_NORMAL;
}

Vexo::ErrorStatus CPdfBindCommand::readUnderlayDefinition(VxDbObjectId definition) {
  VxDbObjectPointer<VxDbPdfDefinition> def(definition, VxDb::kForRead);
  if (!def) return def.openStatus();
  path = def->getSourceFileName();
  page = pageOfItemName(def->getItemName());
  VxDbUnderlayItem* item = nullptr;
  m_itemStatus = vxdbUnderlayItemOf(def.get(), item);
  loaded = m_itemStatus == Vexo::eOk && item;
  if (loaded && !def->isLoaded() && def->upgradeOpen() == Vexo::eOk) def->setLoaded(true);
  m_item = loaded ? item : nullptr;
  // The unit scales and the origin as the sheet shows the page (fixed by its extents).
  if (auto* sheet = dynamic_cast<VexoPdfSheet*>(m_item)) {
    VxGePoint2d lo, hi;
    if (sheet->sheetExtents(lo, hi) == Vexo::eOk) {
      sheetUnitScaleX = sheet->unitScaleX;
      sheetUnitScaleY = sheet->unitScaleY;
      sheetOriginX = sheet->originX();
      sheetOriginY = sheet->originY();
    }
  }
  return Vexo::eOk;
}

void CPdfBindCommand::readHiddenLayers(const VxDbUnderlaySettings& settings) {
  hiddenLayers.clear();
  contentHidden = false;
  if (!m_item) return;
  auto* sheet = dynamic_cast<VexoPdfSheet*>(m_item);
  const size_t extras = sheet && sheet->hasPageExtras() ? 1 : 0;
  const size_t content = sheet && sheet->contentLayerOffered() ? extras : SIZE_MAX;
  // The states the reference keeps go by position in the sheet's list; a layer it keeps no
  // state for shows as the document says.
  std::vector<VxString> shown, off;
  for (int i = 0; i < m_item->layerCount(); ++i) {
    VxUnderlayLayer layer;
    if (m_item->layerAt(i, layer) != Vexo::eOk) continue;
    const size_t at = static_cast<size_t>(i);
    if (at < settings.layers.size()) layer.setState(settings.layers[at].state());
    const bool on = layer.state() != VxUnderlayLayer::kOff;
    if (at < extras) continue;  // annotations are not imported
    if (at == content) {
      contentHidden = !on;
      continue;
    }
    (on ? shown : off).push_back(layer.name());
  }
  // A name is hidden only when no shown layer has it.
  for (const VxString& name : off)
    if (std::find(shown.begin(), shown.end(), name) == shown.end() &&
        std::find(hiddenLayers.begin(), hiddenLayers.end(), name) == hiddenLayers.end())
      hiddenLayers.push_back(name);
}

Vexo::ErrorStatus CPdfBindCommand::readUnderlay() {
  VxDbObjectId definition;
  {
    VxDbObjectPointer<VxDbPdfReference> ref(underlay, VxDb::kForRead);
    if (!ref) return ref.openStatus();
    definition = ref->definitionId();
  }
  const Vexo::ErrorStatus es = readUnderlayDefinition(definition);
  if (es != Vexo::eOk || !loaded) return es;
  VxDbObjectPointer<VxDbPdfReference> ref(underlay, VxDb::kForRead);
  if (!ref) return ref.openStatus();
  position = ref->position();
  scaleFactors = ref->scaleFactors();
  rotation = ref->rotation();
  normal = ref->normal();
  clipBoundary = ref->clipBoundary();
  clipped = clipBoundary.size() >= 2;
  transform = ref->transform();
  readHiddenLayers(ref->settings());
  return Vexo::eOk;
}

void CPdfBindCommand::clipBoundaryFromUnderlay() {
  if (!clipped) return;
  subAreaBoundary.clear();
  // Two points are the corners of a rectangle in the underlay's plane; through a rotation they
  // are four.
  const std::vector<VxGePoint2d> outline = keepsAxes(transform) ? clipBoundary : clipOutline(clipBoundary);
  for (const VxGePoint2d& p : outline) subAreaBoundary.push_back(transform * VxGePoint3d(p.x, p.y, 0));
}

bool CPdfBindCommand::limitSubAreaToClip() {
  subAreaParts.clear();
  if (!clipped || subAreaBoundary.empty() || transform.isSingular()) return true;
  // Both outlines in the underlay's own coordinates; the drawn one is carried onto its plane
  // along the normal.
  std::vector<VxGePoint3d> drawn = subAreaBoundary;
  if (drawn.size() == 2)
    drawn = windowCorners(drawn[0], drawn[1], normal);
  else if (drawn.size() > 3 && drawn.front().isEqualTo(drawn.back()))
    drawn.pop_back();
  const VxGeMatrix3d toUnderlay = transform.inverse();
  VxDbRegion::Area area, shownArea;
  for (const VxGePoint3d& p : drawn) area.outer.push_back((toUnderlay * p).convert2d());
  shownArea.outer = clipOutline(clipBoundary);
  VxDbRegion inside, shown;
  // An outline the geometry cannot take (one that crosses itself) leaves the sub-area as drawn.
  if (inside.setAreas({area}) != Vexo::eOk || shown.setAreas({shownArea}) != Vexo::eOk ||
      inside.booleanOper(VxDbRegion::kBoolIntersect, &shown) != Vexo::eOk)
    return true;
  std::vector<std::vector<VxGePoint3d>> parts;
  for (const VxDbRegion::Area& a : inside.areas()) {
    if (a.outer.size() < 3) continue;
    std::vector<VxGePoint3d> ring;
    for (const VxGePoint2d& p : a.outer) ring.push_back(transform * VxGePoint3d(p.x, p.y, 0));
    parts.push_back(std::move(ring));
  }
  if (parts.empty()) return false;
  if (parts.size() == 1)
    subAreaBoundary = std::move(parts.front());  // the drawn boundary keeps the walk to its area
  else
    subAreaParts = std::move(parts);
  return true;
}

PdfImportPlacement CPdfBindCommand::placement() const {
  PdfImportPlacement p;
  p.scaleX = scaleFactors.sx * sheetUnitScaleX;
  p.scaleY = scaleFactors.sy * sheetUnitScaleY;
  p.insertionPoint = transform * VxGePoint3d(sheetOriginX, sheetOriginY, 0);
  p.rotation = rotation;
  p.normal = normal;
  return p;
}

Vexo::ErrorStatus CPdfBindCommand::importFromUnderlay() {
  result = PdfImportResult();
  if (underlay.isNull()) return Vexo::eNoUnderlay;
  Vexo::ErrorStatus es = readUnderlay();
  if (es == Vexo::eOk && !loaded) {
    if (canPrintMessages()) {
      const VxString format = text(kMsgBindNotLoaded);
      if (!format.isEmpty()) vxutPuts(VxString::format(format.c_str(), path.c_str()) + u"\n");
    }
    return m_itemStatus != Vexo::eOk ? m_itemStatus : Vexo::eCannotOpenFile;
  }
  if (es != Vexo::eOk) return es;
  bool anythingShown = true;
  if (subAreaBoundary.empty())
    clipBoundaryFromUnderlay();
  else
    anythingShown = limitSubAreaToClip();
  if (canPrintMessages()) {
    const VxString format = text(kMsgBindImporting);
    if (!format.isEmpty()) vxutPuts(VxString::format(format.c_str(), path.c_str(), page) + u"\n");
  }
  const KyPdfToKrt::ImportOptions options{getPdfImportMode(), getPdfImportFilter()};
  PdfImportScope scope;
  scope.subAreaBoundary = subAreaBoundary;
  scope.subAreaParts = subAreaParts;
  scope.hiddenLayerNames = hiddenLayers;
  // The underlay shows none of the page's own content: nothing outside a layer (texts included).
  if (contentHidden) scope.hiddenLayerNames.emplace_back();
  // A sub-area outside the underlay's clip holds nothing the underlay shows.
  if (anythingShown)
    importPdfPage(result, true, path, page, placement(), scope,
                  VxRxResourceInstance(VxUtResource::currentHandle()), vxcipUtil(), options);
  if (unload || detach) {
    const Vexo::ErrorStatus released = unloadOrDetachUnderlay(underlay, unload, detach);
    if (es == Vexo::eOk) es = released;
  }
  if (result.ids.empty() && !result.cancelled && !isCoreConsole() &&
      !Brenmoor::Quarnix::PAL::Process::isTrevane())
    showNoDataImportedDialog(result.rasterOnly);
  return es;
}

void collectDefinitionReferences(VxDbObjectId definition, std::vector<VxDbObjectId>& references) {
  references.clear();
  VxDbDatabase* db = definition.database();
  if (!db) return;
  VxDbObjectPointer<VxDbBlockTable> blocks(db->blockTableId(), VxDb::kForRead);
  if (!blocks) return;
  for (const VxDbObjectId& blockId : blocks->recordIds()) {
    VxDbObjectPointer<VxDbBlockTableRecord> block(blockId, VxDb::kForRead);
    if (!block) continue;
    for (const VxDbObjectId& id : block->entityIds()) {
      VxDbObjectPointer<VxDbPdfReference> ref(id, VxDb::kForRead);
      if (ref && !ref->isErased() && ref->definitionId() == definition) references.push_back(id);
    }
  }
}

void touchBlockReferences(VxDbObjectId block) {
  std::vector<VxDbObjectId> inserts;
  {
    VxDbObjectPointer<VxDbBlockTableRecord> record(block, VxDb::kForRead);
    if (!record || record->getBlockReferenceIds(inserts) != Vexo::eOk) return;
  }
  for (const VxDbObjectId& id : inserts) {
    VxDbObjectPointer<VxDbEntity> insert(id, VxDb::kForWrite, false, true);
    if (insert) insert->recordGraphicsModified();
  }
}

Vexo::ErrorStatus unloadOrDetachUnderlay(VxDbObjectId underlay, bool unload, bool detach) {
  if (!unload && !detach) return Vexo::eOk;
  VxDbObjectId definition;
  {
    VxDbObjectPointer<VxDbUnderlayReference> ref(underlay, VxDb::kForRead);
    if (!ref) return ref.openStatus();
    definition = ref->definitionId();
  }
  std::vector<VxDbObjectId> references;
  {
    VxDbObjectPointer<VxDbUnderlayDefinition> def(definition, VxDb::kForWrite);
    if (!def) return def.openStatus();
    collectDefinitionReferences(definition, references);
    vxdbUnloadUnderlay(definition);
    def->setLoaded(false);
  }
  Vexo::ErrorStatus status = Vexo::eOk;
  for (const VxDbObjectId& id : references) {
    VxDbObjectId owner;
    {
      VxDbObjectPointer<VxDbEntity> ref(id, VxDb::kForWrite, false, true);
      if (!ref) {
        if (status == Vexo::eOk) status = ref.openStatus();
        continue;
      }
      if (detach) {
        const Vexo::ErrorStatus erased = ref->erase();
        if (erased != Vexo::eOk && status == Vexo::eOk) status = erased;
      } else {
        ref->recordGraphicsModified();
      }
      owner = ref->ownerId();
    }
    VxDbObjectPointer<VxDbBlockTableRecord> block(owner, VxDb::kForRead);
    const bool inBlock = block && !block->isLayout();
    block.reset();
    if (inBlock) touchBlockReferences(owner);
  }
  if (detach) {
    VxDbObjectPointer<VxDbUnderlayDefinition> def(definition, VxDb::kForWrite);
    if (!def) return status == Vexo::eOk ? def.openStatus() : status;
    const Vexo::ErrorStatus erased = def->erase();
    if (erased != Vexo::eOk && status == Vexo::eOk) status = erased;
  }
  return status;
}
