// The editor and document event sources and the console's command runner.
#include "ed/vxed_editor.h"

#include <algorithm>

#include "ed/vxed_selection.h"
#include "pal/pal_thread.h"
#include "rx/vxdb_host_services.h"
#include "rx/vxrx_dictionary.h"

// Passes events from the console to registered listeners and wraps the running of a command in
// those events. Editor reactors, document reactors and point monitors are kept as plain pointers
// that are not owned, and all three lists share the same add and notify helpers. The editor and
// the document manager are single objects made on first use. A change of working drawing goes
// through the document manager, which tells its own reactors and then the editor's.
VX_RX_DEFINE_MEMBERS(VxEditorReactor, VxRxObject)
VX_RX_DEFINE_MEMBERS(VxEditor, VxRxObject)
VX_RX_DEFINE_MEMBERS(VxEdInputPointMonitor, VxRxObject)
VX_RX_DEFINE_MEMBERS(VxApDocManagerReactor, VxRxObject)

namespace {

// Null is ignored, and a listener already present is not added again, since it would then hear
// each event twice.
template <class T>
void addOnce(std::vector<T*>& list, T* item) {
  if (item && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// Calls f for each listener, over a copy: a listener may remove itself (or others) while it
// is told, and one removed meanwhile is not called.
template <class T, class F>
void forEachListener(const std::vector<T*>& list, F f) {
  // list refers to the live vector, so the search below sees removals made during the round. With
  // A, B and C, if A removes B, the copy still reaches B but the search misses it, and C is called
  // next. Only the pointer value is compared, so B may already be deleted. A listener added
  // meanwhile waits for the next event.
  std::vector<T*> copy = list;
  for (T* item : copy)
    if (std::find(list.begin(), list.end(), item) != list.end()) f(item);
}

}  // namespace

void VxEditor::addReactor(VxEditorReactor* reactor) {
  addOnce(m_reactors, reactor);
}

void VxEditor::removeReactor(VxEditorReactor* reactor) {
  std::erase(m_reactors, reactor);
}

template <class F>
void VxEditor::notify(F f) {
  forEachListener(m_reactors, f);
}

void VxEditor::fireCommandWillStart(const char16_t* name) {
  notify([name](VxEditorReactor* r) { r->commandWillStart(name); });
}

void VxEditor::fireCommandEnded(const char16_t* name, VxEdCommandOutcome outcome) {
  // Each reactor gets exactly one of the three calls for a command that ended.
  notify([name, outcome](VxEditorReactor* r) {
    if (outcome == VxEdCommandOutcome::completed)
      r->commandEnded(name);
    else if (outcome == VxEdCommandOutcome::cancelled)
      r->commandCancelled(name);
    else
      r->commandFailed(name);
  });
}

void VxEditor::fireDatabaseActivated(VxDbDatabase* db) {
  notify([db](VxEditorReactor* r) { r->databaseActivated(db); });
}

void VxEditor::fireRegenEnded() {
  notify([](VxEditorReactor* r) { r->onRegenEnded(); });
}

void VxEditor::fireViewChanged() {
  notify([](VxEditorReactor* r) { r->viewChanged(); });
}

VxEditor* vxedEditor() {
  // The lambda runs once, so the editor is in the registry before the first caller receives the
  // pointer.
  static VxEditor* editor = [] {
    static VxEditor instance;
    vxrxSysRegistry()->atPut(u"VxEditor", &instance);
    return &instance;
  }();
  return editor;
}

// The host's editor is in the system registry from the moment the host is loaded.
static const bool g_editorRegistered = vxedEditor() != nullptr;

VxEdCommandOutcome vxedRunCommand(VxEdCommand* command) {
  // Returns before any reactor is told, so no start is announced without an end.
  if (!command) return VxEdCommandOutcome::failed;
  VxEditor* editor = vxedEditor();
  // A copy, because the handler may remove the command's own group and so destroy the command,
  // while the end notification still needs the name.
  VxString name = command->globalName();
  editor->fireCommandWillStart(name);
  vxedPickFirstBeforeCommand();
  // An exception from the handler comes back as failed, so the steps below still run.
  VxEdCommandOutcome outcome = vxedCommandStack()->runCommand(command);
  vxedPickFirstAfterCommand();
  editor->fireCommandEnded(name, outcome);
  // Drained last, so work posted by the handler or by reactors runs before the caller goes on.
  Brenmoor::Quarnix::PAL::getUiDispatcher().runPending();
  return outcome;
}

void VxEdInputPointManager::addPointMonitor(VxEdInputPointMonitor* monitor) {
  addOnce(m_monitors, monitor);
}

void VxEdInputPointManager::removePointMonitor(VxEdInputPointMonitor* monitor) {
  std::erase(m_monitors, monitor);
}

void VxEdInputPointManager::notifyInputPoint(const VxGePoint3d& point) {
  forEachListener(m_monitors, [&point](VxEdInputPointMonitor* m) { m->monitorInputPoint(point); });
}

VxDbDatabase* VxApDocument::database() const {
  // Nothing is cached here: the document follows the working database, so that must be set before
  // workingDatabaseChanged is called.
  return vxdbHostApplicationServices()->workingDatabase();
}

void VxApDocumentManager::addReactor(VxApDocManagerReactor* reactor) {
  addOnce(m_reactors, reactor);
}

void VxApDocumentManager::removeReactor(VxApDocManagerReactor* reactor) {
  std::erase(m_reactors, reactor);
}

void VxApDocumentManager::workingDatabaseChanged() {
  forEachListener(m_reactors, [this](VxApDocManagerReactor* r) { r->documentBecameCurrent(&m_document); });
  vxedEditor()->fireDatabaseActivated(m_document.database());
}

void VxApDocumentManager::documentToBeDestroyed() {
  // The document is a member of the manager, so reactors get the same address here as in
  // documentBecameCurrent.
  forEachListener(m_reactors, [this](VxApDocManagerReactor* r) { r->documentToBeDestroyed(&m_document); });
}

VxApDocumentManager* vxDocManager() {
  static VxApDocumentManager manager;
  return &manager;
}
