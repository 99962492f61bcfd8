// The render controller: task groups and their choice for a request, the queue, the workers
// and the module-wide cap on workers.
#include "pdf_render_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "common/vx_string.h"
#include "pdf_entity_update_helper.h"
#include "pdf_raster_cache.h"
#include "vxrx_variable_cache.h"

using VxPdf::PDFMatrix;

namespace {

constexpr std::uint32_t swapRedBlue(std::uint32_t c) {
  return (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
}

std::atomic<int> workerLingerMs{2000};

bool contains(const std::list<std::shared_ptr<PdfRenderTask>>& tasks,
              const std::shared_ptr<PdfRenderTask>& task) {
  return std::find(tasks.begin(), tasks.end(), task) != tasks.end();
}

bool insideOf(const RNZ::VxRasterRect& inner, const RNZ::VxRasterRect& outer) {
  return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}

bool inverted(const RNZ::VxRasterRect& r) {
  return r.x2 < r.x1 || r.y2 < r.y1;
}

// Queue places: the smallest level first (the first pixels), the view's exact resolution next,
// then the other levels coarse to fine, so a request never waits long for a finer answer.
constexpr std::uint32_t kDetailQueueRank = 1;
constexpr std::uint32_t levelQueueRank(int k) {
  return k == 4 ? 0 : std::uint32_t(5 - k);
}

// PDFRENDERCACHELIMIT in bytes (128 MB when it holds no short).
std::uint64_t cacheLimitBytes() {
  short limit = 128;
  if (!pdfRenderCacheLimitCache().shortValue(limit)) limit = 128;
  return std::uint64_t(std::max<short>(limit, 0)) << 20;
}

// A detail of the visible part within room bytes: as it is when it fits, else the same region
// at the largest scale whose buffer fits (resampled up when shown); of no size when not even
// one pixel fits.
PdfRenderTaskParams fitDetail(PdfRenderTaskParams p, std::uint64_t room) {
  if (PdfRenderTask::plannedBytes(p) <= room) return p;
  const double bytes = double(p.width) * double(p.height) * 4.0;
  // A buffer small enough to be copied while it renders costs twice its size.
  for (const std::uint64_t target : {room, room / 2}) {
    double f = std::min(1.0, std::sqrt(double(target) / bytes));
    for (int tries = 0; tries < 8; ++tries) {
      PdfRenderTaskParams q = p;
      q.width = std::max(1u, static_cast<std::uint32_t>(p.width * f));
      q.height = std::max(1u, static_cast<std::uint32_t>(p.height * f));
      if (PdfRenderTask::plannedBytes(q) <= room) {
        q.matrix = PDFMatrix::scale(f, f) * p.matrix;
        return q;
      }
      f *= 0.999;
    }
  }
  p.width = p.height = 0;
  return p;
}

// A level task made anew, not queued yet.
std::shared_ptr<PdfRenderTask> remadeLevel(const PdfRenderTask& level,
                                           const std::shared_ptr<PdfRenderTaskGroup>& group) {
  auto fresh = std::make_shared<PdfRenderTask>(level.params, level.priority);
  fresh->queueRank = level.queueRank;
  fresh->group = group;
  return fresh;
}

// The controllers alive, for the module-wide bound of their finished buffers.
struct ControllerRegistry {
  std::mutex mutex;
  std::vector<PdfRenderController*> all;
  static ControllerRegistry& get() {
    static ControllerRegistry registry;
    return registry;
  }
};

// A finished buffer that no owner draw shows or waits for: the bound of all controllers'
// buffers may release it.
bool trimmable(const PdfRenderTask& t) {
  return t.isShowable() && t.owners.empty() && t.viewers.empty();
}

// The scale of a task's pixels in the request's pixels: the longer row of X.
double taskScale(const PDFMatrix& X) {
  return std::max(std::hypot(X.a, X.c), std::hypot(X.b, X.d));
}

}  // namespace

// ---- tasks

PdfRenderTask::PdfRenderTask(PdfRenderTaskParams p, std::uint32_t prio)
    : params(std::move(p)), priority(prio), queueRank(prio) {}

namespace {
std::atomic<std::uint64_t> allHeldBytes{0}, allHeldBytesPeak{0}, allFinishedBytes{0};
// Requests that showed a task, in order (user-interface thread).
std::atomic<std::uint64_t> showCount{0};
std::uint64_t taskBytes(const PdfRenderTaskParams& p) {
  return std::uint64_t(p.width) * p.height * 4;
}
}  // namespace

PdfRenderTask::~PdfRenderTask() {
  if (m_work != m_pixels) std::free(m_work);
  std::free(m_pixels);
  hold(-std::int64_t(m_heldBytes.load()));
  if (isShowable()) allFinishedBytes -= taskBytes(params);
}

void PdfRenderTask::hold(std::int64_t bytes) {
  m_heldBytes += std::uint64_t(bytes);
  const std::uint64_t now = allHeldBytes += std::uint64_t(bytes);
  std::uint64_t peak = allHeldBytesPeak.load();
  while (now > peak && !allHeldBytesPeak.compare_exchange_weak(peak, now)) {
  }
}

std::uint64_t PdfRenderTask::heldBytesPeak(bool reset) {
  return reset ? allHeldBytesPeak.exchange(allHeldBytes.load()) : allHeldBytesPeak.load();
}

std::uint64_t PdfRenderTask::finishedBytes() {
  return allFinishedBytes.load();
}

std::uint64_t PdfRenderTask::plannedBytes(const PdfRenderTaskParams& p) {
  const std::uint64_t bytes = taskBytes(p);
  return bytes > kMaxCopiedTaskBytes ? bytes : 2 * bytes;
}

std::uint64_t PdfRenderTask::chargedBytes() const {
  if (isReleased()) return 0;
  if (isDone()) return taskBytes(params);
  if (hasFailed() || cancelled.load()) return 0;
  return plannedBytes(params);
}

void PdfRenderTask::release() {
  if (m_released.exchange(true, std::memory_order_acq_rel) || !isDone()) return;
  // A finished task's worker no longer touches it; a request may be reading it under the lock.
  std::uint32_t* pixels = nullptr;
  {
    std::lock_guard lock(m_pixelMutex);
    pixels = m_pixels;
    m_pixels = nullptr;
    m_rowsShown.store(0, std::memory_order_release);
  }
  std::free(pixels);
  if (pixels) hold(-std::int64_t(taskBytes(params)));
  allFinishedBytes -= taskBytes(params);
}

bool PdfRenderTask::rendersInPlace() const {
  return taskBytes(params) > kMaxCopiedTaskBytes;
}

std::uint64_t PdfRenderTask::heldBytes() const {
  return m_heldBytes.load();
}

bool PdfRenderTask::beginPixels() {
  const std::uint64_t bytes = taskBytes(params);
  if (bytes == 0 || bytes > kMaxRenderTaskBytes || m_work) return false;
  auto* buffer = static_cast<std::uint32_t*>(std::malloc(static_cast<std::size_t>(bytes)));
  if (!buffer) return false;
  std::fill_n(buffer, static_cast<std::size_t>(bytes / 4), swapRedBlue(params.paperColor));
  hold(std::int64_t(bytes));
  if (rendersInPlace()) {
    std::lock_guard lock(m_pixelMutex);
    m_pixels = buffer;
  }
  m_work = buffer;
  return true;
}

bool PdfRenderTask::markShown() {
  std::chrono::steady_clock::rep none = 0;
  return m_firstShown.compare_exchange_strong(none,
                                              std::chrono::steady_clock::now().time_since_epoch().count());
}

bool PdfRenderTask::publishRows(std::uint32_t rows) {
  if (rows == 0) return false;
  m_rowsShown.store(std::min(rows, params.height), std::memory_order_release);
  return markShown();
}

bool PdfRenderTask::publishProgress() {
  if (!m_work || m_work == m_pixels) return false;
  const std::size_t bytes = static_cast<std::size_t>(taskBytes(params));
  {
    std::lock_guard lock(m_pixelMutex);
    if (!m_pixels) {
      m_pixels = static_cast<std::uint32_t*>(std::malloc(bytes));
      if (m_pixels) hold(std::int64_t(bytes));
    }
    if (!m_pixels) return false;
    std::memcpy(m_pixels, m_work, bytes);
    m_rowsShown.store(params.height, std::memory_order_release);
  }
  return markShown();
}

void PdfRenderTask::finish(bool done, bool failed) {
  const std::uint64_t bytes = taskBytes(params);
  if (done && m_work) {
    if (m_work != m_pixels) {
      std::lock_guard lock(m_pixelMutex);
      if (m_pixels) hold(-std::int64_t(bytes));
      std::free(m_pixels);
      m_pixels = m_work;
    }
    m_rowsShown.store(params.height, std::memory_order_release);
    m_work = nullptr;
    markShown();
    m_doneAt.store(std::chrono::steady_clock::now().time_since_epoch().count());
    allFinishedBytes += bytes;
    m_done.store(true, std::memory_order_release);
    return;
  }
  if (m_work) {
    if (m_work == m_pixels) {
      // A request may be showing the rows drawn so far: they go under the lock.
      std::lock_guard lock(m_pixelMutex);
      m_pixels = nullptr;
      m_rowsShown.store(0, std::memory_order_release);
    }
    std::free(m_work);
    hold(-std::int64_t(bytes));
    m_work = nullptr;
  }
  if (failed) m_failed.store(true, std::memory_order_release);
}

PdfRenderTaskGroup::~PdfRenderTaskGroup() {
  for (auto& t : levels) t->cancelled.store(true);
  for (auto& t : details) t->cancelled.store(true);
}

// ---- owner draws

PdfRenderOwner::~PdfRenderOwner() {
  setRenderTask(nullptr);
  setShownTask(nullptr);
}

void PdfRenderOwner::setShownTask(std::shared_ptr<PdfRenderTask> task) {
  if (task == m_shownTask) return;
  if (m_shownTask) m_shownTask->viewers.erase(this);
  m_shownTask = std::move(task);
  if (m_shownTask) m_shownTask->viewers.insert(this);
}

void PdfRenderOwner::setRenderTask(std::shared_ptr<PdfRenderTask> task) {
  if (task == m_renderTask) return;
  if (m_renderTask) m_renderTask->owners.erase(this);
  m_renderTask = std::move(task);
  if (m_renderTask) m_renderTask->owners.insert(this);
}

// ---- the workers

namespace {

// Set when the module unloads: every render ends through its abort poll.
std::atomic<bool> poolStopping{false};

// A worker keeps this many documents and pages it opened for the controllers it serves next.
constexpr std::size_t kKeptDocuments = 4;
constexpr std::size_t kKeptPages = 2;

// What tells a file that changed since a worker opened it (a file that cannot be read has
// none: the open itself says what became of it).
struct FileStamp {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type written{};
  bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const std::u16string& path) {
  const std::filesystem::path file(vxUtf16ToUtf8(path));
  std::error_code error;
  FileStamp stamp;
  stamp.size = std::filesystem::file_size(file, error);
  if (error) return {};
  stamp.written = std::filesystem::last_write_time(file, error);
  return error ? FileStamp{} : stamp;
}

// A document a worker opened, by path and password.
struct RenderDocument {
  std::u16string path, password;
  FileStamp stamp;
  std::unique_ptr<VxPdf::PDFDoc> document;
  std::unique_ptr<VxPdf::PDFLayerVisibility> visibility;
  const void* extrasOwner = nullptr;  // the page whose extras page the document holds
};

}  // namespace

// A page a worker opened, with the layers it renders by; kept for the next controller of the
// same page the worker serves.
struct PdfRenderController::WorkerPage {
  RenderDocument* document = nullptr;
  std::uint32_t number = 0;
  std::unique_ptr<VxPdf::PDFPage> page;
  std::vector<std::unique_ptr<VxPdf::PDFLayer>> layers;
  // The page the extras-only mode renders: a page added to the document with the page's
  // extras, made once; a document has one at a time.
  std::unique_ptr<VxPdf::PDFPage> extrasPage;
  int extrasPageNumber = 0;
  bool extrasPageTried = false;
};

// The engine of one worker thread: initialised when the thread starts, terminated when it
// ends, with the documents and pages it opened (only this thread uses them) released before.
struct PdfRenderController::WorkerEngine {
  WorkerEngine() { VxPdf::Initialize(u""); }
  ~WorkerEngine() {
    while (!pages.empty()) dropPage(std::prev(pages.end()));
    documents.clear();
    VxPdf::Terminate();
  }
  WorkerEngine(const WorkerEngine&) = delete;
  WorkerEngine& operator=(const WorkerEngine&) = delete;

