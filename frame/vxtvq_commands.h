// The entry points of the subsystems that the frame calls: the handlers of the module's three
// commands (each without arguments or result) and the PDF import's service entries. The frame
// declares them and each subsystem defines its own, so the frame includes no subsystem header.
#pragma once

#include <memory>

#include "common/vx_string.h"
#include "vxtvq/vxtvq_core_services.h"

// "-PDFIMPORT": the command-line PDF import.
void pdfImportCommand();

namespace VxPdfZylText {
// "-PDFZYLTEXT": text recognition from the command line.
void pdfZylTextCLI();
// "PDFZYLTEXT": text recognition with its settings dialog.
void pdfZylTextCommand();
}  // namespace VxPdfZylText

// ---- the entry points of the import, for the frame's core service and its exported import.
namespace VxPdfImport {

// The service import: the import command with the caller's settings callback and a preset path;
// nothing without the PDF engine.
void runPdfImportWithSettings(const VxTvqMarkupCoreServices::ImportSettingsCallback& settingsCallback,
                              const char16_t* path);
// The exported import of one file from the command line: 0 when the page was imported, 1
// without the PDF engine or when the run failed, was cancelled or imported nothing. The caller
// turns a null path into its own status first.
int runPdfImportFromPath(const char16_t* path);
// The PDF file dialog: false when the dialog call itself failed; otherwise cancelled, or the path.
bool showPdfFileDialog(bool& cancelled, VxString& path, const char16_t* initialPath);
// A new settings object for the path, filled from the import's option variables; the caller
// owns it.
std::unique_ptr<IVxPdfImportSettings> importSettingsFromVariables(const VxString& path);

}  // namespace VxPdfImport
