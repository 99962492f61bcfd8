// Which PDF engine the module uses: MuPDF by default, a fake engine in tests.
#include "frame/pdf_engine_choice.h"

#include <atomic>

namespace {
std::atomic<VxPdf::PDFEngine*> g_engine{nullptr};
}

VxPdf::PDFEngine& modulePdfEngine() {
  VxPdf::PDFEngine* engine = g_engine.load();
  return engine ? *engine : VxPdf::mupdfEngine();
}

void setModulePdfEngine(VxPdf::PDFEngine* engine) { g_engine.store(engine); }