  // The page, opened now or kept from before (a document whose file changed since is opened
  // again); null when the document or the page cannot be opened.
  WorkerPage* open(const std::u16string& path, const std::u16string& password, std::uint32_t number);
  // The page's extras page, made on first use; null when the document cannot add one.
  VxPdf::PDFPage* extrasPage(WorkerPage& page);
  // The pages and documents kept, as (path, page number) with 0 for a document.
  std::vector<std::pair<std::u16string, std::uint32_t>> kept() const;

  std::list<RenderDocument> documents;  // the most recently used first
  std::list<WorkerPage> pages;          // the most recently used first

private:
  void dropExtrasPage(WorkerPage& page);
  void dropPage(std::list<WorkerPage>::iterator page);
  void dropDocument(std::list<RenderDocument>::iterator document);
};

void PdfRenderController::WorkerEngine::dropExtrasPage(WorkerPage& page) {
  if (!page.extrasPage) return;
  page.extrasPage.reset();
  page.document->document->removePage(page.extrasPageNumber);
  page.document->extrasOwner = nullptr;
  page.extrasPageTried = false;
}

void PdfRenderController::WorkerEngine::dropPage(std::list<WorkerPage>::iterator page) {
  dropExtrasPage(*page);
  page->layers.clear();
  pages.erase(page);
}

void PdfRenderController::WorkerEngine::dropDocument(std::list<RenderDocument>::iterator document) {
  for (auto page = pages.begin(); page != pages.end();)
    page->document == &*document ? dropPage(page++) : void(++page);
  documents.erase(document);
}

PdfRenderController::WorkerPage* PdfRenderController::WorkerEngine::open(const std::u16string& path,
                                                                         const std::u16string& password,
                                                                         std::uint32_t number) {
  const FileStamp stamp = stampOf(path);
  auto document = std::find_if(documents.begin(), documents.end(), [&](const RenderDocument& d) {
    return d.path == path && d.password == password;
  });
  if (document != documents.end() && !(document->stamp == stamp)) {
    dropDocument(document);
    document = documents.end();
  }
  if (document != documents.end()) {
    documents.splice(documents.begin(), documents, document);
    auto page = std::find_if(pages.begin(), pages.end(), [&](const WorkerPage& p) {
      return p.document == &*document && p.number == number;
    });
    if (page != pages.end()) {
      pages.splice(pages.begin(), pages, page);
      return &pages.front();
    }
  } else {
    auto opened = VxPdf::openPDFDocument(path, [&password](VxPdf::PDFSecurityHandler& handler) {
      if (!handler.isReadable() && !password.empty()) handler.tryPassword(password);
    });
    if (!opened) return nullptr;
    documents.emplace_front();
    RenderDocument& d = documents.front();
    d.path = path, d.password = password, d.stamp = stamp, d.document = std::move(opened);
    d.document->getVisibility(d.visibility);
    while (documents.size() > kKeptDocuments) dropDocument(std::prev(documents.end()));
  }
  RenderDocument& d = documents.front();
  WorkerPage page;
  page.document = &d;
  page.number = number;
  d.document->getPage(page.page, static_cast<int>(number));
  if (!page.page) return nullptr;
  page.page->getLayers(page.layers);
  pages.push_front(std::move(page));
  while (pages.size() > kKeptPages) dropPage(std::prev(pages.end()));
  return &pages.front();
}

VxPdf::PDFPage* PdfRenderController::WorkerEngine::extrasPage(WorkerPage& page) {
  if (!page.extrasPageTried) {
    page.extrasPageTried = true;
    RenderDocument& d = *page.document;
    // One extras page a document: another page's goes first, so page numbers stay as added.
    if (d.extrasOwner)
      for (auto& other : pages)
        if (&other != &page && &other == d.extrasOwner) dropExtrasPage(other);
    VxPdf::PDFRect media;
    page.page->getMediaBox(media);
    page.extrasPageNumber =
        static_cast<int>(std::min<std::uint32_t>(d.document->pageCount(), INT32_MAX - 1)) + 1;
    page.extrasPage = d.document->insertPage(page.extrasPageNumber, media);
    if (page.extrasPage) {
      d.extrasOwner = &page;
      const int n = page.page->extrasCount();
      for (int i = 0; i < n; ++i)
        if (auto extra = page.page->getExtra(i)) page.extrasPage->addExtra(*extra);
    }
  }
  return page.extrasPage.get();
}

std::vector<std::pair<std::u16string, std::uint32_t>> PdfRenderController::WorkerEngine::kept() const {
  std::vector<std::pair<std::u16string, std::uint32_t>> all;
  for (const auto& d : documents) all.emplace_back(d.path, 0);
  for (const auto& p : pages) all.emplace_back(p.document->path, p.number);
  return all;
}

// The module's workers: threads that serve the controllers which ask for them, at most the
// limit at once, each ending after the linger time without work.
struct RenderWorkerPool {
  struct Worker {
    std::thread thread;
    std::condition_variable wake;
    PdfRenderController* assigned = nullptr;  // the controller to serve next
    bool idle = false;
    std::vector<std::pair<std::u16string, std::uint32_t>> kept;  // what its engine keeps
    std::atomic<bool> finished{false};
  };

