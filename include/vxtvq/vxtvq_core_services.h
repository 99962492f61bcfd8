// VxTvqMarkupCoreServices: the service "VxTvqMarkupCoreServices" that the module registers for
// its user-interface module: import settings, PDF file selection, page listing (synchronous,
// and in the background with the pages delivered on the user-interface thread) and import.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "common/vx_string.h"
#include "vxtvq/vxtvq_pdf_import_settings.h"

class VxTvqMarkupCoreServices {
public:
  // A device-independent bitmap in one block: a 40-byte BITMAPINFOHEADER, then its pixels.
  using PdfPageImage = std::shared_ptr<const std::vector<std::uint8_t>>;

  // What a page listing is to produce. Valid: first = last = 0 (every page), or
  // 1 <= first <= last.
  struct GetPdfPagesSettings {
    std::uint32_t firstPage = 0;         // 1-based; 0 = all pages
    std::uint32_t image1Height = 0;      // pixels; 0 = no image 1
    std::uint32_t lastPage = 0;          // 1-based, inclusive; 0 when firstPage is 0
    std::uint32_t image1WidthLimit = 0;  // pixels; below 1 = no limit
    std::uint32_t imagePageLimit = 0;    // images only for documents of at most this many pages; 0 = no limit
    std::uint32_t image2Height = 0;
    std::uint32_t image2WidthLimit = 0;

    bool isValid() const {
      return (firstPage == 0 && lastPage == 0) || (firstPage >= 1 && firstPage <= lastPage);
    }
  };

  // One listed page. Copies share the images.
  struct PdfPageInfo {
    std::uint32_t pageNumber = 0;  // 1-based
    VxString label;                // the document's label, else the number in decimal
    PdfPageImage image1;           // null when not made
    double size1 = 0.0;            // first value of the page's size pair (the extent along y)
    std::uint64_t reserved = 0;
    double size2 = 0.0;      // second value (the extent along x)
    double rotation = 0.0;   // degrees: 0, 90, 180, 270 (other engine codes as their number)
    double unitScale = 0.0;  // page unit scale; 0 when the page has none
    PdfPageImage image2;
    double userUnit = 0.0;  // as the engine reports it
  };

  // The caller's page sink. onPage and the handler's deletion run on the user-interface thread,
  // in posting order; isCancelled may be called on a worker thread and must be safe there.
  class IGetPdfPagesHandler {
  public:
    virtual ~IGetPdfPagesHandler() = default;
    virtual void onPage(const PdfPageInfo& page) = 0;
    virtual bool isCancelled() { return false; }
    // Called once, instead of any further page, when the listing could not be completed (the
    // document no longer opens, the last page is beyond the count, or it was stopped at
    // unload). A listing the handler cancelled itself is not a failure. Nothing by default.
    virtual void onListingFailed() {}
  };

  // A handler that hands each page to one callable; not cancellable.
  class GetPdfPagesCallback : public IGetPdfPagesHandler {
  public:
    explicit GetPdfPagesCallback(std::function<void(const PdfPageInfo&)> callback)
        : m_callback(std::move(callback)) {}
    // Calls the callable (an empty one raises std::bad_function_call).
    void onPage(const PdfPageInfo& page) override { m_callback(page); }

  private:
    std::function<void(const PdfPageInfo&)> m_callback;
  };

  // Receives the import settings object of the service import; true to go on.
  using ImportSettingsCallback = std::function<bool(IVxPdfImportSettings*)>;

  virtual ~VxTvqMarkupCoreServices() = default;
  // 0: a new import settings object for the path, filled from the import system variables (the
  // caller owns it); null without the PDF engine.
  virtual std::unique_ptr<IVxPdfImportSettings> getPdfImportSettings(const char16_t* path) = 0;
  // 1: lets the user pick a PDF file; true and the path when one was chosen.
  virtual bool selectPdfFile(VxString& path, const char16_t* initialFileName) = 0;
  // 2: lists the pages into the list (emptied first); the number listed, 0 on any failure.
  virtual std::uint32_t getPdfPages(std::list<PdfPageInfo>& pages, const char16_t* path,
                                    const GetPdfPagesSettings& settings) = 0;
  // 3: lists the pages in the background; true when the listing was started. The service owns
  // the handler from the call on (also when it returns false) and deletes it on the
  // user-interface thread.
  virtual bool getPdfPagesAsync(const char16_t* path, const GetPdfPagesSettings& settings,
                                std::unique_ptr<IGetPdfPagesHandler> handler) = 0;
  // 4: runs the import of the file with the caller's settings callback.
  virtual void importPdf(const ImportSettingsCallback& settingsCallback, const char16_t* path) = 0;
};
