// The background render controller of one PDF sheet: worker threads render the page at five
// fixed resolutions (long side 4,096 down to 256 pixels) and at the exact resolution of the
// view: the smallest level first, the exact resolution next, then the other levels coarse to
// fine. A raster request is answered at once from the best rendering finished so far (or the
// paper colour) and its owner draw waits for a better one.
//
// Threads: requests, submits, owner sets and groups belong to the user-interface thread. The
// workers are the module's: a controller with queued tasks is served by as many of them as it
// wants (within the module-wide cap), each rendering tasks taken from its queue until the queue
// is empty. Every worker initialises the engine on its own thread and keeps the documents and
// pages it opened there for the controllers it serves next, so a new sheet of a file a worker
// has open starts at once. A task's pixels are published under the task's own lock, its done
// flag with release/acquire, so the user-interface thread may read a task that a worker is
// still rendering.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "pdf_raster_sheet.h"

enum PdfRenderMode : std::uint32_t {
  kRenderContentWithExtras = 0,
  kRenderContentOnly = 1,
  kRenderExtrasOnly = 2,
};

enum PdfRenderPriority : std::uint32_t {
  kRenderFullLevel = 0,
  kRenderSmallerLevel = 1,
  kRenderDetail = 2,
};

// What a task renders: its size, paper, page-to-pixel matrix, the layers shown and the mode.
struct PdfRenderTaskParams {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t paperColor = 0;
  VxPdf::PDFMatrix matrix;
  std::set<std::u16string> layerNames;
  std::uint32_t mode = kRenderContentWithExtras;
};

struct PdfRenderTaskGroup;

// Memory: PDFRENDERCACHELIMIT bounds a controller's task buffers. The levels that fit are kept
// from the smallest up (the smallest always), and a request's detail is the whole image when it
// fits what they leave, else the visible part, at the largest scale that fits. All controllers'
// finished buffers together are bounded by the same limit: past it, the least recently shown
// ones that no owner draw shows or waits for are released (never a smallest level), and a
// released level is rendered again when a request asks for it. A new sheet's levels also stay
// within what the other sheets' buffers that cannot be released leave of the limit.
class PdfRenderTask {
public:
  PdfRenderTask(PdfRenderTaskParams params, std::uint32_t priority);
  ~PdfRenderTask();
  PdfRenderTask(const PdfRenderTask&) = delete;
  PdfRenderTask& operator=(const PdfRenderTask&) = delete;

  const PdfRenderTaskParams params;  // never changed after construction
  const std::uint32_t priority;
  // Place in the queue: after every queued task of a lower or equal rank (the priority unless
  // the controller sets it before it submits the task).
  std::uint32_t queueRank;
  // The group the controller made the task for (user-interface thread only).
  std::weak_ptr<PdfRenderTaskGroup> group;
  // The owner draws waiting for this task, and those whose last answer showed it
  // (user-interface thread only).
  std::set<PdfRenderOwner*> owners;
  std::set<PdfRenderOwner*> viewers;
  // When a request last showed the task: a count of requests, 0 when none did (user-interface
  // thread only).
  std::uint64_t lastShown = 0;
  std::atomic<bool> cancelled{false};

