// The PDF underlay file and the verification of a PDF path with its password roads.
#include "pdf_underlay_file.h"

#include "pdf_document_access.h"
#include "pdf_host_seams.h"
#include "pdf_underlay_sheets.h"
#include "rx/vxrx_variables.h"

namespace {

bool endsWithPdf(const VxString& path) {
  if (path.length() < 4) return false;
  return VxString(path.view().substr(path.length() - 4)).compareNoCase(VxString(u".pdf")) == 0;
}

// Dialogs may be shown unless the engine runs on a connected paper and FILEDIA reads 0.
bool passwordDialogsAllowed() {
  if (!VxPdf::currentEngine().isConnectedPaper()) return true;
  resbuf value;
  return !(vxedGetVar(u"FILEDIA", &value) == VXED_NORMAL && value.restype == VXRT_SHORT &&
           value.resval.rint == 0);
}

}  // namespace

Vexo::ErrorStatus VexoPdfFile::verifyPdfFile(const char16_t* path, const char16_t* callerPassword) {
  if (!path) return Vexo::eNotAPdfPath;
  const VxString pathText(path);
  if (!endsWithPdf(pathText)) return Vexo::eNotAPdfPath;
  if (!pdfHostSeams().pathAccessAllowed(pathText)) return Vexo::eFileAccessDenied;
  initPdfEngineOnce();
  pdfResourceModule();

  const bool dialogs = passwordDialogsAllowed();
  Vexo::ErrorStatus status = Vexo::eOk;
  std::unique_ptr<VxPdf::PDFDoc> doc =
      VxPdf::currentEngine().openPDFDocument(pathText.str(), [&](VxPdf::PDFSecurityHandler& handler) {
        if (!handler.isReadable()) {
          status = promptPdfDocumentPassword(handler, path, callerPassword, dialogs);
          if (status != Vexo::eOk) return;
        }
        if (handler.hasFullPermissions()) return;
        status = promptPdfPermissionsPassword(handler, path, callerPassword, dialogs);
      });
  if (!doc && status == Vexo::eOk) status = Vexo::eInvalidInput;
  doc.reset();
  return status;
}

VexoPdfFile::VexoPdfFile(std::shared_ptr<RNZ::CKyPrinterToolkit> toolkit, const VxString& path)
    : m_toolkit(std::move(toolkit)), m_path(path) {
  initPdfEngineOnce();
  pdfResourceModule();
}

VexoPdfFile::~VexoPdfFile() = default;

int VexoPdfFile::sheetCount() const {
  if (m_pageCount == 0) {
    if (std::unique_ptr<VxPdf::PDFDoc> doc = vxdbOpenVerifiedPdfFile(m_path)) m_pageCount = doc->pageCount();
  }
  return m_pageCount > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(m_pageCount);
}

Vexo::ErrorStatus VexoPdfFile::sheetAt(int index, std::unique_ptr<VxDbUnderlayItem>& item) const {
  if (index < 0 || index >= sheetCount()) return Vexo::eIndexOutOfRange;
  std::unique_ptr<VxDbUnderlayItem> sheet =
      makePdfUnderlaySheet(m_toolkit, static_cast<std::uint32_t>(index) + 1, m_path);
  if (!sheet) return Vexo::ePageMissing;
  item = std::move(sheet);
  return Vexo::eOk;
}

Vexo::ErrorStatus VexoPdfFile::sheetByName(const char16_t* name,
                                           std::unique_ptr<VxDbUnderlayItem>& item) const {
  // Read as a decimal integer: leading blanks, a sign, then digits; anything else reads as 0.
  long long number = 0;
  const char16_t* p = name;
  while (p && (*p == u' ' || *p == u'\t')) ++p;
  const bool negative = p && *p == u'-';
  if (p && (*p == u'-' || *p == u'+')) ++p;
  for (; p && *p >= u'0' && *p <= u'9'; ++p) {
    number = number * 10 + (*p - u'0');
    if (number > 0x7FFFFFFF) return Vexo::eIndexOutOfRange;
  }
  if (negative) number = -number;
  if (number == 0) return Vexo::eInvalidInput;
  return sheetAt(static_cast<int>(number - 1), item);
}
