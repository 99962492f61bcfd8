// The core service object and the PDF page listing: checks, the listing loop, background
// tasks with their futures, delivery on the user-interface thread and the end at unload.
#include "core_services.h"

#include <atomic>
#include <future>
#include <mutex>
#include <vector>

#include "pal/pal_thread.h"
#include "pdf_document_access.h"
#include "pdf_host_seams.h"
#include "pdf_page_scale.h"
#include "pdf_underlay_file.h"
#include "pdf_underlay_sheets.h"
#include "rx/vxrx_password_list.h"
#include "vxtvq_commands.h"
#include "vxtvq_frame.h"

namespace PAL = Brenmoor::Quarnix::PAL;
using Services = VxTvqMarkupCoreServices;

namespace {

constexpr unsigned kMsgListingPages = 4000;

// The background listings of the module: their futures, and the stop flag of unload. While
// stopping, tasks end at their next page and posted pages are dropped instead of delivered.
struct PdfListings {
  std::mutex mutex;
  std::vector<std::future<void>> futures;
  std::atomic<bool> stopping{false};
  std::atomic<std::size_t> running{0};

  // Waits for every task (also when the module is unmapped).
  ~PdfListings() { waitAll(); }
  void waitAll() {
    std::vector<std::future<void>> done;
    {
      std::lock_guard<std::mutex> lock(mutex);
      done.swap(futures);
    }
    for (std::future<void>& f : done)
      if (f.valid()) f.wait();
  }
};

PdfListings& listings() {
  static PdfListings l;
  return l;
}

// The listing checks shared by both operations; the password to list with when they pass.
bool listingChecksPass(const char16_t* path, const Services::GetPdfPagesSettings& settings,
                       VxString& password) {
  if (!vxtvqModuleState().pdfEnginePresent) return false;
  if (!settings.isValid()) return false;
  if (VexoPdfFile::verifyPdfFile(path, nullptr) != Vexo::eOk) return false;
  password = rememberedPdfPassword();
  return true;
}

double rotationDegrees(int code) {
  switch (code) {
    case 0:
      return 0.0;
    case 1:
      return 90.0;
    case 2:
      return 180.0;
    case 3:
      return 270.0;
    default:
      return static_cast<double>(code);
  }
}

// Hands the handler one call: at once (direct) or on the user-interface thread. Posted
// calls keep their own share of the handler.
void deliver(PdfPageDelivery delivery, const std::shared_ptr<Services::IGetPdfPagesHandler>& handler,
             std::function<void(Services::IGetPdfPagesHandler&)> call) {
  if (delivery == PdfPageDelivery::Direct) {
    call(*handler);
    return;
  }
  runOnUiThread([handler, call = std::move(call)] { call(*handler); });
}

// A handler in shared ownership whose deletion always runs on the user-interface thread.
std::shared_ptr<Services::IGetPdfPagesHandler> shareHandler(
    std::unique_ptr<Services::IGetPdfPagesHandler> handler) {
  return std::shared_ptr<Services::IGetPdfPagesHandler>(
      handler.release(), [](Services::IGetPdfPagesHandler* h) {
        runOnUiThread([h] { std::unique_ptr<Services::IGetPdfPagesHandler> owned(h); });
      });
}

}  // namespace

void runOnUiThread(std::function<void()> work) {
  if (PAL::Thread::isMainThread()) {
    work();
    return;
  }
  PAL::getUiDispatcher().post(std::move(work));
}

// --- progress meter and resource override

PdfPagesProgressMeter::PdfPagesProgressMeter(std::uint32_t first, std::uint32_t last) {
  if (last < first || last - first <= 1 || !PAL::Thread::isMainThread()) return;
  VxString format;
  format.loadString(VxRxResourceInstance(vxtvqResourceModule()), kMsgListingPages);
  const VxString text = format.isEmpty() ? VxString() : VxString::format(format.c_str(), last - first + 1);
  pdfHostSeams().setProgressMeter(text, static_cast<int>(first), static_cast<int>(last));
  m_active = true;
}

PdfPagesProgressMeter::~PdfPagesProgressMeter() {
  if (m_active) pdfHostSeams().restoreStatusBar();
}

