// vexo: the host's console variant. It starts the platform, loads the module through the
// dynamic linker, runs command lines from a script or the terminal (answering prompts from the
// same input) and unloads the module at the end.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ed/vxed_command_stack.h"
#include "ed/vxed_editor.h"
#include "ed/vxed_input.h"
#include "ed/vxed_output.h"
#include "pal/pal_package.h"
#include "rx/vxdb_host_services.h"
#include "rx/vxrx_dynamic_linker.h"

namespace fs = std::filesystem;

namespace {

// 2 means that the console stopped before its first command. 1 means that at least one command was
// unknown, failed or was cancelled, even if later ones succeeded.
enum ExitCode { kAllRan = 0, kCommandFailed = 1, kCannotStart = 2 };

const char* const kUsage =
    "usage: vexo [--script FILE] [--open DRAWING] [--module FILE] [--resources DIR]\n"
    "            [--support DIR]... [--help]\n"
    "Runs command lines from FILE (or the terminal) with the module loaded.\n"
    "  --script FILE     read commands and answers from FILE\n"
    "  --open DRAWING    open DRAWING as the working drawing; its folder is searched first\n"
    "  --module FILE     the module to load (default: VxTvqMarkupCore.tlm beside vexo)\n"
    "  --resources DIR   the resource folder (default: res beside vexo)\n"
    "  --support DIR     a folder of the host's file search (repeatable)\n";

// An empty string means that the option was not given, and main then uses its default. A repeated
// option keeps its last value, except for support folders, which add up in the order given.
struct Options {
  std::string script, drawing, module, resources;
  std::vector<std::string> support;
};

// False (after a message) for an unknown option or a missing value; help sets wantHelp.
bool parseOptions(int argc, char** argv, Options& o, bool& wantHelp) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Help ends the parsing at once, so later arguments are not checked, but a bad argument before
    // it is still reported as an error.
    if (arg == "--help" || arg == "-h") {
      wantHelp = true;
      return true;
    }
    std::string* target = nullptr;
    if (arg == "--script")
      target = &o.script;
    else if (arg == "--open")
      target = &o.drawing;
    else if (arg == "--module")
      target = &o.module;
    else if (arg == "--resources")
      target = &o.resources;
    // A null target stands for two cases: --support, whose values go to a list, and an unknown
    // option. Only the second is refused here.
    if (!target && arg != "--support") {
      std::fprintf(stderr, "vexo: unknown option %s\n%s", arg.c_str(), kUsage);
      return false;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "vexo: %s needs a value\n", arg.c_str());
      return false;
    }
    if (target)
      *target = argv[++i];
    else
      o.support.push_back(argv[++i]);
  }
  return true;
}

// The link leads to the running program, so its resources and modules are found beside it whatever
// the current folder is. If it cannot be read, the result is an empty path and the default names
// become relative to the current folder.
fs::path programFolder() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path();
}

// The path is cleaned as text without looking at the disk: "/a/b/../res" becomes "/a/res". If no
// absolute path can be made, the text is used as given.
std::string absolute(const std::string& p) {
  std::error_code ec;
  fs::path a = fs::absolute(p, ec);
  return ec ? p : a.lexically_normal().string();
}