  // Finished with the whole rendering (its buffer may since have been released).
  bool isDone() const { return m_done.load(std::memory_order_acquire); }
  // Ended without a rendering: the page could not be opened or rendered, or no memory.
  bool hasFailed() const { return m_failed.load(std::memory_order_acquire); }
  // Holds no rendering and is not rendered: its buffer was released to stay within the cache
  // limit, or it was never queued for that reason. A released level is made anew when asked
  // for.
  bool isReleased() const { return m_released.load(std::memory_order_acquire); }
  // Neither finished, failed, cancelled nor released.
  bool isPending() const { return !isDone() && !hasFailed() && !cancelled.load() && !isReleased(); }
  // Finished, and its buffer is still there to be shown.
  bool isShowable() const { return isDone() && !isReleased(); }
  // Calls f(pixels, rows) under the task's lock with its published pixels (width words a row,
  // red and blue exchanged), of which the first rows are drawn and no longer change while f
  // runs; false, without calling, when nothing is published yet.
  template <class F>
  bool withPixels(F&& f) const {
    std::lock_guard lock(m_pixelMutex);
    const std::uint32_t rows = m_rowsShown.load(std::memory_order_acquire);
    if (!m_pixels || rows == 0) return false;
    f(static_cast<const std::uint32_t*>(m_pixels), rows);
    return true;
  }
  // Buffer bytes the task holds now, and when its first pixels were published (tests and
  // benchmarks; the epoch while none were).
  std::uint64_t heldBytes() const;
  std::chrono::steady_clock::time_point firstShown() const {
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(m_firstShown.load()));
  }
  // When the task was done (the epoch while it is not).
  std::chrono::steady_clock::time_point doneAt() const {
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(m_doneAt.load()));
  }
  // The most bytes all tasks held at once since the last reset (reset: from now on).
  static std::uint64_t heldBytesPeak(bool reset = false);
  // The bytes all finished tasks hold now.
  static std::uint64_t finishedBytes();
  // The bytes the task holds at most: its buffer, twice while a copied one renders.
  static std::uint64_t plannedBytes(const PdfRenderTaskParams& params);
  // What the task takes from the cache limit now: its planned bytes while pending, its buffer
  // once finished, nothing once failed, cancelled or released.
  std::uint64_t chargedBytes() const;

  // User-interface thread: frees the buffer of a finished task (requests no longer show it),
  // or marks a task that was never queued as released.
  void release();

  // Worker side. A large task is rendered in place: its one buffer is published as it is made
  // and its rows are shown as bands of them are finished. A small one is rendered into a
  // private buffer whose state is copied where requests see it.
  bool rendersInPlace() const;
  // Makes the buffer the engine renders into, filled with the paper; false when the size is
  // not allowed or there is no memory.
  bool beginPixels();
  std::uint32_t* workPixels() const { return m_work; }
  // In place: the first rows are finished. Otherwise: copies the private buffer's state where
  // requests see it (partial rendering). True when these were the task's first pixels shown.
  bool publishRows(std::uint32_t rows);
  bool publishProgress();
  // Ends the task: done publishes the finished buffer; otherwise failed marks it failed and the
  // buffer is dropped.
  void finish(bool done, bool failed);
  // Marks a task that was never rendered as failed.
  void fail() { m_failed.store(true, std::memory_order_release); }

private:
  mutable std::mutex m_pixelMutex;
  std::uint32_t* m_pixels = nullptr;          // published, malloc'd; guarded by m_pixelMutex
  std::uint32_t* m_work = nullptr;            // the worker's, malloc'd; m_pixels itself when in place
  std::atomic<std::uint32_t> m_rowsShown{0};  // rows of m_pixels that requests may show
  std::atomic<std::uint64_t> m_heldBytes{0};
  std::atomic<std::chrono::steady_clock::rep> m_firstShown{0};
  std::atomic<std::chrono::steady_clock::rep> m_doneAt{0};
  bool markShown();
  void hold(std::int64_t bytes);
  std::atomic<bool> m_done{false};
  std::atomic<bool> m_failed{false};
  std::atomic<bool> m_released{false};
};

// One distinct (paper colour, mode, layer names): its five level tasks and its detail tasks.
struct PdfRenderTaskGroup {
  ~PdfRenderTaskGroup();  // cancels every task
  std::vector<std::shared_ptr<PdfRenderTask>> levels;
  std::list<std::shared_ptr<PdfRenderTask>> details;
};

// The largest task buffer a worker allocates, in bytes.
inline constexpr std::uint64_t kMaxRenderTaskBytes = 0x80000000ull;
// Tasks of more bytes are rendered in place.
inline constexpr std::uint64_t kMaxCopiedTaskBytes = 4ull << 20;

class PdfRenderController {
public:
  PdfRenderController(std::u16string path, std::u16string password, std::uint32_t pageNumber);
  // Stops serving: running renders end through their abort poll, and the destructor returns
  // once no worker serves the controller any more.
  ~PdfRenderController();
  PdfRenderController(const PdfRenderController&) = delete;
  PdfRenderController& operator=(const PdfRenderController&) = delete;

  // A new buffer of the request's size (width + padding by height) filled with the paper and
  // the best rendering available now; never waits for a render. Null when there is no memory,
  // or when the workers cannot open the document or page (renderFailed): the caller then
  // renders by itself.
  std::uint32_t* requestRender(PdfRenderOwner& owner, const RNZ::VxRasterRequest& request);
  // Queues the task after every queued task of lower or equal rank, prunes groups nobody
  // needs, and asks for a worker when more are needed.
  void submit(std::shared_ptr<PdfRenderTask> task);

