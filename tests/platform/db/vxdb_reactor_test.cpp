// Database reactors: which events each change of a drawing sends and when (at close, at
// transaction end and abort), header variables, the database's end, and reactors that
// remove themselves or others while they are told.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/vxdb_database.h"

namespace {

using Log = std::vector<std::string>;

// Writes down every event as "event Class" (objectErased adds 1 or 0).
class Recorder : public VxDbDatabaseReactor {
public:
  // The log is held by reference and belongs to the test, so it must outlive the recorder.
  explicit Recorder(Log& log) : m_log(log) {}
  void objectAppended(VxDbDatabase*, const VxDbObject* o) override { put("appended", o); }
  void objectUnAppended(VxDbDatabase*, const VxDbObject* o) override { put("unappended", o); }
  void objectOpenedForModify(VxDbDatabase*, const VxDbObject* o) override { put("openedForModify", o); }
  void objectModified(VxDbDatabase*, const VxDbObject* o) override { put("modified", o); }
  void objectErased(VxDbDatabase*, const VxDbObject* o, bool erased) override {
    put(erased ? "erased 1" : "erased 0", o);
  }
  void headerSysVarWillChange(VxDbDatabase*, const char16_t* n) override {
    m_log.push_back("willChange " + VxString(n).toUtf8());
  }
  void headerSysVarChanged(VxDbDatabase*, const char16_t* n, bool ok) override {
    m_log.push_back("changed " + VxString(n).toUtf8() + (ok ? " 1" : " 0"));
  }
  void databaseToBeDestroyed(VxDbDatabase*) override { m_log.push_back("toBeDestroyed"); }

protected:
  // The class name is copied into the text at once. The log keeps no pointer to the object and can
  // still be compared after the database is gone.
  void put(const char* what, const VxDbObject* o) {
    m_log.push_back(std::string(what) + " " + o->className());
  }
  Log& m_log;
};

VxDbObjectId addLine(VxDbDatabase& db) {
  VxDbObjectPointer<VxDbBlockTableRecord> ms(db.modelSpaceId(), VxDb::kForWrite);
  auto line = std::make_unique<VxDbLine>(VxGePoint3d(0, 0, 0), VxGePoint3d(10, 0, 0));
  VxDbEntity* raw = line.get();
  VxDbObjectId id;
  std::unique_ptr<VxDbEntity> e(line.release());
  EXPECT_EQ(ms->appendVxDbEntity(id, e), Vexo::eOk);
  // The line is closed here, while the space closes when ms leaves scope. That order puts
  // "appended VxDbLine" before "modified VxDbBlockTableRecord" in the expected logs.
  EXPECT_EQ(Vexo::eOk, raw->close());
  return id;
}

// ASSERT_TRUE needs a function that returns void. A failure leaves this helper, not the test that
// called it.
void setColour(VxDbObjectId id, uint16_t colour) {
  VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForWrite);
  ASSERT_TRUE(e);
  EXPECT_EQ(Vexo::eOk, e->setColorIndex(colour));
}

// The leading space joins the event and the class name just as Recorder::put writes them.
const std::string kLine = " VxDbLine", kSpace = " VxDbBlockTableRecord";

struct Case {
  const char* name;
  std::function<void(VxDbDatabase&, VxDbObjectId line)> act;
  // The whole log is compared, so an extra event or a changed order fails as well as a missing
  // one.
  Log expected;
};

