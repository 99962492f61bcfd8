// PDF document access: engine start, the two password roads with their dialogs and retry
// boxes, the remembered password, the host's password list, and page count and list.
#include "pdf_document_access.h"

#include <mutex>

#include "pal/pal_thread.h"
#include "pdf_host_seams.h"
#include "pdf_password_dialogs.h"
#include "pdf_underlay_file.h"
#include "rx/vxrx_password_list.h"
#include "vxtvq_frame.h"

namespace {

// Message numbers of the refused-password box.
constexpr unsigned kMsgPasswordRefused = 318;
constexpr unsigned kMsgPasswordRefusedCaption = 319;

std::mutex g_passwordMutex;  // guards the remembered and the default password
VxString g_rememberedPassword;
VxString g_defaultPassword;
bool g_defaultPasswordRead = false;

VxResourceModule* g_pdfResourceModule = nullptr;

// Releases the resource module when the module is unmapped. Made after the host's loader
// has its state, so that it is destroyed before that state.
struct PdfResourceModuleRelease {
  ~PdfResourceModuleRelease() {
    if (g_pdfResourceModule) VxUtResource::freeDll(g_pdfResourceModule, 0);
    g_pdfResourceModule = nullptr;
  }
};

std::unique_ptr<VexoPdfFile> g_currentPdfFile;

VxString loadPdfText(unsigned id) {
  VxString text;
  text.loadString(VxRxResourceInstance(pdfResourceModule()), id);
  return text;
}

// A password the caller or the user gave was accepted: remember it and list it with the host.
Vexo::ErrorStatus acceptPassword(const VxString& password) {
  setRememberedPdfPassword(password);
  addToHostPasswordList(password.c_str());
  return Vexo::eOk;
}

// The refused-password box: true when the user asks to retry.
bool askRetry() {
  return pdfHostSeams().messageBox(loadPdfText(kMsgPasswordRefused), loadPdfText(kMsgPasswordRefusedCaption),
                                   kPdfBoxRetryCancelWarning) == kPdfBoxAnswerRetry;
}

// The step that tries the default password (when one is set). The host's own list is tried
// in the same step, so a file opened once this session opens again silently.
bool tryDefaultPassword(PDFFileCallback& callback) {
  VxString password = pdfDefaultPassword();
  const bool accepted = callback.open(password.isEmpty() ? nullptr : password.c_str(), 0) == Vexo::eOk;
  vxdbWipePassword(password.str());
  // The default password is not put into the host list; a listed one is there already.
  if (accepted) setRememberedPdfPassword(callback.acceptedPassword());
  return accepted;
}

bool tryPassword(PDFFileCallback& callback, const VxString& password) {
  if (password.isEmpty()) return false;
  return callback.attemptPassword(password.c_str()) == Vexo::eOk;
}

// Shows one password dialog; false when it could not be shown or the user cancelled.
bool askPassword(VxApHostDialog& dialog, VxApHostDialogPdfPasswordParams& params) {
  return dialog.showDialog(&params) == Vexo::eOk && params.returnCode() == 1;
}

// The security callback of the silent opens: the remembered password, when the document does
// not grant full permissions without one.
VxPdf::PdfSecurityCallback rememberedPasswordCallback() {
  return [](VxPdf::PDFSecurityHandler& handler) {
    if (handler.hasFullPermissions()) return;
    VxString password = rememberedPdfPassword();
    if (!password.isEmpty()) handler.tryPassword(password.str());
    vxdbWipePassword(password.str());
  };
}

// Runs the steps shared by the page count and list: a current file for the step, the
// verification, and the silent open. The document and the current file go on every way out.
template <class Body>
auto withVerifiedDocument(const char16_t* path, Body&& body) {
  const VxString pathText(path);
  createCurrentPdfFile(pathText);
  struct CurrentFileGuard {
    ~CurrentFileGuard() { deleteCurrentPdfFile(); }
  } guard;
  const Vexo::ErrorStatus verified = VexoPdfFile::verifyPdfFile(path, nullptr);
  std::unique_ptr<VxPdf::PDFDoc> doc;
  if (verified == Vexo::eOk) doc = vxdbOpenVerifiedPdfFile(pathText);
  return body(verified, doc.get());
}

}  // namespace

PDFFileCallback::~PDFFileCallback() {
  vxdbWipePassword(m_accepted.str());
}

Vexo::ErrorStatus PDFFileCallback::attemptPassword(const char16_t* password) {
  m_result = Vexo::eWrongPassword;
  if (!password || !m_handler.tryPassword(std::u16string(password))) return Vexo::eWrongPassword;
  if (m_ownerRightsWanted && !m_handler.hasFullPermissions()) return Vexo::eWrongPassword;
  vxdbWipePassword(m_accepted.str());
  m_accepted = VxString(password);
  m_result = Vexo::eOk;
  return Vexo::eOk;
}

VxString rememberedPdfPassword() {
  std::lock_guard<std::mutex> lock(g_passwordMutex);
  return g_rememberedPassword;
}

void setRememberedPdfPassword(const VxString& password) {
  std::lock_guard<std::mutex> lock(g_passwordMutex);
  vxdbWipePassword(g_rememberedPassword.str());
  g_rememberedPassword = password;
}

void clearRememberedPdfPassword() {
  std::lock_guard<std::mutex> lock(g_passwordMutex);
  vxdbWipePassword(g_rememberedPassword.str());
}

PdfEngineThreadSession::PdfEngineThreadSession()
    : m_started(!Brenmoor::Quarnix::PAL::Thread::isMainThread()) {
  if (m_started) VxPdf::currentEngine().Initialize(std::u16string());
}