  std::mutex mutex;
  std::list<Worker> workers;                 // guarded by mutex
  std::list<Worker*> idle;                   // guarded; the most recently idle first
  std::deque<PdfRenderController*> waiting;  // guarded; a worker each when one is free
  unsigned live = 0;                         // threads, serving or idle
  std::atomic<unsigned> returning{0};        // left a controller, not back yet
  unsigned limitOverride = 0;
  bool stop = false;

  static RenderWorkerPool& get() {
    static RenderWorkerPool pool;
    return pool;
  }
  // The engine and its band helpers are made first, so they are still there when the pool
  // ends its workers at exit.
  RenderWorkerPool() {
    VxPdf::renderThreads();
    VxPdf::currentEngine();
  }
  ~RenderWorkerPool() {
    std::list<Worker> all;
    {
      std::lock_guard lock(mutex);
      stop = true;
      poolStopping.store(true);
      for (auto& w : workers) w.wake.notify_one();
      all.splice(all.end(), workers);
    }
    for (auto& w : all)
      if (w.thread.joinable()) w.thread.join();
  }

  unsigned limitLocked() const {
    if (limitOverride) return limitOverride;
    static const unsigned cores = [] {
      const unsigned n = std::thread::hardware_concurrency();
      return n ? n : 1u;
    }();
    // The engine's band helpers draw beside the workers.
    const unsigned helpers = VxPdf::renderThreads() - 1;
    return cores > helpers + 1 ? cores - helpers : 1u;
  }

