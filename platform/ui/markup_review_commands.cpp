// The reviewer's markup commands of the user-interface module, added to the command line for
// as long as the module is loaded:
//   MARKUPSHOW    shows a sheet of a TVQ markup package over the current viewport
//   MARKUPCLEAR   takes the markups shown by MARKUPSHOW away again
//   MARKUPLAYERS  Hide or Show the drawing's own layers
//   MARKUPZOOM    makes the rectangle of two points the current view
// They reach the core module "VxTvqMarkupCore.tlm" through its exports, found by name in the
// loaded module. A sink of the module's event source reports each change of the drawing's
// visibility on the command line.
#include <dlfcn.h>

#include <memory>
#include <string>
#include <vector>

#include "ed/vxed_command_stack.h"
#include "ed/vxed_output.h"
#include "ed/vxed_prompt.h"
#include "rx/vxdb_host_services.h"
#include "rx/vxrx_dynamic_linker.h"
#include "rx/vxrx_variables.h"
#include "vxtvq/vxtvq_markup.h"

namespace {

constexpr const char16_t* kGroup = u"VxTvqMarkupUi";
constexpr const char16_t* kCoreModule = u"VxTvqMarkupCore.tlm";

// An export of the loaded core module; null when the module or the name is missing.
void* coreExport(const char* name) {
  const VxString path = vxrxModuleFileName(vxrxModuleHandleOf(kCoreModule));
  if (path.isEmpty()) return nullptr;
  void* library = dlopen(path.toUtf8().c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!library) return nullptr;
  void* found = dlsym(library, name);
  dlclose(library);  // only the reference taken here: the module stays loaded
  return found;
}

std::string statusText(Vexo::ErrorStatus es) {
  return std::to_string(static_cast<int>(es));
}

// The overlays MARKUPSHOW made; they go before the module does.
std::vector<std::unique_ptr<VxDbTvqOverlay>>& overlays() {
  static std::vector<std::unique_ptr<VxDbTvqOverlay>> all;
  return all;
}

void markupShowCommand() {
  auto create = reinterpret_cast<CreateMarkupFn>(coreExport("CreateMarkup"));
  if (!create) return vxedFailCommand("The markup core module is not loaded.");
  VxTvqMarkupIdentifier id;
  if (!vxedPromptAnswered(vxedGetString(1, u"TVQ markup package: ", id.s0))) return;
  if (id.s0.isEmpty()) return vxedFailCommand("No file name.");
  int sheet = 1;
  vxedInitGet(VXRSG_NOZERO | VXRSG_NONEG, nullptr);
  if (!vxedPromptAnswered(vxedGetInt(u"Sheet number <1>: ", &sheet), true)) return;
  id.sheetNumber = sheet;
  id.s2 = VxString(u"review");
  id.s3 = VxString(u"vexo");
  id.s4 = VxString(VxRxVariablesDictionary::get()->getInt16(u"TILEMODE", 1) ? u"Model" : u"Layout1");
  id.s5 = VxString(u"reviewer");
  VxDbTvqOverlay* made = nullptr;
  const Vexo::ErrorStatus es = create(id, made);
  std::unique_ptr<VxDbTvqOverlay> overlay(made);
  if (es == Vexo::eOk) {
    overlays().push_back(std::move(overlay));
    vxutPuts(VxString(u"Markup shown.\n"));
    return;
  }
  if (!overlay) return vxedFailCommand("The markup could not be opened (status " + statusText(es) + ").");
  vxedFailCommand("The markup does not fit the current view (status " + statusText(es) + ").");
}

void markupClearCommand() {
  overlays().clear();
}

void markupLayersCommand() {
  auto setVisibility = reinterpret_cast<SetVexoVisibilityFn>(coreExport("SetVexoVisibility"));
  if (!setVisibility) return vxedFailCommand("The markup core module is not loaded.");
  vxedInitGet(0, u"Hide Show");
  VxString keyword;
  if (!vxedPromptAnswered(vxedGetKword(u"Drawing layers [Hide/Show]: ", keyword))) return;
  const Vexo::ErrorStatus es =
      setVisibility(keyword == VxString(u"Show"), vxdbHostApplicationServices()->workingDatabase());
  if (es != Vexo::eOk)
    vxedFailCommand("The drawing's layers could not be switched (status " + statusText(es) + ").");
}

void markupZoomCommand() {
  auto zoom = reinterpret_cast<TvqMarkupZoomFn>(coreExport("TvqMarkupZoom"));
  if (!zoom) return vxedFailCommand("The markup core module is not loaded.");
  double first[3], second[3];
  if (!vxedPromptAnswered(vxedGetPoint(nullptr, u"First corner of the markup: ", first))) return;
  if (!vxedPromptAnswered(vxedGetPoint(first, u"Opposite corner: ", second))) return;
  const Vexo::ErrorStatus es = zoom(first, second);
  if (es != Vexo::eOk) vxedFailCommand("Cannot zoom to that rectangle (status " + statusText(es) + ").");
}

// Reports the drawing's visibility as the core module tells it.
class VisibilityReport : public VxTvqMarkupEventSink {
public:
  void visibilityChanged(bool visible, VxDbDatabase*) override {
    vxutPuts(VxString(visible ? u"Drawing layers shown.\n" : u"Drawing layers hidden.\n"));
  }
};

struct Registration {
  VisibilityReport sink;
  VxTvqMarkupEventSource* source = nullptr;

  Registration() {
    if (VxEdCommandStack* stack = vxedCommandStack()) {
      stack->addCommand(kGroup, u"MARKUPSHOW", u"MARKUPSHOW", 0, markupShowCommand);
      stack->addCommand(kGroup, u"MARKUPCLEAR", u"MARKUPCLEAR", 0, markupClearCommand);
      stack->addCommand(kGroup, u"MARKUPLAYERS", u"MARKUPLAYERS", 0, markupLayersCommand);
      stack->addCommand(kGroup, u"MARKUPZOOM", u"MARKUPZOOM", 0, markupZoomCommand);
    }
    auto get = reinterpret_cast<GetVxTvqMarkupEventSourceFn>(coreExport("getVxTvqMarkupEventSource"));
    source = get ? get() : nullptr;
    if (source) {
      sink.next = source->first;
      source->first = &sink;
      ++source->count;
    }
  }
  ~Registration() {
    overlays().clear();
    if (source) {
      for (VxTvqMarkupEventSink** link = &source->first; *link; link = &(*link)->next)
        if (*link == &sink) {
          *link = sink.next;
          --source->count;
          break;
        }
    }
    if (VxEdCommandStack* stack = vxedCommandStack()) stack->removeGroup(kGroup);
  }
} g_registration;

}  // namespace
