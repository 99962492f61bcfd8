// The handlers of the module's three commands, each without arguments or result.
#pragma once

// "-PDFIMPORT": the command-line PDF import.
void pdfImportCommand();

namespace VxPdfZylText {
// "-PDFZYLTEXT": text recognition from the command line.
void pdfZylTextCLI();
// "PDFZYLTEXT": text recognition with its settings dialog.
void pdfZylTextCommand();
}  // namespace VxPdfZylText
