// Interim forms of the clean-up passes that the import pipeline runs after the append (sub-area
// clip, layer colours, joins, solid-fill erase and merge, block). Each does nothing yet, so the
// import keeps the converted entities as they were appended. This file is the one place to
// replace, pass by pass, as the passes are built.
#include "pdfimport/ky_pdf_to_krt.h"

Vexo::ErrorStatus KyPdfToKrt::clipToImportArea() { return Vexo::eOk; }

void KyPdfToKrt::applyLayerColors() {}

void KyPdfToKrt::joinPass() {}

void KyPdfToKrt::eraseSolidFills() {}

Vexo::ErrorStatus KyPdfToKrt::mergeSolidFills(VxDbDatabase*) { return Vexo::eOk; }

void KyPdfToKrt::joinPassTwoLists() {}

void KyPdfToKrt::createBlockFromImport(VxDbDatabase*) {}