PdfEngineThreadSession::~PdfEngineThreadSession() {
  if (m_started) VxPdf::currentEngine().Terminate();
}

VxString pdfDefaultPassword() {
  std::lock_guard<std::mutex> lock(g_passwordMutex);
  if (!g_defaultPasswordRead) {
    g_defaultPassword = pdfHostSeams().readProfileString(u"VxTvqMarkupCore", u"PdfDefaultPassword");
    g_defaultPasswordRead = true;
  }
  return g_defaultPassword;
}

void setPdfDefaultPassword(const VxString& password) {
  std::lock_guard<std::mutex> lock(g_passwordMutex);
  vxdbWipePassword(g_defaultPassword.str());
  g_defaultPassword = password;
  g_defaultPasswordRead = true;
}

VxResourceModule* pdfResourceModule() {
  static std::mutex loading;
  std::lock_guard<std::mutex> lock(loading);
  if (!g_pdfResourceModule) {
    g_pdfResourceModule = VxUtResource::loadDll(kResourceModuleName, 0, 0);
    static PdfResourceModuleRelease release;
  }
  return g_pdfResourceModule;
}

void initPdfEngineOnce() {
  // Other threads run their own engine sessions (PdfEngineThreadSession).
  if (!Brenmoor::Quarnix::PAL::Thread::isMainThread()) return;
  VxTvqModuleState& state = vxtvqModuleState();
  if (state.pdfEngineInitialised) return;
  VxPdf::currentEngine().Initialize(std::u16string());
  state.pdfEngineInitialised = true;
}

std::unique_ptr<VxPdf::PDFDoc> vxdbOpenVerifiedPdfFile(const VxString& path) {
  return VxPdf::currentEngine().openPDFDocument(path.str(), rememberedPasswordCallback());
}

void addToHostPasswordList(const char16_t* password) {
  vxdbHostPasswordList()->addFront(password);
}

Vexo::ErrorStatus promptPdfDocumentPassword(VxPdf::PDFSecurityHandler& handler, const char16_t* path,
                                            const char16_t* callerPassword, bool dialogsAllowed) {
  PDFFileCallback callback(path, handler, false);
  if (tryDefaultPassword(callback)) return Vexo::eOk;
  const VxString caller(callerPassword);
  for (;;) {
    if (tryPassword(callback, caller)) return acceptPassword(caller);
    if (!dialogsAllowed) return Vexo::eWrongPassword;
    VxApHostDialogPdfPasswordParams params;
    params.setPath(path);
    params.denyPwd(VxPdf::currentEngine().denyPWDProtectedPDF());
    if (!askPassword(VxApHostDialogPdfDocPwd::instance(), params)) return Vexo::eWrongPassword;
    if (tryPassword(callback, params.getPdfPwd())) return acceptPassword(params.getPdfPwd());
    if (!askRetry()) return Vexo::eWrongPassword;
  }
}

Vexo::ErrorStatus promptPdfPermissionsPassword(VxPdf::PDFSecurityHandler& handler, const char16_t* path,
                                               const char16_t* callerPassword, bool dialogsAllowed) {
  PDFFileCallback callback(path, handler, true);
  if (tryDefaultPassword(callback)) return Vexo::eOk;
  const VxString caller(callerPassword);
  if (tryPassword(callback, caller)) return acceptPassword(caller);
  if (!dialogsAllowed) return Vexo::eWrongPassword;
  for (;;) {
    VxApHostDialogPdfPasswordParams params;
    params.setPath(path);
    if (!askPassword(VxApHostDialogPdfPermsPwd::instance(), params)) return Vexo::eWrongPassword;
    if (tryPassword(callback, params.getPdfPwd())) return acceptPassword(params.getPdfPwd());
    if (!askRetry()) return Vexo::eWrongPassword;
  }
}

VexoPdfFile* currentPdfFile() {
  return g_currentPdfFile.get();
}

void createCurrentPdfFile(const VxString& path) {
  g_currentPdfFile = std::make_unique<VexoPdfFile>(pdfHostSeams().createPrinterToolkit(), path);
}

void deleteCurrentPdfFile() {
  g_currentPdfFile.reset();
}

Vexo::ErrorStatus getVerifiedPdfPageCount(const char16_t* path, std::uint32_t& count) {
  return withVerifiedDocument(path, [&](Vexo::ErrorStatus verified, VxPdf::PDFDoc* doc) {
    if (verified != Vexo::eOk) return verified;
    if (!doc) return Vexo::eCannotOpenFile;
    count = doc->pageCount();
    return Vexo::eOk;
  });
}

bool getPdfPageList(const char16_t* path, std::vector<std::uint32_t>& pages) {
  return withVerifiedDocument(path, [&](Vexo::ErrorStatus verified, VxPdf::PDFDoc* doc) {
    if (verified != Vexo::eOk) return false;
    if (!doc) return true;
    const std::uint32_t count = doc->pageCount();
    pages.reserve(pages.size() + count);
    for (std::uint32_t number = 1; number <= count; ++number) {
      std::unique_ptr<VxPdf::PDFPage> page;
      doc->getPage(page, static_cast<int>(number));
      if (page) pages.push_back(number);
    }
    return true;
  });
}

int pdfCountPages(const VxString& path) {
  return withVerifiedDocument(path.c_str(), [&](Vexo::ErrorStatus verified, VxPdf::PDFDoc* doc) {
    if (verified != Vexo::eOk || !doc) return 0;
    const std::uint32_t count = doc->pageCount();
    return count > 0x7FFFFFFFu ? 0 : static_cast<int>(count);
  });
}
