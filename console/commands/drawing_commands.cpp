// The console's drawing commands: SAVEAS writes the working drawing as DXF, OPEN reads a DXF
// file and makes it the working drawing (also for --open). The console starts with the
// platform's empty default drawing as its working database.
#include <cstdio>
#include <memory>
#include <vector>

#include "db/vxdb_database.h"
#include "db/vxdb_working_drawing.h"
#include "dxf/vxdxf_file.h"
#include "ed/vxed_command_stack.h"
#include "ed/vxed_editor.h"
#include "ed/vxed_prompt.h"
#include "rx/vxdb_host_services.h"

namespace {

// Every drawing the console opened stays alive to the end, so no module is left holding a
// pointer to a deleted database.
std::vector<std::unique_ptr<VxDbDatabase>>& drawings() {
  static std::vector<std::unique_ptr<VxDbDatabase>> all;
  return all;
}

// A file name as the messages show it: a NUL in it shown as "\0", not cutting the name short.
std::string shown(const VxString& path) {
  std::string out;
  for (char c : path.toUtf8()) out += c == '\0' ? std::string("\\0") : std::string(1, c);
  return out;
}

Vexo::ErrorStatus openDrawing(const VxString& path) {
  auto db = std::make_unique<VxDbDatabase>(false, true);
  VxString error;
  Vexo::ErrorStatus es = vxdxfReadFile(db.get(), path, &error);
  if (es != Vexo::eOk) {
    std::printf("Cannot open %s: %s\n", shown(path).c_str(), error.toUtf8().c_str());
    return es;
  }
  drawings().push_back(std::move(db));
  VxDbHostApplicationServices* services = vxdbHostApplicationServices();
  services->setWorkingDatabase(drawings().back().get());
  services->setDrawingPath(path);
  vxDocManager()->workingDatabaseChanged();
  return Vexo::eOk;
}

bool askPath(const char16_t* prompt, VxString& path) {
  int rc = vxedGetString(1, prompt, path);
  if (rc == VXED_NORMAL && !path.isEmpty()) return true;
  if (rc == VXED_NORMAL || rc == VXED_NONE) std::printf("A file name is needed.\n");
  vxedSetCommandOutcome(rc == VXED_CANCEL ? VxEdCommandOutcome::cancelled : VxEdCommandOutcome::failed);
  return false;
}

void saveAsCommand() {
  VxDbDatabase* db = vxdbWorkingDrawing();
  VxString path;
  if (!askPath(u"Save drawing as: ", path)) return;
  VxString error;
  if (vxdxfWriteFile(db, path, &error) != Vexo::eOk) {
    std::printf("Cannot save %s: %s\n", shown(path).c_str(), error.toUtf8().c_str());
    vxedSetCommandOutcome(VxEdCommandOutcome::failed);
    return;
  }
  vxdbHostApplicationServices()->setDrawingPath(path);
}

void openCommand() {
  VxString path;
  if (!askPath(u"Drawing to open: ", path)) return;
  if (openDrawing(path) != Vexo::eOk) vxedSetCommandOutcome(VxEdCommandOutcome::failed);
}

// The console opens drawings (--open) through the same code as OPEN.
[[maybe_unused]] const bool g_installed = [] {
  vxdbSetDrawingOpener(openDrawing);
  return true;
}();

}  // namespace

VX_HOST_COMMAND(SAVEAS, saveAsCommand);
VX_HOST_COMMAND(OPEN, openCommand);