  // How well a worker that keeps these suits the controller: 2 it has the page, 1 the document.
  static int fit(const std::vector<std::pair<std::u16string, std::uint32_t>>& kept,
                 const PdfRenderController& c) {
    int best = 0;
    for (const auto& [path, number] : kept)
      if (path == c.m_path) best = std::max(best, number == c.m_pageNumber ? 2 : 1);
    return best;
  }

  // With the lock held: one more worker serves c: the idle one that suits it best (the most
  // recently idle among equals), else a new thread within the limit; otherwise c waits for the
  // next worker that is free.
  void requestLocked(PdfRenderController* c) {
    Worker* chosen = nullptr;
    int chosenFit = -1;
    for (Worker* w : idle)
      if (const int f = fit(w->kept, *c); f > chosenFit) chosen = w, chosenFit = f;
    if (chosen) {
      idle.remove(chosen);
      chosen->idle = false;
      chosen->assigned = c;
      chosen->wake.notify_one();
    } else if (live < limitLocked() && waiting.size() >= returning.load()) {
      startLocked(c);
    } else {
      waiting.push_back(c);  // for a worker on its way back, or the next one free
    }
  }

  void startLocked(PdfRenderController* c) {
    // Threads that ended are joined here (they have nothing left to do but return).
    workers.remove_if([](Worker& w) {
      if (!w.finished.load()) return false;
      if (w.thread.joinable()) w.thread.join();
      return true;
    });
    workers.emplace_back();
    Worker* self = &workers.back();
    self->assigned = c;
    ++live;
    self->thread = std::thread([this, self] { run(self); });
  }

  // With the lock held: the waiting controller that suits the worker best (the first among
  // equals) is taken off the waiting list.
  PdfRenderController* takeWaitingLocked(const Worker& w) {
    auto chosen = waiting.begin();
    int chosenFit = -1;
    for (auto it = waiting.begin(); it != waiting.end(); ++it)
      if (const int f = fit(w.kept, **it); f > chosenFit) chosen = it, chosenFit = f;
    PdfRenderController* c = *chosen;
    waiting.erase(chosen);
    return c;
  }

  void run(Worker* self) {
    {
      PdfRenderController::WorkerEngine engine;
      std::unique_lock lock(mutex);
      for (;;) {
        if (!self->assigned && !waiting.empty()) self->assigned = takeWaitingLocked(*self);
        if (!self->assigned) {
          if (stop) break;
          self->idle = true;
          idle.push_front(self);
          const auto linger = std::chrono::milliseconds(workerLingerMs.load());
          self->wake.wait_for(lock, linger, [&] { return stop || self->assigned; });
          if (self->idle) {
            idle.remove(self);
            self->idle = false;
          }
          // Stopping, or idle for the linger time (tested under the lock that requests are
          // made under, so no request is left without a worker).
          if (!self->assigned) break;
        }
        PdfRenderController* c = std::exchange(self->assigned, nullptr);
        lock.unlock();
        c->serve(engine);
        lock.lock();
        returning.fetch_sub(1);
        self->kept = engine.kept();
      }
      // No longer idle, so no request comes to this thread; it still counts within the limit
      // until its engine is released.
    }
    std::lock_guard lock(mutex);
    --live;
    // A controller that waited for a worker meanwhile gets a new thread.
    if (!stop && !waiting.empty() && live < limitLocked()) {
      PdfRenderController* c = waiting.front();
      waiting.pop_front();
      startLocked(c);
    }
    self->finished.store(true);
  }
};

unsigned renderWorkerLimit() {
  RenderWorkerPool& pool = RenderWorkerPool::get();
  std::lock_guard lock(pool.mutex);
  return pool.limitLocked();
}

void setRenderWorkerLimit(unsigned limit) {
  RenderWorkerPool& pool = RenderWorkerPool::get();
  std::lock_guard lock(pool.mutex);
  pool.limitOverride = limit;
}

unsigned runningRenderWorkers() {
  RenderWorkerPool& pool = RenderWorkerPool::get();
  std::lock_guard lock(pool.mutex);
  return pool.live;
}

// ---- the controller

PdfRenderController::PdfRenderController(std::u16string path, std::u16string password,
                                         std::uint32_t pageNumber)
    : m_path(std::move(path)), m_password(std::move(password)), m_pageNumber(pageNumber) {}

PdfRenderController::~PdfRenderController() {
  RenderWorkerPool& pool = RenderWorkerPool::get();
  {
    std::lock_guard poolLock(pool.mutex);
    std::lock_guard lock(m_mutex);
    m_stop = true;
    m_stopping.store(true);
    // Workers asked for and not found yet are not wanted any more.
    const auto before = pool.waiting.size();
    pool.waiting.erase(std::remove(pool.waiting.begin(), pool.waiting.end(), this), pool.waiting.end());
    m_liveWorkers -= static_cast<unsigned>(before - pool.waiting.size());
  }
  // Workers serving the controller, or given it and about to, see the stop and leave.
  {
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [this] { return m_liveWorkers == 0; });
  }
  m_groups.clear();
}

PdfRenderController::Registration::Registration(PdfRenderController* c) : controller(c) {
  ControllerRegistry& registry = ControllerRegistry::get();
  std::lock_guard lock(registry.mutex);
  registry.all.push_back(controller);
}

PdfRenderController::Registration::~Registration() {
  ControllerRegistry& registry = ControllerRegistry::get();
  std::lock_guard lock(registry.mutex);
  registry.all.erase(std::find(registry.all.begin(), registry.all.end(), controller));
}

