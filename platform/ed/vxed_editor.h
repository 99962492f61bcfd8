// The host editor ("VxEditor" in the system registry) and its events: editor reactors hear of
// commands starting and ending, regenerations and view changes; the document manager keeps
// the one document of the console (the working drawing) and tells document reactors when it
// becomes current; input-point monitors see every point the user gives. vxedRunCommand is
// how the console runs a command: it tells the reactors, runs the handler, reports the
// outcome and drains the user-interface dispatcher.
#pragma once

#include <vector>

#include "common/vx_string.h"
#include "ed/vxed_command_stack.h"
#include "ge/vxge_point.h"
#include "rx/vxrx_object.h"

class VxDbDatabase;

// Told of the editor's events; every notification does nothing by default.
class VxEditorReactor : public VxRxObject {
public:
  VX_RX_DECLARE_MEMBERS(VxEditorReactor);
  virtual void commandWillStart(const char16_t* /*globalName*/) {}
  virtual void commandEnded(const char16_t* /*globalName*/) {}
  virtual void commandCancelled(const char16_t* /*globalName*/) {}
  virtual void commandFailed(const char16_t* /*globalName*/) {}
  // A drawing became the working one (opened, created or activated).
  virtual void databaseActivated(VxDbDatabase* /*db*/) {}
  virtual void onRegenEnded() {}
  // The current view changed (zoom, pan, set view).
  virtual void viewChanged() {}
};

class VxEditor : public VxRxObject {
public:
  VX_RX_DECLARE_MEMBERS(VxEditor);
  // Adds a reactor (not owned); adding one twice keeps it once.
  void addReactor(VxEditorReactor* reactor);
  void removeReactor(VxEditorReactor* reactor);
  size_t reactorCount() const { return m_reactors.size(); }

  // Event sources (the console, the view operations, the document manager).
  void fireCommandWillStart(const char16_t* name);
  void fireCommandEnded(const char16_t* name, VxEdCommandOutcome outcome);
  void fireDatabaseActivated(VxDbDatabase* db);
  void fireRegenEnded();
  void fireViewChanged();

private:
  template <class F>
  void notify(F f);
  std::vector<VxEditorReactor*> m_reactors;
};

// The editor, also registered as "VxEditor" in the system registry.
VxEditor* vxedEditor();

// Runs a command as the console does: reactors are told it starts, the handler runs through
// the command stack, they are told how it ended, the pick-first set is cleared (unless the
// command made it), and the work posted for the user-interface thread runs.
// completed/failed/cancelled; failed for a null command.
VxEdCommandOutcome vxedRunCommand(VxEdCommand* command);

// Watches the points the user gives at prompts and in jigs.
class VxEdInputPointMonitor : public VxRxObject {
public:
  VX_RX_DECLARE_MEMBERS(VxEdInputPointMonitor);
  // The point given (world coordinates). The result is not used by this host (0).
  virtual int monitorInputPoint(const VxGePoint3d& point) = 0;
};

class VxEdInputPointManager {
public:
  void addPointMonitor(VxEdInputPointMonitor* monitor);
  void removePointMonitor(VxEdInputPointMonitor* monitor);
  size_t monitorCount() const { return m_monitors.size(); }
  // Called by prompts and jigs for every point given.
  void notifyInputPoint(const VxGePoint3d& point);

private:
  std::vector<VxEdInputPointMonitor*> m_monitors;
};

// The console's document: the working drawing and its input-point manager.
class VxApDocument {
public:
  VxDbDatabase* database() const;
  VxEdInputPointManager* inputPointManager() { return &m_points; }

private:
  VxEdInputPointManager m_points;
};

class VxApDocManagerReactor : public VxRxObject {
public:
  VX_RX_DECLARE_MEMBERS(VxApDocManagerReactor);
  // The document became current (its drawing was opened or made the working one).
  virtual void documentBecameCurrent(VxApDocument* /*doc*/) {}
  virtual void documentToBeDestroyed(VxApDocument* /*doc*/) {}
};

class VxApDocumentManager {
public:
  VxApDocument* curDocument() { return &m_document; }
  void addReactor(VxApDocManagerReactor* reactor);
  void removeReactor(VxApDocManagerReactor* reactor);
  // The console calls this after it made a drawing the working one: document and editor
  // reactors are told.
  void workingDatabaseChanged();
  void documentToBeDestroyed();

private:
  VxApDocument m_document;
  std::vector<VxApDocManagerReactor*> m_reactors;
};

VxApDocumentManager* vxDocManager();
