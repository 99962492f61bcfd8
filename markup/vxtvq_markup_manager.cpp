// The markup manager and its unload.
#include "vxtvq_markup_manager.h"

#include "vxdb_tvq_overlay_imp.h"
#include "vxtvq_frame_objects.h"

namespace {
// Keeps the single manager in a slot that instance() fills on demand and
// deleteMarkupVisibilityManager() empties, while existing() just looks into it.
std::unique_ptr<VxTvqMarkupManager>& managerSlot() {
  static std::unique_ptr<VxTvqMarkupManager> manager;
  return manager;
}
}  // namespace

VxTvqMarkupManager& VxTvqMarkupManager::instance() {
  auto& slot = managerSlot();
  if (!slot) slot = std::make_unique<VxTvqMarkupManager>();
  return *slot;
}

VxTvqMarkupManager* VxTvqMarkupManager::existing() {
  return managerSlot().get();
}

// The explicit resets fix the order. Left to the members, destruction would run backwards through
// the declarations, with the cursor first.
VxTvqMarkupManager::~VxTvqMarkupManager() {
  databaseReactor.reset();
  documentReactor.reset();
  editorReactor.reset();
  cursor.reset();
}

void attachDocumentReactor(VxTvqMarkupManager& manager) {
  if (!manager.documentReactor) manager.documentReactor = std::make_unique<VxTvqDocumentReactor>();
  if (!manager.documentReactorAdded) vxDocManager()->addReactor(manager.documentReactor.get());
  // Showing the drawing again clears this flag but keeps the reactor object for the next hide.
  manager.documentReactorAdded = true;
}

void deleteMarkupVisibilityManager() {
  managerSlot().reset();
  releaseActiveLayoutName();
}
