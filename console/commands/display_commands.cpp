// The console's display commands: ZOOM (Extents, Window), PNGOUT (the current view as a PNG
// file) and the underlay attach commands PDFATTACH and TVQATTACH, which open the file through
// the current TVQ host and add a definition and a reference to the working drawing.
#include <cmath>
#include <string>

#include "db/vxdb_underlay.h"
#include "ed/vxed_command_stack.h"
#include "ed/vxed_input.h"
#include "ed/vxed_output.h"
#include "ed/vxed_prompt.h"
#include "ed/vxed_view.h"
#include "gs/vxgs_display.h"
#include "rx/vxdb_host_services.h"

namespace {

// The first prompt takes either a point or an option. A point is already the first corner, so only
// the opposite one is asked for; Window asks for both corners, and Extents needs none.
void zoomCommand() {
  vxedInitGet(0, u"Extents Window");
  double first[3];
  int rc = vxedGetPoint(nullptr, u"Specify corner of window or [Extents/Window]: ", first);
  VxString keyword;
  if (rc == VXED_KEYWORD) {
    vxedGetInput(keyword);
    // The prompt offers just two keywords, so whatever is not Extents goes on as Window.
    if (keyword == VxString(u"Extents")) {
      if (vxedZoomExtents() != Vexo::eOk) vxedFailCommand("Nothing to zoom to.");
      return;
    }
    if (!vxedPromptAnswered(vxedGetPoint(nullptr, u"Specify first corner: ", first))) return;
  } else if (!vxedPromptAnswered(rc)) {
    return;
  }
  double second[3];
  // The first corner is handed over as the base point of the second prompt.
  if (!vxedPromptAnswered(vxedGetPoint(first, u"Specify opposite corner: ", second))) return;
  if (vxedZoomWindow({first[0], first[1], first[2]}, {second[0], second[1], second[2]}) != Vexo::eOk)
    vxedFailCommand("The window has no area.");
}

// The size starts as that of the viewport window and is replaced only by answers on the same line.
// "PNGOUT a.png" writes the view at window size, while "PNGOUT a.png 800 600" writes 800 by 600
// pixels.
void pngOutCommand() {
  VxString path;
  if (!vxedPromptAnswered(vxedGetString(0, u"PNG file: ", path))) return;
  if (path.isEmpty()) return vxedFailCommand("No file name.");
  int width = 0, height = 0;
  vxedGetViewportWindowSize(width, height);
  // The size is optional: asked only when the line goes on.
  if (!VxEdInput::current().atLineStart()) {
    // The limits are set anew before each number prompt. They refuse zero and negative sizes,
    // which an image cannot have.
    vxedInitGet(VXRSG_NOZERO | VXRSG_NONEG, nullptr);
    if (!vxedPromptAnswered(vxedGetInt(u"Width in pixels: ", &width))) return;
    vxedInitGet(VXRSG_NOZERO | VXRSG_NONEG, nullptr);
    if (!vxedPromptAnswered(vxedGetInt(u"Height in pixels: ", &height))) return;
  }
  VxString error;
  Vexo::ErrorStatus es = vxgsWriteViewPng(path, width, height, &error);
  // A write stopped by the user counts as cancelled rather than failed; the command loop in
  // main.cpp prints *Cancel* for that outcome.
  if (es != Vexo::eOk)
    vxedFailCommand("Cannot write " + path.toUtf8() + ": " + error.toUtf8(),
                    es == Vexo::eUserBreak ? VxEdCommandOutcome::cancelled : VxEdCommandOutcome::failed);
}

// Asks for the placement and attaches the sheet.
void attach(VxDbUnderlayAttach& a) {
  // In this file, vxedPromptAnswered gets true as its second argument just at the prompts that
  // show a default in angle brackets. The variable must therefore start with the same value as the
  // prompt shows, here 0,0; change the two together.
  double point[3] = {0, 0, 0};
  if (!vxedPromptAnswered(vxedGetPoint(nullptr, u"Specify insertion point <0,0>: ", point), true)) return;
  a.position = VxGePoint3d(point[0], point[1], point[2]);
  double scale = 1;
  vxedInitGet(VXRSG_NOZERO | VXRSG_NONEG, nullptr);
  if (!vxedPromptAnswered(vxedGetReal(u"Specify scale factor <1>: ", &scale), true)) return;
  a.scale = scale;
  double rotation = 0;
  // The insertion point serves as the base point of the angle prompt, so the point has to be asked
  // for first.
  if (!vxedPromptAnswered(vxedGetAngle(point, u"Specify rotation angle <0>: ", &rotation), true)) return;
  a.rotation = rotation;
  VxDbDatabase* db = vxdbHostApplicationServices()->workingDatabase();
  VxDbObjectId reference;
  // Without a working drawing the attach call is skipped, and the user gets the same message as
  // when the call fails.
  if (!db || vxdbAttachUnderlay(db, a, reference) != Vexo::eOk)
    vxedFailCommand("The underlay could not be attached.");
}

// Opens the file and its sheet through the current TVQ host, so a bad path or sheet is told
// before anything is added.
bool checkSheet(const VxDbUnderlayAttach& a) {
  // The file and the sheet are opened just to see that they exist. Both are released on return,
  // the sheet before its file because it is declared later, and the attach data stays unchanged.
  VxDbUnderlayHost* host = vxdbCurrentTvqHost();
  if (!host) {
    vxedFailCommand("No underlay host is installed.");
    return false;
  }
  std::unique_ptr<VxDbUnderlayFile> file;
  Vexo::ErrorStatus es = host->openFileByPath(a.path.c_str(), nullptr, file);
  if (es != Vexo::eOk || !file) {
    // A wrong password gets its own text, since the file itself may be fine; the other errors, and
    // a success that brings no file, share the second text.
    vxedFailCommand("Cannot open " + a.path.toUtf8() +
                    (es == Vexo::eWrongPassword ? ": wrong or missing password."
                                                : ": not an underlay file it can read."));
    return false;
  }
  std::unique_ptr<VxDbUnderlayItem> item;
  // Sheets are looked up by name, also for PDF, where page 3 has the name "3". The first sheet is
  // taken only if no name is set.
  es = a.itemName.isEmpty() ? file->sheetAt(0, item) : file->sheetByName(a.itemName.c_str(), item);
  if (es != Vexo::eOk || !item) {
    vxedFailCommand("The file has no " + std::string(a.pdf ? "page " : "sheet ") + a.itemName.toUtf8() + ".");
    return false;
  }
  return true;
}

// The page is asked for as a number but stored as text, because the attach data names its sheet by
// string. The check must come before attach, which asks for the placement and changes the drawing.
void pdfAttachCommand() {
  VxDbUnderlayAttach a;
  a.pdf = true;
  if (!vxedPromptAnswered(vxedGetString(1, u"PDF file to attach: ", a.path))) return;
  if (a.path.isEmpty()) return vxedFailCommand("No file name.");
  int page = 1;
  vxedInitGet(VXRSG_NOZERO | VXRSG_NONEG, nullptr);
  if (!vxedPromptAnswered(vxedGetInt(u"Page number <1>: ", &page), true)) return;
  a.itemName = VxString::fromUtf8(std::to_string(page));
  if (checkSheet(a)) attach(a);
}

void tvqAttachCommand() {
  VxDbUnderlayAttach a;
  a.pdf = false;
  if (!vxedPromptAnswered(vxedGetString(1, u"TVQ package to attach: ", a.path))) return;
  if (a.path.isEmpty()) return vxedFailCommand("No file name.");
  VxString sheet;
  if (!vxedPromptAnswered(vxedGetString(1, u"Sheet name or number <1>: ", sheet), true)) return;
  // An empty answer becomes "1", the default in the prompt, so checkSheet and attach both work
  // with the same explicit name.
  a.itemName = sheet.isEmpty() ? VxString(u"1") : sheet;
  if (checkSheet(a)) attach(a);
}

}  // namespace

VX_HOST_COMMAND(ZOOM, zoomCommand);
VX_HOST_COMMAND(PNGOUT, pngOutCommand);
VX_HOST_COMMAND(PDFATTACH, pdfAttachCommand);
VX_HOST_COMMAND(TVQATTACH, tvqAttachCommand);
