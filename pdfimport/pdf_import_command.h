// The import command: finds out which PDF page to import and where (pre-selected underlay or
// file, page, placement or the settings dialog's values), then hands over to the pipeline.
// Reached through "-PDFIMPORT", the core service's import and the exported vxedPdfImport.
#pragma once

#include <cstdint>
#include <vector>

#include "common/vx_status.h"
#include "common/vx_string.h"
#include "db/vxdb_object.h"
#include "ge/vxge_point.h"
#include "vxtvq/vxtvq_core_services.h"

class VxPdfImportSettings;

// One run of the import; lives on the stack of its entry function. It never keeps a document
// open between steps: the page count, the jig and the import each open the file anew.
class CPdfImportCommand {
public:
  using SettingsCallback = VxTvqMarkupCoreServices::ImportSettingsCallback;

  explicit CPdfImportCommand(bool commandLine, const VxString& presetPath = VxString())
      : commandLine(commandLine), path(presetPath) {}
  virtual ~CPdfImportCommand() = default;

  // The whole command. settingsCallback null: page and placement are asked on the command line;
  // reAsk: a page beyond the count asks again. Its callers ignore the status.
  int run(const SettingsCallback* settingsCallback, bool reAsk);

  // ---- steps of the run (each sets cancelled when the user cancels)
  // Pick a PDF underlay, or choose the file keyword (Enter, "File", or an empty pick).
  int selectUnderlayOrFile(bool& fileChosen);
  // The file dialog; false only when the dialog call itself failed.
  bool selectFile();
  // The command-line file prompt; "~" switches useDialog on. False to end the run.
  bool promptForFile(bool& useDialog);
  // The page prompt with its "?" listing; false to end the run.
  bool promptForPage();
  int askPageNumber(int64_t& number, VxString& answer);
  int askListScope(bool& all, int64_t& page);
  void listPages(bool all, int64_t page);
  // The import of the page; retry tells that the page was out of range. True when something was
  // created.
  bool importPage(bool& retry);
  // The error box of a file that cannot be used (343, 344), or its text on the command line.
  void showImportError();
  // Places the page with the jig (all three stages, or the insertion point only). False when the
  // page cannot be opened or the user cancelled (then cancelled is set).
  bool runJig(bool allStages);
  std::unique_ptr<VxPdfImportSettings> createSettings() const;
  void applySettings(const VxPdfImportSettings& settings);

  // ---- data model
  bool commandLine;
  bool cancelled = false;
  uint32_t page = 0;
  VxString pageText;  // the page number as the user typed it
  double scale = 1.0;
  double rotation = 0.0;
  VxGePoint3d insertionPoint;
  VxString path;
  VxDbObjectId underlay;
  uint32_t pageCount = 0;  // from the verified file; unknown (every page passes) with a preset path
};

// Handler of "-PDFIMPORT" (declared for the frame in frame/vxtvq_commands.h): nothing without the
// PDF engine.
void pdfImportCommand();

// False when the running command has no dialogs (command version below 1); true when FILEDIA
// cannot be read; else FILEDIA is non-zero.
bool isFileDialogAllowed();
// True when the environment variable VXCORECONSOLE equals "Y" ignoring case; read once.
bool isCoreConsole();
// Asks for an existing PDF path at the command line ("~" is handed back as it stands);
// non-zero when cancelled.
int promptForPdfPath(const VxString& prompt, VxString& answer);
// The no-data task dialog; its wording depends on rasterOnly.
void showNoDataImportedDialog(bool rasterOnly);