void PdfPagesProgressMeter::setPosition(std::uint32_t page) {
  if (m_active) pdfHostSeams().setProgressMeterPos(static_cast<int>(page));
}

CTemporaryResourceOverride::CTemporaryResourceOverride(VxResourceModule* handle) {
  if (!handle) return;
  m_previous = VxUtResource::currentHandle();
  m_saved = true;
  if (m_previous != handle) VxUtResource::setCurrentHandle(handle);
}

CTemporaryResourceOverride::~CTemporaryResourceOverride() {
  if (m_saved && VxUtResource::currentHandle() != m_previous) VxUtResource::setCurrentHandle(m_previous);
}

// --- the listing

Services::PdfPageImage makePdfPageImage(VxPdf::PDFPage* page, std::uint32_t height,
                                        std::uint32_t widthLimit) {
  if (height == 0 || !page || height > 0x7FFFFFFFu) return nullptr;
  Services::PdfPageImage image;
  const int limit = widthLimit > 0x7FFFFFFFu ? 0 : static_cast<int>(widthLimit);
  if (!renderPdfPageBitmap(image, static_cast<int>(height), limit, page)) return nullptr;
  return image;
}

std::uint32_t getPagesWorker(const VxString& path, const VxString& password,
                             const Services::GetPdfPagesSettings& settings,
                             std::shared_ptr<Services::IGetPdfPagesHandler> handler,
                             PdfPageDelivery delivery) {
  if (!handler) return 0;
  auto failed = [&] {
    deliver(delivery, handler, [](Services::IGetPdfPagesHandler& h) { h.onListingFailed(); });
    return 0u;
  };
  std::unique_ptr<VxPdf::PDFDoc> doc = VxPdf::currentEngine().openPDFDocument(path.str(), password.str());
  if (!doc) return failed();
  const std::uint32_t count = doc->pageCount();
  if (settings.lastPage > count) return failed();

  std::uint32_t first = settings.firstPage;
  std::uint32_t last = settings.lastPage;
  if (first == 0) {
    first = 1;
    last = count;
  }
  const bool images = settings.imagePageLimit == 0 || count <= settings.imagePageLimit;
  PdfListings& all = listings();
  bool stoppedByUnload = false;
  auto cancelled = [&] {
    if (all.stopping.load()) stoppedByUnload = true;
    return stoppedByUnload || handler->isCancelled();
  };

  std::uint32_t delivered = 0;
  {
    PdfPagesProgressMeter meter(first, last);
    for (std::uint32_t p = first; p >= first && p <= last; ++p) {
      meter.setPosition(p);
      if (cancelled()) break;
      Services::PdfPageInfo info;
      info.pageNumber = p;
      std::optional<std::u16string> label;
      doc->getPageLabel(label, static_cast<int>(p));
      info.label = label && !label->empty() ? VxString(*label) : VxString::format(u"%u", p);
      std::unique_ptr<VxPdf::PDFPage> page;
      doc->getPage(page, static_cast<int>(p));
      if (!page) continue;
      if (images)
        info.image1 = makePdfPageImage(page.get(), settings.image1Height, settings.image1WidthLimit);
      const std::pair<double, double> size = page->size();
      info.size1 = size.first;
      info.size2 = size.second;
      info.rotation = rotationDegrees(page->rotation());
      info.unitScale = getPdfPageUnitScale(page.get()).value_or(0.0);
      if (images)
        info.image2 = makePdfPageImage(page.get(), settings.image2Height, settings.image2WidthLimit);
      info.userUnit = page->userUnit();
      page.reset();
      if (cancelled()) break;
      deliver(delivery, handler, [info = std::move(info)](Services::IGetPdfPagesHandler& h) {
        // A page posted before unload is dropped when it arrives during it.
        if (!listings().stopping.load()) h.onPage(info);
      });
      ++delivered;
      if (p == last) break;  // last may be the largest number there is
    }
  }
  doc.reset();
  if (stoppedByUnload) failed();
  return delivered;
}

std::size_t pdfListingsRunning() {
  return listings().running.load();
}