// Runs command lines until the input ends; the exit code.
int commandLoop() {
  VxEdInput& input = VxEdInput::current();
  VxEdCommandStack* stack = vxedCommandStack();
  int result = kAllRan;
  std::string name;
  for (;;) {
    if (input.interactive()) {
      std::fputs("Command: ", stdout);
      std::fflush(stdout);
    }
    if (!input.nextCommand(name)) break;
    if (!input.interactive()) std::printf("Command: %s\n", name.c_str());
    VxString utf16 = VxString::fromUtf8(name);
    VxEdCommand* command = stack ? stack->lookupCmd(utf16) : nullptr;
    if (!command) {
      std::printf("Unknown command \"%s\".\n", name.c_str());
      // The rest of the line was meant as answers to this command. Without dropping it, a mistyped
      // "ZOOMM Extents" would go on to try "Extents" as a command.
      input.discardLine();
      result = kCommandFailed;
      continue;
    }
    VxEdCommandOutcome outcome = vxedRunCommand(command);
    // A command that does not complete loses the rest of its line too, and the loop goes on with
    // the next line. The result is only ever set to failed, so a later success does not hide it.
    if (outcome != VxEdCommandOutcome::completed) {
      if (outcome == VxEdCommandOutcome::cancelled) std::printf("*Cancel*\n");
      input.discardLine();
      result = kCommandFailed;
    }
    // Output to a file or pipe is buffered, so it is flushed after each command to let a reader
    // follow the run.
    std::fflush(stdout);
  }
  if (input.interactive()) std::fputs("\n", stdout);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  vxedInstallBreakHandler();
  Options options;
  bool wantHelp = false;
  if (!parseOptions(argc, argv, options, wantHelp)) return kCannotStart;
  if (wantHelp) {
    std::fputs(kUsage, stdout);
    return kAllRan;
  }

  namespace PAL = Brenmoor::Quarnix::PAL;
  const fs::path here = programFolder();
  PAL::PackageUtils::setResDir(
      VxString::fromUtf8(options.resources.empty() ? (here / "res").string() : absolute(options.resources)));
  VxDbHostApplicationServices* services = vxdbHostApplicationServices();
  for (const auto& folder : options.support) services->addSupportFolder(VxString::fromUtf8(absolute(folder)));

  VxEdInput& input = VxEdInput::current();
  // Commands and their prompts read from this same input object, so the script has to be set
  // before the loop starts.
  if (!options.script.empty() && !input.setScriptFile(options.script)) {
    std::fprintf(stderr, "vexo: cannot read the script %s\n", options.script.c_str());
    return kCannotStart;
  }
  if (!options.drawing.empty()) {
    std::error_code ec;
    // The error code keeps a bad path from throwing, and a folder is refused as well as a missing
    // file.
    if (!fs::is_regular_file(options.drawing, ec)) {
      std::fprintf(stderr, "vexo: cannot find the drawing %s\n", options.drawing.c_str());
      return kCannotStart;
    }
    VxString drawing = VxString::fromUtf8(absolute(options.drawing));
    services->setDrawingPath(drawing);
    // The opener is registered by drawing_commands.cpp during static initialisation, before main
    // runs. Opening therefore goes through the same code as the OPEN command, which also prints
    // the reason for a failure.
    VxDbDrawingOpener open = vxdbDrawingOpener();
    if (!open) {
      std::fprintf(stderr, "vexo: this host cannot open drawings\n");
      return kCannotStart;
    }
    if (open(drawing) != Vexo::eOk) {
      std::fprintf(stderr, "vexo: cannot open the drawing %s\n", options.drawing.c_str());
      return kCannotStart;
    }
    vxDocManager()->workingDatabaseChanged();
  }

  VxRxDynamicLinker* linker = vxrxDynamicLinker();
  linker->setModuleFolder(here.string());
  vxedAddHostCommands();

  std::string module =
      options.module.empty() ? (here / "VxTvqMarkupCore.tlm").string() : absolute(options.module);
  // Without this module the console does not start. The user-interface module below is optional:
  // it is tried only beside the default module, and its result is ignored.
  if (!linker->loadModule(VxString::fromUtf8(module), true, false)) return kCannotStart;
  // The module's user-interface module, with the reviewer's markup commands, when it is there.
  const fs::path ui = here / "VxTvqMarkupUi.tlm";
  if (options.module.empty() && fs::exists(ui))
    (void)linker->loadModule(VxString::fromUtf8(ui.string()), false, false);

  int result = commandLoop();
  // Modules are unloaded while the drawings still exist: drawing_commands.cpp keeps them in a
  // static list, which is destroyed only after main returns.
  linker->unloadAll();
  std::fflush(stdout);
  return result;
}
