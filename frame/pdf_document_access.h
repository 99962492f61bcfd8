// PDF document access with passwords: every road into a PDF file passes here. It checks that a
// path is an accessible PDF, starts the PDF engine once on the user-interface thread, opens
// documents through the engine's password callback, runs the password dialogs with their
// retry boxes, remembers the last password that worked (in memory only) and feeds accepted
// passwords to the host's password list.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/vx_status.h"
#include "common/vx_string.h"
#include "db/vxdb_underlay_file.h"
#include "pal/pal_resource.h"
#include "pdf/pdf_interop.h"

class VexoPdfFile;

// The password callback that the host's passworded-file protocol drives while a document is
// being opened: an attempt counts when the engine's security handler accepts the password and,
// when owner rights are wanted, grants full permissions afterwards.
class PDFFileCallback : public VxDbPasswordedFile {
public:
  PDFFileCallback(const char16_t* path, VxPdf::PDFSecurityHandler& handler, bool ownerRightsWanted)
      : m_path(path), m_handler(handler), m_ownerRightsWanted(ownerRightsWanted) {}
  ~PDFFileCallback() override;
  Vexo::ErrorStatus attemptPassword(const char16_t* password) override;
  const char16_t* filePath() const override { return m_path; }
  Vexo::ErrorStatus result() const { return m_result; }
  const VxString& acceptedPassword() const { return m_accepted; }

private:
  const char16_t* m_path;  // not owned
  Vexo::ErrorStatus m_result = Vexo::eOk;
  VxString m_accepted;
  VxPdf::PDFSecurityHandler& m_handler;
  bool m_ownerRightsWanted;
};

// --- The remembered password: the last one that opened a document, whichever road found it.
// Kept in memory only; never printed, logged or written. Safe to read from any thread.
VxString rememberedPdfPassword();
void setRememberedPdfPassword(const VxString& password);
// Forgets it (unload), overwriting the text.
void clearRememberedPdfPassword();

// --- The default password: a setting of the module in the user profile, empty unless the user
// set one (value "PdfDefaultPassword" of the key "VxTvqMarkupCore" under the product's root). It is tried
// first on both password roads while not empty; never logged or shown. Read once, then kept; set replaces the
// kept value.
VxString pdfDefaultPassword();
void setPdfDefaultPassword(const VxString& password);

// The resource module loaded by name for the password boxes and the PDF sheets; loaded on
// first need, released when the module is unmapped. Null when it cannot be loaded.
VxResourceModule* pdfResourceModule();

// Starts the PDF engine for the user-interface thread once (the module state's flag); does
// nothing on other threads.
void initPdfEngineOnce();

// The engine's session of a thread other than the user-interface thread, for the scope's
// lifetime (nothing on the user-interface thread, whose session lasts until unload).
class PdfEngineThreadSession {
public:
  PdfEngineThreadSession();
  PdfEngineThreadSession(const PdfEngineThreadSession&) = delete;
  PdfEngineThreadSession& operator=(const PdfEngineThreadSession&) = delete;
  ~PdfEngineThreadSession();

private:
  bool m_started;
};

// Opens a verified document with the remembered password only (no dialog); null on failure.
std::unique_ptr<VxPdf::PDFDoc> vxdbOpenVerifiedPdfFile(const VxString& path);

// The password roads, run from the engine's security callback: the default password (with the
// host's own list), the caller password, then the dialog with its retry box. Without dialogs
// the road ends where the dialog would be shown. 0 when a password opened the document (and it
// is remembered); eWrongPassword when refused, cancelled or not allowed.
Vexo::ErrorStatus promptPdfDocumentPassword(VxPdf::PDFSecurityHandler& handler, const char16_t* path,
                                            const char16_t* callerPassword, bool dialogsAllowed = true);
Vexo::ErrorStatus promptPdfPermissionsPassword(VxPdf::PDFSecurityHandler& handler, const char16_t* path,
                                               const char16_t* callerPassword, bool dialogsAllowed = true);

// Puts a password into the host's password list (each distinct password once; null ignored).
void addToHostPasswordList(const char16_t* password);

// The underlay file made for one page-count or page-list step; null between steps.
VexoPdfFile* currentPdfFile();
void createCurrentPdfFile(const VxString& path);
void deleteCurrentPdfFile();

// The page count of a verified PDF (dialogs may run): eOk and the count; the verification's
// status; eCannotOpenFile when the verified document does not open again.
Vexo::ErrorStatus getVerifiedPdfPageCount(const char16_t* path, std::uint32_t& count);
// The numbers of the pages the document returns, in order; false when verification failed.
bool getPdfPageList(const char16_t* path, std::vector<std::uint32_t>& pages);
// The page count, 0 on any failure (missing, damaged, not a PDF, password refused).
int pdfCountPages(const VxString& path);

// Ends the PDF work of the user-interface thread at unload: background page listings are
// cancelled and waited for, their pending deliveries dropped, the remembered password
// forgotten and the engine's user-interface-thread session terminated.
void endPdfEngineSession();