  // True once a worker could not open the document or its page.
  bool renderFailed() const { return m_failed.load(std::memory_order_acquire); }

  // The task region of a device rectangle of the request at exact resolution.
  PdfRenderTaskParams computeDetailTaskRegion(const PdfRasterSheet& sheet,
                                              const RNZ::VxRasterRequest& request,
                                              const RNZ::VxRasterRect& rect,
                                              const PdfRenderTaskParams& key) const;

  // User-interface thread: while the finished buffers of all controllers together hold more
  // than PDFRENDERCACHELIMIT, releases the least recently shown ones that no owner draw shows or
  // waits for; the smallest level of a group is always kept.
  static void trimFinishedBuffers();

  // Tests.
  const std::list<std::shared_ptr<PdfRenderTaskGroup>>& groups() const { return m_groups; }
  // Bytes of the task buffers the groups hold now.
  std::uint64_t heldBytes() const;
  // Workers serving the controller, or asked for and about to.
  std::size_t liveWorkers() const;
  std::size_t queuedTasks() const;
  // How long an idle worker waits for work (keeping its engine, documents and pages) before it
  // ends.
  static void setWorkerLinger(std::chrono::milliseconds linger);

private:
  friend struct RenderWorkerPool;
  struct WorkerEngine;
  struct WorkerPage;

  void prune(unsigned& groupsRendering);
  // What the limit leaves after the other controllers' buffers that cannot be released now
  // (rendering, queued, shown or waited for, and the smallest levels).
  std::uint64_t roomLeftByOthers() const;
  void ensureWorkers(unsigned groupsRendering);
  // A worker of the pool serves the controller: renders queued tasks until the queue is empty
  // or the controller stops, then leaves (never touching the controller afterwards).
  void serve(WorkerEngine& engine);
  void renderTask(WorkerEngine& engine, WorkerPage& page, const std::shared_ptr<PdfRenderTask>& task);
  // With the lock held, a worker leaves; failed: it could not open the document or page, so
  // every queued task fails.
  void leaveWorkerLocked(bool failed);
  void failQueuedLocked();

  const std::u16string m_path;
  const std::u16string m_password;
  const std::uint32_t m_pageNumber;
  mutable std::mutex m_mutex;
  // A worker left (the destructor waits for the last).
  std::condition_variable m_wake;
  std::deque<std::shared_ptr<PdfRenderTask>> m_queue;       // guarded by m_mutex
  std::list<std::shared_ptr<PdfRenderTaskGroup>> m_groups;  // user-interface thread
  unsigned m_liveWorkers = 0;                               // guarded by m_mutex
  bool m_stop = false;                                      // guarded by m_mutex
  std::atomic<bool> m_stopping{false};                      // m_stop, for abort polls
  std::atomic<bool> m_failed{false};

  // Enters the controller in the module's list while it lives (the bound of all finished
  // buffers); it leaves after the destructor's body, once its workers are joined.
  struct Registration {
    explicit Registration(PdfRenderController* c);
    ~Registration();
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    PdfRenderController* const controller;
  };
  Registration m_registration{this};
};

// The number of workers all controllers together may run: the hardware concurrency (1 when it
// is unknown) less the engine's band helpers (VxPdf::renderThreads() - 1), at least 1, so the
// module's render threads together never outnumber the machine's cores.
unsigned renderWorkerLimit();
// Replaces the limit (tests); 0 puts the computed one back.
void setRenderWorkerLimit(unsigned limit);
// Worker threads running (serving a controller or idle).
unsigned runningRenderWorkers();

// Resamples a task's pixels (red and blue exchanged; sh rows of them shown) into a display
// buffer by nearest pixel: X maps task pixels to destination pixels; destination pixels
// outside the task's shown rows stay.
void resampleTaskBuffer(const std::uint32_t* src, std::uint32_t sw, std::uint32_t sh, std::uint32_t* dst,
                        std::uint32_t dw, std::uint32_t dh, const VxPdf::PDFMatrix& X);
// True when the task renders the params' region at the same resolution (within two pixels).
bool taskCoversRequest(const PdfRenderTaskParams& task, const PdfRenderTaskParams& params);