void endPdfEngineSession() {
  PdfListings& all = listings();
  all.stopping.store(true);
  all.waitAll();
  // What the tasks posted runs now, while the module is still there: posted pages are
  // dropped, failure notices delivered and the handlers deleted.
  if (PAL::Thread::isMainThread()) PAL::getUiDispatcher().runPending();
  all.stopping.store(false);
  clearRememberedPdfPassword();
  if (vxtvqModuleState().pdfEngineInitialised) VxPdf::currentEngine().Terminate();
}

// --- the service object

namespace VxTvqCore {

VxTvqMarkupCoreServicesImp& VxTvqMarkupCoreServicesImp::instance() {
  static VxTvqMarkupCoreServicesImp service;
  return service;
}

VxRxClass* VxTvqMarkupCoreServicesImp::isA() const {
  VxTvqModuleState& state = vxtvqModuleState();
  if (!state.servicesClass) state.servicesClass = vxrxFindVxRxClass(kCoreServicesClassName);
  return state.servicesClass;
}

std::unique_ptr<IVxPdfImportSettings> VxTvqMarkupCoreServicesImp::getPdfImportSettings(const char16_t* path) {
  if (!vxtvqModuleState().pdfEnginePresent) return nullptr;
  return VxPdfImport::importSettingsFromVariables(VxString(path));
}

bool VxTvqMarkupCoreServicesImp::selectPdfFile(VxString& path, const char16_t* initialFileName) {
  CTemporaryResourceOverride resources(vxtvqResourceModule());
  bool cancelled = false;
  VxString chosen;
  if (!VxPdfImport::showPdfFileDialog(cancelled, chosen, initialFileName) || cancelled || chosen.isEmpty())
    return false;
  path = chosen;
  return true;
}

std::uint32_t VxTvqMarkupCoreServicesImp::getPdfPages(std::list<PdfPageInfo>& pages, const char16_t* path,
                                                      const GetPdfPagesSettings& settings) {
  PdfEngineThreadSession session;  // called off the user-interface thread: its own session
  VxString password;
  if (!listingChecksPass(path, settings, password)) return 0;
  pages.clear();
  auto handler =
      std::make_shared<GetPdfPagesCallback>([&pages](const PdfPageInfo& info) { pages.push_back(info); });
  getPagesWorker(VxString(path), password, settings, handler, PdfPageDelivery::Direct);
  vxdbWipePassword(password.str());
  return static_cast<std::uint32_t>(pages.size());
}

bool VxTvqMarkupCoreServicesImp::getPdfPagesAsync(const char16_t* path, const GetPdfPagesSettings& settings,
                                                  std::unique_ptr<IGetPdfPagesHandler> handler) {
  if (!handler) return false;
  std::shared_ptr<IGetPdfPagesHandler> shared = shareHandler(std::move(handler));
  VxString password;
  if (!listingChecksPass(path, settings, password)) return false;
  PdfListings& all = listings();
  all.running.fetch_add(1);
  std::future<void> task =
      std::async(std::launch::async, [pathCopy = VxString(path), password, settings, shared]() mutable {
        // The engine's session of this thread, and the count of running listings, end on every
        // way out of the task.
        struct RunningCount {
          ~RunningCount() { listings().running.fetch_sub(1); }
        } counted;
        PdfEngineThreadSession session;
        getPagesWorker(pathCopy, password, settings, std::move(shared), PdfPageDelivery::UiThread);
        vxdbWipePassword(password.str());
      });
  vxdbWipePassword(password.str());
  std::lock_guard<std::mutex> lock(all.mutex);
  // Finished listings need not be kept.
  std::erase_if(all.futures, [](const std::future<void>& f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  all.futures.push_back(std::move(task));
  return true;
}

void VxTvqMarkupCoreServicesImp::importPdf(const ImportSettingsCallback& settingsCallback,
                                           const char16_t* path) {
  VxPdfImport::runPdfImportWithSettings(settingsCallback, path);
}

}  // namespace VxTvqCore

extern "C" int vxedPdfImport(const char16_t* path) {
  if (!path) return Vexo::eMissingPrerequisite;
  try {
    CTemporaryResourceOverride resources(vxtvqResourceModule());
    return VxPdfImport::runPdfImportFromPath(path);
  } catch (...) {
    // Nothing leaves an exported C function by exception.
    return Vexo::eMissingPrerequisite;
  }
}
