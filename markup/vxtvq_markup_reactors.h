// The watchers of hidden-drawing mode: while the drawing's own layers are hidden for markups,
// a change to a watched drawing, a document becoming current, another working drawing or any
// command but zoom, pan and the console's PNGOUT brings the drawing back (SetVexoVisibility true).
#pragma once

#include <vector>

#include "db/vxdb_reactor.h"
#include "ed/vxed_editor.h"

class VxTvqDatabaseReactor : public VxDbDatabaseReactor {
public:
  // Leaves every watched drawing.
  ~VxTvqDatabaseReactor() override;
  void objectAppended(VxDbDatabase* db, const VxDbObject* obj) override {
    restoreVisibilityOnChange(db, obj);
  }
  void objectModified(VxDbDatabase* db, const VxDbObject* obj) override {
    restoreVisibilityOnChange(db, obj);
  }
  // A watched drawing that goes takes its hidden layers out of the display's list with it (a
  // later drawing's layers must not inherit them).
  void databaseToBeDestroyed(VxDbDatabase* db) override;
  // Forgets the drawing; whether it was watched.
  bool dropDatabase(VxDbDatabase* db);
  // Watches the drawing (listed once, however often it is added).
  void addDatabase(VxDbDatabase* db);
  void removeDatabase(VxDbDatabase* db);
  const std::vector<VxDbDatabase*>& databases() const { return m_databases; }

private:
  void restoreVisibilityOnChange(VxDbDatabase* db, const VxDbObject* obj);
  std::vector<VxDbDatabase*> m_databases;
};

class VxTvqDocumentReactor : public VxApDocManagerReactor {
public:
  // Leaves the document manager.
  ~VxTvqDocumentReactor() override;
  void documentBecameCurrent(VxApDocument* doc) override;
};

class VxTvqEditorReactor : public VxEditorReactor {
public:
  // Leaves the host editor.
  ~VxTvqEditorReactor() override;
  void databaseActivated(VxDbDatabase* db) override;
  void commandWillStart(const char16_t* globalName) override;
};
