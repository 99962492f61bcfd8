// The PDF engine the module talks to: the MuPDF engine of "VxPDFInterop.dll", unless a test
// has put the scripted fake engine in its place. Every PDF road of the module goes through it.
#pragma once

#include "pdf/pdf_interop.h"

namespace VxPdf = Brenmoor::Quarnix::PDFInterop;

// The engine in use; never null.
VxPdf::PDFEngine& modulePdfEngine();
// Puts another engine in place of MuPDF (null: MuPDF again). Not owned; for tests.
void setModulePdfEngine(VxPdf::PDFEngine* engine);
