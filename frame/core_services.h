// The module's core service object "VxTvqMarkupCoreServices" for its user-interface module,
// and the PDF page listing behind it: synchronous into a list, or on a pooled background task
// whose pages, end and handler deletion come back on the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>

#include "common/vx_status.h"
#include "pal/pal_resource.h"
#include "pdf/pdf_interop.h"
#include "rx/vxrx_dictionary.h"
#include "vxtvq/vxtvq_core_services.h"

namespace VxTvqCore {

// The one service object (runtime class "VxTvqMarkupCoreServicesImp", parent "VxRxService").
class VxTvqMarkupCoreServicesImp : public VxRxService, public VxTvqMarkupCoreServices {
public:
  static VxTvqMarkupCoreServicesImp& instance();
  // The class registered at start-up, looked up by name and kept in the module state.
  VxRxClass* isA() const override;

  // Null without the PDF engine; else settings filled from the import variables.
  std::unique_ptr<IVxPdfImportSettings> getPdfImportSettings(const char16_t* path) override;
  // The file dialog under the module's resources; true and the path when one was chosen.
  bool selectPdfFile(VxString& path, const char16_t* initialFileName) override;
  // Checks (engine present, valid settings, verified file), then lists on the calling thread;
  // every page is in the list before the call returns. The number of pages, 0 on failure.
  std::uint32_t getPdfPages(std::list<PdfPageInfo>& pages, const char16_t* path,
                            const GetPdfPagesSettings& settings) override;
  // The same checks, then a background task; true when it was started. The handler is
  // deleted on the user-interface thread in every case.
  bool getPdfPagesAsync(const char16_t* path, const GetPdfPagesSettings& settings,
                        std::unique_ptr<IGetPdfPagesHandler> handler) override;
  void importPdf(const ImportSettingsCallback& settingsCallback, const char16_t* path) override;

private:
  VxTvqMarkupCoreServicesImp() = default;
};

}  // namespace VxTvqCore

// Calls the work at once on the user-interface thread; elsewhere posts a copy of it to the
// host's user-interface dispatcher and returns.
void runOnUiThread(std::function<void()> work);

// Where a listing hands its pages: straight to the handler on the calling thread, or through
// runOnUiThread.
enum class PdfPageDelivery { Direct, UiThread };

// The listing loop over one document opened with the one password. Pages go to the handler in
// page order; when the listing cannot be completed (no document, last page beyond the count,
// stopped at unload) the handler's onListingFailed is told instead. The document is closed on
// every way out. Returns the number of pages delivered.
std::uint32_t getPagesWorker(const VxString& path, const VxString& password,
                             const VxTvqMarkupCoreServices::GetPdfPagesSettings& settings,
                             std::shared_ptr<VxTvqMarkupCoreServices::IGetPdfPagesHandler> handler,
                             PdfPageDelivery delivery);

// A new 32-bit bitmap of the page at the given height (width from the page, capped by the
// limit when above 0); null for height 0, no page, or when it cannot be rendered.
VxTvqMarkupCoreServices::PdfPageImage makePdfPageImage(VxPdf::PDFPage* page, std::uint32_t height,
                                                       std::uint32_t widthLimit);

// The status-bar progress of a listing: shown only for more than two pages on the
// user-interface thread, with resource text 4000 formatted with the page count.
class PdfPagesProgressMeter {
public:
  PdfPagesProgressMeter(std::uint32_t first, std::uint32_t last);
  PdfPagesProgressMeter(const PdfPagesProgressMeter&) = delete;
  PdfPagesProgressMeter& operator=(const PdfPagesProgressMeter&) = delete;
  ~PdfPagesProgressMeter();
  bool active() const { return m_active; }
  void setPosition(std::uint32_t page);

private:
  bool m_active = false;
};

// Makes a resource module the current one for a scope (a dialog); a null handle does nothing.
class CTemporaryResourceOverride {
public:
  explicit CTemporaryResourceOverride(VxResourceModule* handle);
  CTemporaryResourceOverride(const CTemporaryResourceOverride&) = delete;
  CTemporaryResourceOverride& operator=(const CTemporaryResourceOverride&) = delete;
  virtual ~CTemporaryResourceOverride();

private:
  VxResourceModule* m_previous = nullptr;
  bool m_saved = false;
};

// The exported import of one PDF file: eMissingPrerequisite for a null path, else the
// import's status.
extern "C" int vxedPdfImport(const char16_t* path);

// Background listings: how many were started and have not finished (tests).
std::size_t pdfListingsRunning();