std::uint64_t PdfRenderController::roomLeftByOthers() const {
  std::uint64_t held = 0;
  {
    ControllerRegistry& registry = ControllerRegistry::get();
    std::lock_guard lock(registry.mutex);
    for (const PdfRenderController* c : registry.all) {
      if (c == this) continue;
      for (const auto& g : c->m_groups) {
        for (std::size_t k = 0; k < g->levels.size(); ++k)
          if (k + 1 == g->levels.size() || !trimmable(*g->levels[k])) held += g->levels[k]->chargedBytes();
        for (const auto& d : g->details)
          if (!trimmable(*d)) held += d->chargedBytes();
      }
    }
  }
  const std::uint64_t limitBytes = cacheLimitBytes();
  return limitBytes > held ? limitBytes - held : 0;
}

void PdfRenderController::trimFinishedBuffers() {
  const std::uint64_t limitBytes = cacheLimitBytes();
  if (allFinishedBytes.load() <= limitBytes) return;
  struct Candidate {
    std::shared_ptr<PdfRenderTask> task;
    PdfRenderTaskGroup* detailOf;  // the group whose details hold the task; null for a level
  };
  std::vector<Candidate> candidates;
  ControllerRegistry& registry = ControllerRegistry::get();
  std::lock_guard lock(registry.mutex);
  for (PdfRenderController* c : registry.all)
    for (const auto& g : c->m_groups) {
      // The smallest level stays: zooming out never shows the paper alone.
      for (std::size_t k = 0; k + 1 < g->levels.size(); ++k)
        if (trimmable(*g->levels[k])) candidates.push_back({g->levels[k], nullptr});
      for (const auto& d : g->details)
        if (trimmable(*d)) candidates.push_back({d, g.get()});
    }
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.task->lastShown < b.task->lastShown;
  });
  for (const Candidate& c : candidates) {
    if (allFinishedBytes.load() <= limitBytes) break;
    c.task->release();
    if (c.detailOf) c.detailOf->details.remove(c.task);
  }
}

std::uint64_t PdfRenderController::heldBytes() const {
  std::uint64_t bytes = 0;
  for (const auto& g : m_groups) {
    for (const auto& t : g->levels) bytes += t->heldBytes();
    for (const auto& t : g->details) bytes += t->heldBytes();
  }
  return bytes;
}

std::size_t PdfRenderController::liveWorkers() const {
  std::lock_guard lock(m_mutex);
  return m_liveWorkers;
}

std::size_t PdfRenderController::queuedTasks() const {
  std::lock_guard lock(m_mutex);
  return m_queue.size();
}

void PdfRenderController::setWorkerLinger(std::chrono::milliseconds linger) {
  workerLingerMs.store(static_cast<int>(linger.count()));
}

PdfRenderTaskParams PdfRenderController::computeDetailTaskRegion(const PdfRasterSheet& sheet,
                                                                 const RNZ::VxRasterRequest& request,
                                                                 const RNZ::VxRasterRect& rect,
                                                                 const PdfRenderTaskParams& key) const {
  PdfRenderTaskParams p;
  // Device rectangles are inclusive.
  p.width = static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(std::int64_t(rect.x2) - rect.x1 + 1, 0, UINT32_MAX));
  p.height = static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(std::int64_t(rect.y2) - rect.y1 + 1, 0, UINT32_MAX));
  p.paperColor = key.paperColor;
  p.mode = key.mode;
  p.layerNames = key.layerNames;
  const double* m = request.deviceMatrix;
  // Page user space -> page space (y up) -> stream units -> device pixels -> the rectangle.
  PDFMatrix page;
  if (VxPdf::PDFPage* pdfPage = sheet.pdfPage()) pdfPage->getPageMatrix(page, false);
  const double f = sheet.precisionFactor;
  // The toolkit's rows: the image's x direction, its y direction, the translation.
  const PDFMatrix device(m[0], m[1], m[3], m[4], m[6], m[7]);
  p.matrix = PDFMatrix::translate(-double(rect.x1), -double(rect.y1)) * device *
             PDFMatrix::scale(f * sheet.unitScaleX, f * sheet.unitScaleY) * page;
  return p;
}

bool taskCoversRequest(const PdfRenderTaskParams& t, const PdfRenderTaskParams& p) {
  const PDFMatrix X = p.matrix * t.matrix.Inverse();
  if (std::fabs(X.a - 1) > 0.001 || std::fabs(X.b) > 0.001 || std::fabs(X.c) > 0.001 ||
      std::fabs(X.d - 1) > 0.001)
    return false;
  if (!std::isfinite(X.e) || !std::isfinite(X.f) || std::fabs(X.e) > 1e9 || std::fabs(X.f) > 1e9)
    return false;
  // X maps task pixels to request pixels: the task's origin lies at (tx, ty) of the request.
  const std::int64_t tx = std::int64_t(std::trunc(X.e)), ty = std::int64_t(std::trunc(X.f));
  return tx <= 2 && ty <= 2 && std::int64_t(p.width) - tx <= std::int64_t(t.width) + 2 &&
         std::int64_t(p.height) - ty <= std::int64_t(t.height) + 2 && tx >= -2 - std::int64_t(t.width) &&
         ty >= -2 - std::int64_t(t.height);
}

