// The reactors of hidden-drawing mode.
#include "vxtvq_markup_reactors.h"

#include <algorithm>
#include <memory>

#include "db/vxdb_database.h"
#include "db/vxdb_tables.h"
#include "gs/vxgs_display.h"
#include "markup_host_editor.h"
#include "rx/vxdb_host_services.h"
#include "vxtvq/vxtvq_markup.h"
#include "vxtvq_frame.h"

namespace {
// Ends hidden-drawing mode when the host reports a change: the database, document and editor
// reactors all lead to SetVexoVisibility(true, db), which refuses a request that arrives while a
// switch is running. The callbacks return nothing, so its status is dropped. Only the database
// reactor keeps state, the list of drawings it is registered with.
VxDbDatabase* workingDatabase() {
  return vxdbHostApplicationServices()->workingDatabase();
}
}  // namespace

VxTvqDatabaseReactor::~VxTvqDatabaseReactor() {
  // Takes off the registrations and nothing more; no layer is shown again here.
  for (VxDbDatabase* db : m_databases) db->removeReactor(this);
  m_databases.clear();
}

void VxTvqDatabaseReactor::restoreVisibilityOnChange(VxDbDatabase* db, const VxDbObject* obj) {
  if (obj) (void)SetVexoVisibility(true, db);
}

void VxTvqDatabaseReactor::databaseToBeDestroyed(VxDbDatabase* db) {
  // Forgetting the database first also keeps the destructor from calling removeReactor on one that
  // is already gone. A drawing that was not listed has no layers to restore.
  if (!dropDatabase(db)) return;
  VxDbLayerTable* table = nullptr;
  if (db->getLayerTable(table, VxDb::kForRead) != Vexo::eOk) return;
  std::unique_ptr<VxDbSymbolTableIterator> it;
  if (table->newIterator(it, true, false) == Vexo::eOk)
    for (; !it->done(); it->step()) vxedLayerDisplayVisibility(it->getRecordId(), true);
  table->close();
}

bool VxTvqDatabaseReactor::dropDatabase(VxDbDatabase* db) {
  const auto it = std::find(m_databases.begin(), m_databases.end(), db);
  if (it == m_databases.end()) return false;
  m_databases.erase(it);
  return true;
}

void VxTvqDatabaseReactor::addDatabase(VxDbDatabase* db) {
  if (!db) return;
  db->addReactor(this);
  if (std::find(m_databases.begin(), m_databases.end(), db) == m_databases.end()) m_databases.push_back(db);
}

void VxTvqDatabaseReactor::removeDatabase(VxDbDatabase* db) {
  if (!db) return;
  db->removeReactor(this);
  dropDatabase(db);
}

VxTvqDocumentReactor::~VxTvqDocumentReactor() {
  vxDocManager()->removeReactor(this);
}

void VxTvqDocumentReactor::documentBecameCurrent(VxApDocument* doc) {
  // No document, or one without a database, leaves the visibility as it is.
  if (VxDbDatabase* db = doc ? doc->database() : nullptr) (void)SetVexoVisibility(true, db);
}

VxTvqEditorReactor::~VxTvqEditorReactor() {
  if (auto* editor = markupHostEditor()) editor->removeReactor(this);
}

void VxTvqEditorReactor::databaseActivated(VxDbDatabase* db) {
  // Activating a database that is not the working one does not end the mode.
  if (db && db == workingDatabase()) (void)SetVexoVisibility(true, db);
}

void VxTvqEditorReactor::commandWillStart(const char16_t* globalName) {
  VxDbDatabase* db = workingDatabase();
  if (!db) return;
  const char16_t* name = globalName ? globalName : u"";
  // Zoom and pan only change the view. The console's picture of the view (PNGOUT) stands
  // for looking at the screen and changes nothing either.
  for (const char16_t* viewOnly : {u"zoom", u"pan", u"pngout"})
    if (compareNoCase(name, viewOnly) == 0) return;
  (void)SetVexoVisibility(true, db);
}
