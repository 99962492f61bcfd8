// The markup exports: making an overlay, hiding and showing the drawing's own layers with the
// sinks told, zooming to a markup rectangle, and the sink list.
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>

#include "db/vxdb_database.h"
#include "db/vxdb_tables.h"
#include "ed/vxed_selection.h"
#include "ed/vxed_view.h"
#include "gs/vxgs_display.h"
#include "markup_host_editor.h"
#include "printer/ky_printer_toolkit.h"
#include "rx/vxdb_host_services.h"
#include "rx/vxrx_variables.h"
#include "vxdb_tvq_overlay_imp.h"
#include "vxtvq/vxtvq_markup.h"
#include "vxtvq_markup_manager.h"

namespace {

// Runs an export's body; whatever it throws becomes a status.
template <class F>
Vexo::ErrorStatus guarded(const char* name, Vexo::ErrorStatus failure, F body) noexcept {
  try {
    return body();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "VxTvqMarkupCore: %s: %s\n", name, e.what());
  } catch (...) {
    std::fprintf(stderr, "VxTvqMarkupCore: %s: unexpected failure\n", name);
  }
  return failure;
}

// The sink list: made on first use, kept for as long as the module is mapped (the
// user-interface module, which links into it, goes before this module does).
VxTvqMarkupEventSource* sinkList() {
  static VxTvqMarkupEventSource source;
  return &source;
}

void notifyVisibilitySinks(VxTvqMarkupEventSource& list, bool visible, VxDbDatabase* db) {
  // The list says how many sinks it links; a broken link ends the walk.
  VxTvqMarkupEventSink* sink = list.first;
  for (std::int32_t i = 0; i < list.count && sink; ++i) {
    VxTvqMarkupEventSink* next = sink->next;
    sink->visibilityChanged(visible, db);
    sink = next;
  }
}

Vexo::ErrorStatus createMarkup(const VxTvqMarkupIdentifier& id, VxDbTvqOverlay*& out) {
  out = nullptr;
  if (id.s0.isEmpty() || id.s3.isEmpty() || id.s4.isEmpty() || id.s5.isEmpty()) return Vexo::eInvalidInput;
  VxDbDatabase* db = vxdbHostApplicationServices()->workingDatabase();
  if (!db) return Vexo::eMissingPrerequisite;
  auto overlay = std::make_unique<VxDbTvqOverlayImp>();
  VxEdView view;
  if (vxedGetCurrentView(view) == Vexo::eOk) (void)overlay->setView(view);
  if (id.s2.isEmpty()) return Vexo::eMarkupNotOpened;
  std::shared_ptr<RNZ::CKyPrinterToolkit> toolkit = RNZ::CKyPrinterToolkit::Create();
  if (!toolkit) return Vexo::eDriversUnavailable;
  overlay->setToolkit(toolkit);
  if (setUpOverlayGraphics(*overlay) != Vexo::eOk) return Vexo::eDriversUnavailable;
  toolkit->setDevice(overlay->device(), overlay->fontEngine());
  if (toolkit->openPackage(id.s0.c_str(), id.s1.isEmpty() ? nullptr : id.s1.c_str()) != 0)
    return Vexo::eMarkupNotOpened;
  if (toolkit->openSheet(id.sheetNumber, 0, 0) < 0) return Vexo::eMarkupNotOpened;
  overlay->setDatabase(db);
  overlay->setLayout(id.s4);
  overlay->setViewport(VxRxVariablesDictionary::get()->getInt16(u"CVPORT", 2));
  const Vexo::ErrorStatus es = overlay->showInViewport();
  out = overlay.release();
  return es;
}

// Set while the layers are being switched and the sinks told: a switch asked for meanwhile
// (by a reactor or a sink) is refused rather than started inside this one.
bool g_switching = false;

