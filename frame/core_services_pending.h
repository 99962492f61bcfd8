// The import entry points the core services forward to. They belong to the PDF import; until
// it is built they are stand-ins here that fail with the missing-prerequisite status and say so.
#pragma once

#include "common/vx_string.h"
#include "include/vxtvq/vxtvq_core_services.h"

// The PDF file dialog: false when the dialog call itself failed; otherwise cancelled, or the path.
bool showPdfFileDialog(bool& cancelled, VxString& path, const char16_t* initialPath);
// The service import: the import command with the caller's settings callback and a preset path.
void runPdfImportWithSettings(const VxTvqMarkupCoreServices::ImportSettingsCallback& settingsCallback,
                              const char16_t* path);
// The exported import of one file from the command line; its status.
int runPdfImportFromPath(const char16_t* path);
