// The MuPDF engine object of VxPDFInterop.dll and the engine's free functions.
#include <atomic>

#include "pdf/mupdf_bands.h"
#include "pdf/mupdf_context.h"
#include "pdf/mupdf_document.h"

namespace Brenmoor::Quarnix::PDFInterop {
namespace {

// Puts the MuPDF functions behind the PDFEngine interface and routes the free functions to
// whichever engine is current. Each free call looks the engine up afresh, so one set between
// Initialize and Terminate receives a Terminate for a start it never saw. The render thread count
// bypasses this choice and goes straight to the band code.
class MuEngine : public PDFEngine {
public:
  bool Initialize(const std::u16string&) override { return Mu::initializeThread(); }
  void Terminate() override { Mu::terminateThread(); }
  std::unique_ptr<PDFDoc> openPDFDocument(const std::u16string& path,
                                          const PdfSecurityCallback& callback) override {
    return Mu::openDocument(path, callback);
  }
  std::unique_ptr<PDFDoc> openPDFDocument(const std::u16string& path,
                                          const std::u16string& password) override {
    return Mu::openDocument(path, [&password](PDFSecurityHandler& handler) {
      // The password is tried only if it can add something. Its result is ignored because
      // openDocument checks readability itself, so a wrong password still opens a readable file
      // with limited rights.
      if (!handler.isReadable() || !handler.hasFullPermissions()) handler.tryPassword(password);
    });
  }
  // This host has no connected-paper mode and allows password-protected files.
  bool isConnectedPaper() const override { return false; }
  bool denyPWDProtectedPDF() const override { return false; }
  std::string lastError() const override { return Mu::lastError(); }
};

// Not owned: an engine set here must outlive its use. Null selects the MuPDF engine.
std::atomic<PDFEngine*> g_current{nullptr};

}  // namespace

PDFEngine& mupdfEngine() {
  // Built on first use, once even when several threads arrive together.
  static MuEngine engine;
  return engine;
}

PDFEngine& currentEngine() {
  PDFEngine* engine = g_current.load();
  return engine ? *engine : mupdfEngine();
}

void setCurrentEngine(PDFEngine* engine) {
  g_current.store(engine);
}

bool Initialize(const std::u16string& folder) {
  return currentEngine().Initialize(folder);
}
void Terminate() {
  currentEngine().Terminate();
}
std::unique_ptr<PDFDoc> openPDFDocument(const std::u16string& path, const PdfSecurityCallback& callback) {
  return currentEngine().openPDFDocument(path, callback);
}
std::unique_ptr<PDFDoc> openPDFDocument(const std::u16string& path, const std::u16string& password) {
  return currentEngine().openPDFDocument(path, password);
}
bool isConnectedPaper() {
  return currentEngine().isConnectedPaper();
}
bool denyPWDProtectedPDF() {
  return currentEngine().denyPWDProtectedPDF();
}
unsigned renderThreads() {
  return Mu::bandThreads();
}
void setRenderThreads(unsigned threads) {
  Mu::setBandThreads(threads);
}

}  // namespace Brenmoor::Quarnix::PDFInterop