Vexo::ErrorStatus setVexoVisibility(bool visible, VxDbDatabase* db) {
  if (!db) return Vexo::eMissingPrerequisite;
  if (g_switching) return Vexo::eStateMismatch;
  struct Switching {
    Switching() { g_switching = true; }
    ~Switching() { g_switching = false; }
  } switching;
  VxDbLayerTable* table = nullptr;
  Vexo::ErrorStatus es = db->getLayerTable(table, VxDb::kForRead);
  if (es != Vexo::eOk) return es;
  std::unique_ptr<VxDbSymbolTableIterator> it;
  const Vexo::ErrorStatus created = table->newIterator(it, true, true);
  if (created != Vexo::eOk) {
    table->close();
    return created;
  }
  if (!visible) vxedClearPickFirst();
  for (; !it->done(); it->step()) {
    VxDbLayerTableRecord* layer = nullptr;
    if (it->getRecord(layer, VxDb::kForRead) != Vexo::eOk || !layer) continue;
    const bool untouched = layer->isOff() || layer->isFrozen();
    const VxDbObjectId layerId = layer->objectId();
    layer->close();
    if (untouched) continue;
    // The display's own layer visibility serves every viewport of every space, so neither
    // the working drawing nor the space has to change for it.
    vxedLayerDisplayVisibility(layerId, visible);
  }
  table->close();
  it.reset();

  VxTvqMarkupManager& manager = VxTvqMarkupManager::instance();
  if (!visible) {
    if (!manager.databaseReactor) manager.databaseReactor = std::make_unique<VxTvqDatabaseReactor>();
    manager.databaseReactor->addDatabase(db);
    attachDocumentReactor(manager);
    if (!manager.editorReactor) manager.editorReactor = std::make_unique<VxTvqEditorReactor>();
    if (!manager.editorReactorAdded)
      if (auto* editor = markupHostEditor()) editor->addReactor(manager.editorReactor.get());
    manager.editorReactorAdded = true;
    manager.cursor.reset();
    if (VxApDocument* document = vxDocManager()->curDocument())
      manager.cursor = std::make_unique<TvqCursor>(document);
  } else {
    if (manager.databaseReactor) manager.databaseReactor->removeDatabase(db);
    if (manager.documentReactorAdded) vxDocManager()->removeReactor(manager.documentReactor.get());
    manager.documentReactorAdded = false;
    if (manager.editorReactorAdded)
      if (auto* editor = markupHostEditor()) editor->removeReactor(manager.editorReactor.get());
    manager.editorReactorAdded = false;
    manager.cursor.reset();
  }
  VxTvqMarkupEventSource* list = sinkList();
  if (list->count >= 1) notifyVisibilitySinks(*list, visible, db);
  return created;
}

Vexo::ErrorStatus tvqMarkupZoom(const double p1[3], const double p2[3]) {
  if (!p1 || !p2) return Vexo::eInvalidInput;
  VxEdView view;
  Vexo::ErrorStatus es = vxedGetCurrentView(view);
  if (es != Vexo::eOk) return es;
  resbuf world, display;
  world.restype = display.restype = VXRT_SHORT;
  world.resval.rint = 0;
  display.resval.rint = 2;
  double q1[3], q2[3];
  if (vxedTrans(p1, &world, &display, 0, q1) != VXED_NORMAL ||
      vxedTrans(p2, &world, &display, 0, q2) != VXED_NORMAL)
    return Vexo::eInvalidInput;
  // Either two opposite corners: the rectangle's centre whichever way round they come.
  view.height = std::fabs(q2[1] - q1[1]);
  view.width = std::fabs(q2[0] - q1[0]);
  view.centerPoint = VxGePoint2d((q1[0] + q2[0]) / 2, (q1[1] + q2[1]) / 2);
  return vxedSetCurrentView(view);
}

}  // namespace

extern "C" Vexo::ErrorStatus CreateMarkup(const VxTvqMarkupIdentifier& id, VxDbTvqOverlay*& overlay) {
  overlay = nullptr;
  return guarded("CreateMarkup", Vexo::eDriversUnavailable, [&] { return createMarkup(id, overlay); });
}

extern "C" Vexo::ErrorStatus SetVexoVisibility(bool visible, VxDbDatabase* db) {
  return guarded("SetVexoVisibility", Vexo::eStateMismatch, [&] { return setVexoVisibility(visible, db); });
}

extern "C" Vexo::ErrorStatus TvqMarkupZoom(const double p1[3], const double p2[3]) {
  return guarded("TvqMarkupZoom", Vexo::eInvalidInput, [&] { return tvqMarkupZoom(p1, p2); });
}

extern "C" VxTvqMarkupEventSource* getVxTvqMarkupEventSource() {
  try {
    return sinkList();
  } catch (...) {
    return nullptr;
  }
}