void resampleTaskBuffer(const std::uint32_t* src, std::uint32_t sw, std::uint32_t sh, std::uint32_t* dst,
                        std::uint32_t dw, std::uint32_t dh, const PDFMatrix& X) {
  if (!src || !dst || sw == 0 || sh == 0) return;
  if (X.determinant() == 0.0) return;
  const PDFMatrix Y = X.Inverse();
  if (Y.a == 1.0 && Y.b == 0.0 && Y.c == 0.0 && std::fabs(Y.e) < 1e9) {
    // The same scale across: source columns follow each other, k to the right.
    const std::int64_t k = std::int64_t(std::floor(0.5 + Y.e));
    const std::int64_t x0 = std::clamp<std::int64_t>(-k, 0, dw),
                       x1 = std::clamp<std::int64_t>(sw - k, x0, dw);
    for (std::uint32_t y = 0; y < dh; ++y) {
      const double py = Y.d * (y + 0.5) + Y.f;
      if (!(py >= 0.0) || py >= sh) continue;
      const std::uint32_t* srcRow = src + std::size_t(py) * sw;
      std::uint32_t* row = dst + std::size_t(y) * dw;
      for (std::int64_t x = x0; x < x1; ++x) row[x] = swapRedBlue(srcRow[x + k]);
    }
    return;
  }
  if (Y.b == 0.0 && Y.c == 0.0) {
    // Not rotated: each destination column takes the same source column in every row (the
    // columns inside the source lie side by side), and destination rows of the same source
    // row are copies of the first one.
    std::vector<std::uint32_t> columns(dw);
    std::uint32_t x0 = dw, x1 = 0;
    for (std::uint32_t x = 0; x < dw; ++x) {
      const double px = Y.a * (x + 0.5) + Y.e;
      if (!(px >= 0.0) || px >= sw) continue;
      columns[x] = static_cast<std::uint32_t>(px);
      x0 = std::min(x0, x), x1 = x + 1;
    }
    if (x0 >= x1) return;
    const std::uint32_t* lastSrcRow = nullptr;
    const std::uint32_t* lastRow = nullptr;
    for (std::uint32_t y = 0; y < dh; ++y) {
      const double py = Y.d * (y + 0.5) + Y.f;
      if (!(py >= 0.0) || py >= sh) continue;
      const std::uint32_t* srcRow = src + std::size_t(py) * sw;
      std::uint32_t* row = dst + std::size_t(y) * dw;
      if (srcRow == lastSrcRow) {
        std::memcpy(row + x0, lastRow + x0, std::size_t(x1 - x0) * 4);
        continue;
      }
      for (std::uint32_t x = x0; x < x1; ++x) row[x] = swapRedBlue(srcRow[columns[x]]);
      lastSrcRow = srcRow, lastRow = row;
    }
    return;
  }
  for (std::uint32_t y = 0; y < dh; ++y) {
    double px = 0.5, py = y + 0.5;
    Y.Mult(px, py);
    std::uint32_t* row = dst + std::size_t(y) * dw;
    for (std::uint32_t x = 0; x < dw; ++x, px += Y.a, py += Y.b) {
      if (!(px >= 0.0) || !(py >= 0.0) || px >= sw || py >= sh) continue;
      const std::size_t sx = std::size_t(px), sy = std::size_t(py);
      row[x] = swapRedBlue(src[sy * sw + sx]);
    }
  }
}