TEST(VxDbDatabaseReactor, EachChangeSendsItsEventsAtTheRightMoment) {
  const Case cases[] = {
      {"append: the space changes, the entity is announced at its close",
       [](VxDbDatabase& db, VxDbObjectId) { addLine(db); },
       {"openedForModify" + kSpace, "appended" + kLine, "modified" + kSpace}},
      {"modify: opened for modify at the first change only, modified at close",
       [](VxDbDatabase&, VxDbObjectId line) {
         // Two changes under one open give one pair of events: the first setter sends
         // "openedForModify", the second sends nothing, and the close sends "modified".
         VxDbObjectPointer<VxDbLine> l(line, VxDb::kForWrite);
         EXPECT_EQ(Vexo::eOk, l->setColorIndex(1));
         EXPECT_EQ(Vexo::eOk, l->setEndPoint({5, 5, 0}));
       },
       {"openedForModify" + kLine, "modified" + kLine}},
      {"open for write and close without a change: nothing",
       [](VxDbDatabase&, VxDbObjectId line) { VxDbObjectPointer<VxDbLine> l(line, VxDb::kForWrite); },
       {}},
      {"open for read: nothing",
       [](VxDbDatabase&, VxDbObjectId line) { VxDbObjectPointer<VxDbLine> l(line, VxDb::kForRead); },
       {}},
      {"nested write opens: modified once, at the last close",
       [](VxDbDatabase&, VxDbObjectId line) {
         // outer stays open while setColour opens and closes the same line twice. Those inner
         // closes send nothing; the one "modified" comes when outer goes.
         VxDbObjectPointer<VxDbLine> outer(line, VxDb::kForWrite);
         setColour(line, 2);
         setColour(line, 3);
       },
       {"openedForModify" + kLine, "modified" + kLine}},
      {"erase",
       [](VxDbDatabase&, VxDbObjectId line) {
         VxDbObjectPointer<VxDbLine> l(line, VxDb::kForWrite);
         // "erased 1" is sent by the call itself, while "modified" waits for the close at the end
         // of the scope.
         EXPECT_EQ(Vexo::eOk, l->erase());
       },
       {"openedForModify" + kLine, "erased 1" + kLine, "modified" + kLine}},
      {"marked modified for redisplay",
       [](VxDbDatabase&, VxDbObjectId line) {
         VxDbObjectPointer<VxDbLine> l(line, VxDb::kForWrite);
         l->recordGraphicsModified();
       },
       {"openedForModify" + kLine, "modified" + kLine}},
      {"upgrade, change, downgrade: modified at the downgrade, not again at close",
       [](VxDbDatabase&, VxDbObjectId line) {
         VxDbObjectPointer<VxDbLine> l(line, VxDb::kForRead);
         ASSERT_EQ(l->upgradeOpen(), Vexo::eOk);
         EXPECT_EQ(Vexo::eOk, l->setColorIndex(4));
         // The line stays open for read after this. The later close finds no change left to tell
         // of.
         EXPECT_EQ(Vexo::eOk, l->downgradeOpen());
       },
       {"openedForModify" + kLine, "modified" + kLine}},
      {"transaction ended: objects it opened are modified at its end",
       [](VxDbDatabase& db, VxDbObjectId line) {
         db.startTransaction();
         VxDbObject* o = nullptr;
         // The object is opened through the transaction and the case never closes it. Ending the
         // transaction does that and sends "modified".
         ASSERT_EQ(db.transactionManager()->getObject(o, line, VxDb::kForWrite), Vexo::eOk);
         EXPECT_EQ(Vexo::eOk, VxDbEntity::cast(o)->setColorIndex(5));
         EXPECT_EQ(Vexo::eOk, db.endTransaction());
       },
       {"openedForModify" + kLine, "modified" + kLine}},
      {"transaction aborted with the object still open: its state comes back, told once",
       [](VxDbDatabase& db, VxDbObjectId line) {
         db.startTransaction();
         VxDbObject* o = nullptr;
         ASSERT_EQ(db.transactionManager()->getObject(o, line, VxDb::kForWrite), Vexo::eOk);
         EXPECT_EQ(Vexo::eOk, VxDbEntity::cast(o)->setColorIndex(5));
         // The line was not closed before the abort, so no "modified" was sent for the colour
         // change. The single one in the log comes from the abort.
         EXPECT_EQ(Vexo::eOk, db.abortTransaction());
       },
       {"openedForModify" + kLine, "modified" + kLine}},
      {"transaction aborted after a modify and close: modified, then modified by the restore",
       [](VxDbDatabase& db, VxDbObjectId line) {
         db.startTransaction();
         // setColour closes the line, which sends the first "modified". The abort then puts the
         // colour back and sends the second, without another "openedForModify".
         setColour(line, 6);
         EXPECT_EQ(Vexo::eOk, db.abortTransaction());
       },
       {"openedForModify" + kLine, "modified" + kLine, "modified" + kLine}},
      {"transaction aborted after an append: unappended, the space restored",
       [](VxDbDatabase& db, VxDbObjectId) {
         db.startTransaction();
         // The first three events come from the append. The abort adds two more: the space is
         // restored first, then the line is told as unappended.
         addLine(db);
         EXPECT_EQ(Vexo::eOk, db.abortTransaction());
       },
       {"openedForModify" + kSpace, "appended" + kLine, "modified" + kSpace, "modified" + kSpace,
        "unappended" + kLine}},
      {"transaction aborted after an erase: unerased",
       [](VxDbDatabase& db, VxDbObjectId line) {
         db.startTransaction();
         {
           // The inner braces close the line before the abort, so its "modified" comes from that
           // close. The abort itself sends just "erased 0".
           VxDbObjectPointer<VxDbLine> l(line, VxDb::kForWrite);
           EXPECT_EQ(Vexo::eOk, l->erase());
         }
         EXPECT_EQ(Vexo::eOk, db.abortTransaction());
       },
       {"openedForModify" + kLine, "erased 1" + kLine, "modified" + kLine, "erased 0" + kLine}},
      {"current layer and text style are header variables",
       [](VxDbDatabase& db, VxDbObjectId) {
         EXPECT_EQ(Vexo::eOk, db.setClayer(db.layerZero()));
         // The style is set to the one it already has, and the two events are sent all the same.
         EXPECT_EQ(Vexo::eOk, db.setTextstyle(db.textstyle()));
         // Not a layer: refused, nothing sent.
         EXPECT_EQ(Vexo::eInvalidInput, db.setClayer(db.modelSpaceId()));
       },
       {"willChange CLAYER", "changed CLAYER 1", "willChange TEXTSTYLE", "changed TEXTSTYLE 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    Recorder r(log);
    {
      // Each case gets a fresh database, and its line is added before the reactor, so the line's
      // creation is not in the log. The log and the recorder are declared outside this scope and
      // outlive the database.
      VxDbDatabase db;
      VxDbObjectId line = addLine(db);
      db.addReactor(&r);
      c.act(db, line);
      EXPECT_EQ(log, c.expected);
      // The database is destroyed after this, still within the scope. A reactor left on the list
      // would be told of that too, and the second comparison would fail.
      db.removeReactor(&r);
    }
    EXPECT_EQ(log, c.expected) << "nothing is sent after the reactor is removed";
  }
}

TEST(VxDbDatabaseReactor, AddedTwiceIsToldOnceAndNothingIsSentWithoutReactors) {
  VxDbDatabase db;
  VxDbObjectId line = addLine(db);
  Log log;
  Recorder r(log);
  db.addReactor(&r);
  db.addReactor(&r);
  // A null reactor is not put on the list, or the change below would have to call through it.
  db.addReactor(nullptr);
  setColour(line, 1);
  EXPECT_EQ(log, (Log{"openedForModify" + kLine, "modified" + kLine}));
  db.removeReactor(&r);
  // One removal is enough after two adds, and removing a reactor that is no longer listed does no
  // harm.
  db.removeReactor(&r);
  setColour(line, 2);
  // An object changed while no reactor listened is not announced to one added before its close.
  VxDbObjectPointer<VxDbLine> open(line, VxDb::kForWrite);
  EXPECT_EQ(Vexo::eOk, open->setColorIndex(3));
  db.addReactor(&r);
  // This close is the moment "modified" would be sent. The size of 2 shows that neither this
  // change nor the colour 2 above reached the log.
  open.reset();
  EXPECT_EQ(log.size(), 2u);
  // Locals go in reverse order, so r is destroyed before db. Were it still listed, the database
  // would call a dead reactor when announcing its own end.
  db.removeReactor(&r);
}

// Removes itself, or another reactor, at a chosen event.
class Remover : public Recorder {
public:
  // The event is given by the word it has in the log, "modified" or "unappended". A null victim
  // means that the reactor removes itself.
  Remover(Log& log, VxDbDatabase& db, std::string at, VxDbDatabaseReactor* victim)
      : Recorder(log), m_db(db), m_at(std::move(at)), m_victim(victim) {}
  void objectModified(VxDbDatabase* db, const VxDbObject* o) override {
    // The event is written down before the removal, so the log still shows the one that triggered
    // it.
    Recorder::objectModified(db, o);
    if (m_at == "modified") m_db.removeReactor(m_victim ? m_victim : this);
  }
  void objectUnAppended(VxDbDatabase* db, const VxDbObject* o) override {
    Recorder::objectUnAppended(db, o);
    if (m_at == "unappended") m_db.removeReactor(m_victim ? m_victim : this);
  }

private:
  VxDbDatabase& m_db;
  std::string m_at;
  VxDbDatabaseReactor* m_victim;
};

TEST(VxDbDatabaseReactor, RemovalWhileBeingToldIsSafe) {
  {
    // Removes itself in the middle of an abort that sends several events.
    VxDbDatabase db;
    Log mine, other;
    Remover self(mine, db, "unappended", nullptr);
    Recorder watcher(other);
    // Both lines are added before a reactor listens. The logs therefore hold just what the abort
    // sends: one "modified" for the space and one "unappended" for each line.
    db.startTransaction();
    addLine(db);
    addLine(db);
    db.addReactor(&self);
    db.addReactor(&watcher);
    // self leaves the list at the first "unappended". The watcher stands after it and must still
    // get that event and the next, so removing an entry may not make the round skip its neighbour.
    EXPECT_EQ(Vexo::eOk, db.abortTransaction());
    EXPECT_EQ(mine, (Log{"modified" + kSpace, "unappended" + kLine}));
    EXPECT_EQ(other, (Log{"modified" + kSpace, "unappended" + kLine, "unappended" + kLine}));
    db.removeReactor(&watcher);
  }
  {
    // Removes a reactor listed after it: that one is not told of this event.
    VxDbDatabase db;
    VxDbObjectId line = addLine(db);
    Log first, second;
    Recorder victim(second);
    Remover remover(first, db, "modified", &victim);
    db.addReactor(&remover);
    db.addReactor(&victim);
    // Both reactors get "openedForModify". At "modified" the remover comes first and takes the
    // victim off before its turn, so the second log ends one event earlier.
    setColour(line, 1);
    EXPECT_EQ(first, (Log{"openedForModify" + kLine, "modified" + kLine}));
    EXPECT_EQ(second, (Log{"openedForModify" + kLine}));
    db.removeReactor(&remover);
  }
}

// Drops the database when told it goes, as a reactor watching several databases does.
class Watcher : public VxDbDatabaseReactor {
public:
  // The reactor takes itself off the list while being told, and drops the pointer so that watched
  // holds no database that is gone.
  void databaseToBeDestroyed(VxDbDatabase* db) override {
    db->removeReactor(this);
    std::erase(watched, db);
  }
  void objectModified(VxDbDatabase* db, const VxDbObject*) override {
    // A reactor may read the drawing while it is told (the markup code walks the layers).
    VxDbObjectPointer<VxDbLayerTable> layers(db->layerTableId(), VxDb::kForRead);
    if (layers) ++reads;
  }
  std::vector<VxDbDatabase*> watched;
  int reads = 0;
};

TEST(VxDbDatabaseReactor, TheDatabaseSaysWhenItIsDestroyed) {
  // The watcher is declared before the databases because it has to be alive when they announce
  // their end.
  Watcher w;
  auto a = std::make_unique<VxDbDatabase>();
  auto b = std::make_unique<VxDbDatabase>();
  for (VxDbDatabase* db : {a.get(), b.get()}) {
    db->addReactor(&w);
    w.watched.push_back(db);
  }
  // The new line's own close sends "appended", which this reactor does not count. The two reads
  // come from the space's close and from the colour change.
  setColour(addLine(*a), 1);
  EXPECT_EQ(w.reads, 2);  // model space, then the line
  a.reset();
  EXPECT_EQ(w.watched, std::vector<VxDbDatabase*>{b.get()});
  b.reset();
  EXPECT_TRUE(w.watched.empty());

  Log log;
  Recorder r(log);
  {
    VxDbDatabase db;
    // The reactor is left attached on purpose. The log then shows that the end is announced once
    // and that no events are sent for the records the database holds.
    db.addReactor(&r);
  }
  EXPECT_EQ(log, Log{"toBeDestroyed"});
}

}  // namespace