std::uint32_t* PdfRenderController::requestRender(PdfRenderOwner& o, const RNZ::VxRasterRequest& request) {
  PdfRasterSheet* sheet = o.rasterSheet();
  if (!sheet || renderFailed()) return nullptr;
  const std::uint64_t rowWords = request.stride / 4;
  if (rowWords < request.width || request.height == 0) return nullptr;
  // The answer's buffer is made once the tasks are queued: a large one takes a while to fill,
  // and the workers need not wait for it.
  auto paperBuffer = [&] { return allocateRasterBuffer(request.height, rowWords, sheet->paperColor); };

  const RNZ::VxRasterRect& image = request.imageRect;
  const RNZ::VxRasterRect& visible = request.visibleRect;
  const bool badImage = inverted(image) && !isEmptyRasterBox(image);
  const bool badVisible = inverted(visible) && !isEmptyRasterBox(visible);
  VxPdf::PDFPage* page = sheet->pdfPage();
  if (badImage || badVisible || !insideOf(visible, image) || (sheet->hideContent && !sheet->showExtras) ||
      !page) {
    o.setShownTask(nullptr);
    return paperBuffer();
  }
  if (o.plotPreview) o.previewImageBox = image;

  PdfRenderTaskParams key;
  key.paperColor = sheet->paperColor;
  key.mode = sheet->hideContent  ? kRenderExtrasOnly
             : sheet->showExtras ? kRenderContentWithExtras
                                 : kRenderContentOnly;
  if (VxPdf::PDFLayerVisibility* visibility = sheet->pdfVisibility())
    for (const auto& layer : sheet->pdfPageLayers())
      if (layer && visibility->isVisible(*layer)) {
        std::u16string name;
        layer->getName(name);
        key.layerNames.insert(name);
      }

  std::shared_ptr<PdfRenderTaskGroup> group;
  for (const auto& g : m_groups) {
    const PdfRenderTaskParams& l0 = g->levels[0]->params;
    if (l0.paperColor == key.paperColor && l0.mode == key.mode && l0.layerNames == key.layerNames) {
      group = g;
      break;
    }
  }
  const bool newGroup = !group;
  if (newGroup) {
    group = std::make_shared<PdfRenderTaskGroup>();
    m_groups.push_back(group);
    PDFMatrix P;
    page->getPageMatrix(P, true);
    const auto [a, b] = page->size();
    for (int k = 0; k < 5; ++k) {
      const double L = double(4096 >> k);
      const double s = (a > 0 && b > 0) ? std::min(L / b, L / a) : 0.0;
      PdfRenderTaskParams p = key;
      p.width = static_cast<std::uint32_t>(std::max(0.0, std::trunc(s * b)));
      p.height = static_cast<std::uint32_t>(std::max(0.0, std::trunc(s * a)));
      p.matrix = PDFMatrix::scale(s, s) * P;
      group->levels.push_back(
          std::make_shared<PdfRenderTask>(std::move(p), k == 0 ? kRenderFullLevel : kRenderSmallerLevel));
      group->levels.back()->queueRank = levelQueueRank(k);
      group->levels.back()->group = group;
    }
  }

  // PDFRENDERCACHELIMIT bounds the controller's task buffers: what other owner draws wait for
  // or show comes first (a group only this owner draw used goes at the prune), then this
  // group's levels from the smallest up (the smallest is always kept), and this request's
  // detail gets the rest.
  const std::size_t smallest = group->levels.size() - 1;
  std::uint64_t room = 0;
  {
    auto forOthers = [&o](const PdfRenderTask& t) {
      auto other = [&o](const std::set<PdfRenderOwner*>& s) { return s.size() > s.count(&o); };
      return other(t.owners) || other(t.viewers);
    };
    std::uint64_t others = 0;
    for (const auto& g : m_groups) {
      if (g != group &&
          (std::any_of(g->levels.begin(), g->levels.end(), [&](const auto& t) { return forOthers(*t); }) ||
           std::any_of(g->details.begin(), g->details.end(), [&](const auto& t) { return forOthers(*t); })))
        for (const auto& t : g->levels) others += t->chargedBytes();
      for (const auto& t : g->details)
        if (t != o.renderTask() && forOthers(*t)) others += t->chargedBytes();
    }
    const std::uint64_t limitBytes = cacheLimitBytes();
    room = limitBytes > others ? limitBytes - others : 0;
  }
  std::size_t finestKept = smallest;
  {
    // A new group's levels are also kept within what the other controllers leave of the limit
    // (their buffers that cannot be released now), so that many sheets shown at once do not
    // each render levels that would be released as soon as they are finished. Its other
    // levels are rendered when a request asks for them.
    const std::uint64_t levelRoom = newGroup ? std::min(room, roomLeftByOthers()) : room;
    std::uint64_t levelBytes = PdfRenderTask::plannedBytes(group->levels[smallest]->params);
    for (; finestKept > 0; --finestKept) {
      const std::uint64_t next = PdfRenderTask::plannedBytes(group->levels[finestKept - 1]->params);
      if (levelBytes + next > levelRoom) break;
      levelBytes += next;
    }
    room = room > levelBytes ? room - levelBytes : 0;
  }
  // Levels beyond the limit are not rendered, or give up their buffer once nobody shows or
  // waits for them.
  for (std::size_t k = 0; k < finestKept; ++k) {
    std::shared_ptr<PdfRenderTask>& level = group->levels[k];
    if (newGroup) {
      level->release();
    } else if (level->isPending() && level->owners.empty()) {
      level->cancelled.store(true);
      level = remadeLevel(*level, group);
      level->release();
    } else if (level->isShowable() && level->owners.empty() && level->viewers.empty()) {
      level->release();
    }
  }

  PdfRenderTaskParams params = computeDetailTaskRegion(*sheet, request, visible, key);
  // best: the coarsest kept level at least as fine as the request (the finest kept level when
  // none is).
  std::size_t bestIndex = finestKept;
  double bestScale = 0.0;
  for (std::size_t k = finestKept; k <= smallest; ++k) {
    const double scale = taskScale(params.matrix * group->levels[k]->params.matrix.Inverse());
    if (scale <= 1.0 && scale > bestScale) bestIndex = k, bestScale = scale;
  }
  // A released level that is asked for is rendered again.
  if (!newGroup && group->levels[bestIndex]->isReleased()) {
    std::shared_ptr<PdfRenderTask>& level = group->levels[bestIndex];
    level = remadeLevel(*level, group);
    level->lastShown = ++showCount;  // asked for: not the first to go again once finished
    submit(level);
  }
  if (newGroup) {
    // Queued once the group's five tasks are in place, so a prune sees a whole group, and in
    // their queue order, so a worker that starts at once takes the smallest first.
    for (std::size_t k = smallest + 1; k-- > finestKept;) submit(group->levels[k]);
  }
  const std::shared_ptr<PdfRenderTask> best = group->levels[bestIndex];

  // Shown until something better is done: best when done, else the finest level finished.
  std::shared_ptr<PdfRenderTask> shown = best->isShowable() ? best : nullptr;
  for (auto level = group->levels.begin(); !shown && level != group->levels.end(); ++level)
    if ((*level)->isShowable()) shown = *level;
  // None finished yet: the smallest level that shows part of the page.
  for (auto level = group->levels.rbegin(); !shown && level != group->levels.rend(); ++level)
    if (!(*level)->isReleased() && (*level)->firstShown().time_since_epoch().count() != 0) shown = *level;

  std::shared_ptr<PdfRenderTask> answer = shown;
  if (!o.plotPreview) {
    // The exact resolution is rendered at once, right after the smallest level; finished
    // levels refresh the owner draws of their group's details meanwhile. The whole image when
    // it fits the room the levels leave, else the visible part, at the largest scale that fits.
    std::shared_ptr<PdfRenderTask> detail;
    const PdfRenderTaskParams whole = computeDetailTaskRegion(*sheet, request, image, key);
    const PdfRenderTaskParams detailParams =
        PdfRenderTask::plannedBytes(whole) <= room ? whole : fitDetail(params, room);
    if (detailParams.width != 0 && detailParams.height != 0) {
      // A scaled-down detail gives way to one at the exact resolution that covers the request.
      const bool scaled = detailParams.width != params.width || detailParams.height != params.height;
      auto serves = [&](const PdfRenderTask& t) {
        return !t.cancelled.load() && !t.hasFailed() && !t.isReleased() &&
               (taskCoversRequest(t.params, detailParams) || (scaled && taskCoversRequest(t.params, params)));
      };
      const std::shared_ptr<PdfRenderTask>& current = o.renderTask();
      if (current && contains(group->details, current) && serves(*current)) {
        detail = current;
      } else {
        for (const auto& t : group->details)
          if (serves(*t)) {
            detail = t;
            break;
          }
        if (detail) {
          o.setRenderTask(detail);
        } else {
          detail = std::make_shared<PdfRenderTask>(detailParams, kRenderDetail);
          detail->queueRank = kDetailQueueRank;
          detail->group = group;
          group->details.push_back(detail);
          o.setRenderTask(detail);
          submit(detail);
        }
      }
      if (detail->isDone()) answer = detail;
    } else {
      // No room for a detail: the owner draw waits for the level that serves it.
      o.setRenderTask(best->isPending() ? best : nullptr);
    }
  } else {
    // A plot preview waits for the level that serves it (shown as it renders when nothing is
    // finished yet), and draws no detail.
    o.setRenderTask(best->isPending() ? best : nullptr);
    if (!answer) answer = best;
  }
  o.setShownTask(answer);
  if (answer) answer->lastShown = ++showCount;
  std::unique_ptr<std::uint32_t[]> out(paperBuffer());
  if (out && answer) {
    const PDFMatrix X = params.matrix * answer->params.matrix.Inverse();
    answer->withPixels([&](const std::uint32_t* pixels, std::uint32_t rows) {
      resampleTaskBuffer(pixels, answer->params.width, rows, out.get(), static_cast<std::uint32_t>(rowWords),
                         request.height, X);
    });
  }
  // Groups and details this owner draw has left go now, not at the next submit.
  unsigned groupsRendering = 0;
  prune(groupsRendering);
  trimFinishedBuffers();
  return out.release();
}

void PdfRenderController::submit(std::shared_ptr<PdfRenderTask> task) {
  if (!task) return;
  {
    std::lock_guard lock(m_mutex);
    if (m_failed.load() || m_stop) {
      task->fail();
    } else {
      auto at = std::find_if(m_queue.begin(), m_queue.end(), [&](const std::shared_ptr<PdfRenderTask>& q) {
        return q->queueRank > task->queueRank;
      });
      m_queue.insert(at, std::move(task));
    }
  }
  m_wake.notify_one();
  unsigned groupsRendering = 0;
  prune(groupsRendering);
  ensureWorkers(groupsRendering);
}

void PdfRenderController::prune(unsigned& groupsRendering) {
  groupsRendering = 0;
  for (auto it = m_groups.begin(); it != m_groups.end();) {
    PdfRenderTaskGroup& g = **it;
    auto needs = [](const std::shared_ptr<PdfRenderTask>& t) {
      return t->isPending() || !t->owners.empty() || !t->viewers.empty();
    };
    const bool needed = std::any_of(g.levels.begin(), g.levels.end(), needs) ||
                        std::any_of(g.details.begin(), g.details.end(), needs);
    if (!needed) {
      it = m_groups.erase(it);
      continue;
    }
    if (g.levels[0]->isPending()) ++groupsRendering;
    for (auto d = g.details.begin(); d != g.details.end();) {
      if ((*d)->owners.empty()) {
        (*d)->cancelled.store(true);
        d = g.details.erase(d);
      } else {
        ++d;
      }
    }
    ++it;
  }
}

void PdfRenderController::ensureWorkers(unsigned groupsRendering) {
  RenderWorkerPool& pool = RenderWorkerPool::get();
  std::lock_guard poolLock(pool.mutex);
  std::lock_guard lock(m_mutex);
  if (m_stop || m_failed.load() || pool.stop) return;
  const unsigned limit = pool.limitLocked();
  // Groups still rendering their full level each deserve a worker; any queued work one.
  const unsigned wanted = std::min(std::max(groupsRendering, m_queue.empty() ? 0u : 1u), limit);
  for (; m_liveWorkers < wanted; ++m_liveWorkers) pool.requestLocked(this);
}

void PdfRenderController::failQueuedLocked() {
  for (auto& t : m_queue) t->fail();
  m_queue.clear();
}

void PdfRenderController::leaveWorkerLocked(bool failed) {
  if (failed) {
    m_failed.store(true, std::memory_order_release);
    failQueuedLocked();
  }
  // Counted as on its way back to the pool before it leaves: a worker asked for once the
  // controller knows it left waits for it rather than starting a thread.
  RenderWorkerPool::get().returning.fetch_add(1);
  --m_liveWorkers;
  m_wake.notify_all();
}

void PdfRenderController::serve(WorkerEngine& engine) {
  WorkerPage* page = m_stopping.load() ? nullptr : engine.open(m_path, m_password, m_pageNumber);
  if (!page) {
    // Reported (unless stopping), and every queued task ends as failed.
    std::lock_guard lock(m_mutex);
    leaveWorkerLocked(!m_stopping.load());
    return;
  }
  for (;;) {
    std::shared_ptr<PdfRenderTask> task;
    {
      std::lock_guard lock(m_mutex);
      if (m_stop || m_queue.empty() || poolStopping.load()) {
        // Tested under the lock that submit queues under, so no task is left without a worker.
        leaveWorkerLocked(false);
        return;
      }
      task = std::move(m_queue.front());
      m_queue.pop_front();
    }
    if (task->cancelled.load() || m_stopping.load()) continue;
    renderTask(engine, *page, task);
  }
}

void PdfRenderController::renderTask(WorkerEngine& engine, WorkerPage& page,
                                     const std::shared_ptr<PdfRenderTask>& task) {
  VxPdf::PDFPage* target = page.page.get();
  if (task->params.mode == kRenderExtrasOnly) {
    target = engine.extrasPage(page);
    if (!target) {
      task->fail();
      return;
    }
  }
  VxPdf::PDFLayerVisibility* visibility = page.document->visibility.get();
  if (visibility)
    for (const auto& layer : page.layers) {
      std::u16string name;
      layer->getName(name);
      visibility->setVisible(*layer, task->params.layerNames.count(name) != 0);
    }
  if (task->cancelled.load() || m_stopping.load()) return;
  if (!task->beginPixels()) {
    task->fail();
    return;
  }
  PdfEntityUpdateHelper::begin(task);
  const bool inPlace = task->rendersInPlace();
  int polls = 0;
  // Polled by the engine before it draws and between bands (and, while it reads the page for
  // a small render, with the picture so far): a small task shows what is drawn at each poll.
  const VxPdf::PdfAbortCallback abort = [&]() {
    if (!inPlace && ++polls > 1 && task->publishProgress()) PdfEntityUpdateHelper::firstShown(task);
    return task->cancelled.load() || m_stopping.load() || poolStopping.load();
  };
  const PdfRenderTaskParams& p = task->params;
  const bool leaveOutExtras = p.mode == kRenderContentOnly;
  // In place, requests show each band's rows once it is drawn, without a copy.
  const VxPdf::PdfRowsCallback rowsDone = [&](int rows) {
    if (inPlace && task->publishRows(static_cast<std::uint32_t>(std::max(rows, 0))))
      PdfEntityUpdateHelper::firstShown(task);
  };
  const int status =
      target->renderWithRows(task->workPixels(), static_cast<int>(p.width), static_cast<int>(p.height),
                             p.matrix, false, false, leaveOutExtras, visibility, abort, rowsDone, {});
  const bool stopped = task->cancelled.load() || m_stopping.load();
  const bool done = status == VxPdf::kRenderOk && !stopped;
  task->finish(done, !done && !stopped);
  PdfEntityUpdateHelper::end(task, done);
}
