// The band helpers and the reading device.
#include "pdf/mupdf_bands.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "pdf/mupdf_context.h"

namespace Brenmoor::Quarnix::PDFInterop::Mu {
namespace {

// The jobs of one render: taken by index; each taken job ends before its render returns.
struct Batch {
  // Points to the function passed to runBandJobs, which is alive only until that call returns.
  // Taking an index below count guarantees this, since the call waits for that job.
  const std::function<void(fz_context*, int)>* job = nullptr;  // read only after a job is taken
  int count = 0;
  // Runs past count, because each thread that finds no job left has still added one.
  std::atomic<int> next{0};
  std::mutex mutex;
  std::condition_variable ended;
  int done = 0;  // guarded by mutex

  bool exhausted() const { return next.load() >= count; }
  // Takes and runs jobs until none is left; the caller and the helpers run it side by side.
  // fetch_add gives each index to one thread: with count 3, one thread may run 0 and 2 while
  // another runs 1. A job must not let an exception out, since the count that runBandJobs waits
  // for would then stay short.
  void work(fz_context* ctx) {
    for (int i; (i = next.fetch_add(1)) < count;) {
      (*job)(ctx, i);
      std::lock_guard lock(mutex);
      if (++done == count) ended.notify_all();
    }
  }
};

// Helpers start when a render wants them and end after a while without work.
constexpr auto kHelperLinger = std::chrono::seconds(2);

// The pool of helper threads shared by the renders of the process. Batches wait in a queue that
// the helpers read under m_mutex, while the jobs themselves run without it.
class Helpers {
public:
  static Helpers& get() {
    static Helpers helpers;
    return helpers;
  }
  ~Helpers() {
    std::list<Helper> all;
    {
      std::lock_guard lock(m_mutex);
      m_stop = true;
      // The list is moved out so that the joins happen without the lock, which a helper needs in
      // order to leave its loop. Swapping a std::list keeps its nodes in place, so each helper's
      // self pointer stays valid.
      all.swap(m_helpers);
    }
    m_wake.notify_all();
    for (auto& h : all)
      if (h.thread.joinable()) h.thread.join();
  }

  unsigned threads() {
    std::lock_guard lock(m_mutex);
    return threadsLocked();
  }
  void setThreads(unsigned n) {
    std::lock_guard lock(m_mutex);
    // 0 goes back to the default. A lower number ends no running helper; it only keeps offer from
    // starting more.
    m_threadsOverride = n;
  }

  // Offers the batch to helpers (wanted of them at most) until the caller withdraws it.
  void offer(const std::shared_ptr<Batch>& batch, unsigned wanted) {
    {
      std::lock_guard lock(m_mutex);
      // Once the pool is stopping nothing is queued, and the caller runs all of its jobs itself.
      if (m_stop) return;
      m_batches.push_back(batch);
      // One thread is the caller, which works too. threadsLocked gives at least 1, so the unsigned
      // subtraction can't wrap.
      const unsigned limit = threadsLocked() - 1;
      // Helpers that ended are joined (they have nothing left to do but return).
      m_helpers.remove_if([](Helper& h) {
        // A helper sets finished after its last use of m_mutex, so joining it with the lock held
        // can't deadlock.
        if (!h.finished.load()) return false;
        if (h.thread.joinable()) h.thread.join();
        return true;
      });
      // Idle and starting helpers are counted as available before new ones start. With wanted 3,
      // one idle helper, none starting, one live and limit 3, two are started, which makes three
      // live.
      while (m_idle + m_starting < wanted && m_live < limit) {
        // Counted here and not in the new thread, so that another offer sees the helper before it
        // has run.
        ++m_live, ++m_starting;
        m_helpers.emplace_back();
        // The address stays valid while other helpers are added or removed, because std::list
        // doesn't move its elements.
        Helper* self = &m_helpers.back();
        self->thread = std::thread([this, self] { helperMain(self); });
      }
    }
    for (unsigned i = 0; i < wanted; ++i) m_wake.notify_one();
  }
  // Doesn't wait for running jobs. The batch may already be gone from the queue, and a helper may
  // still hold it through its shared pointer.
  void withdraw(const std::shared_ptr<Batch>& batch) {
    std::lock_guard lock(m_mutex);
    m_batches.erase(std::remove(m_batches.begin(), m_batches.end(), batch), m_batches.end());
  }

private:
  struct Helper {
    std::thread thread;
    std::atomic<bool> finished{false};
  };

  // The caller must hold m_mutex, which is not recursive; this is why threads and offer share this
  // function.
  unsigned threadsLocked() const {
    if (m_threadsOverride) return m_threadsOverride;
    static const unsigned hardware = [] {
      const unsigned n = std::thread::hardware_concurrency();
      // Half of the hardware threads, from 1 to 4: 6 gives 3, 16 gives 4, and 0, which means
      // unknown, gives 1. It is worked out once per process.
      return std::clamp(n / 2, 1u, 4u);
    }();
    return hardware;
  }

  void helperMain(Helper* self) {
    // MuPDF contexts must not be used by two threads at once, so each helper sets up its own. If
    // that fails, it skips the loop and ends, and the batch is left to the other threads.
    const bool ready = initializeThread();
    fz_context* ctx = ready ? currentContext()->get() : nullptr;
    {
      std::unique_lock lock(m_mutex);
      --m_starting;
      while (ready) {
        ++m_idle;
        const bool woken =
            m_wake.wait_for(lock, kHelperLinger, [this] { return m_stop || !m_batches.empty(); });
        --m_idle;
        if (m_stop || !woken) break;
        // The batch stays at the front while it is worked on, so that other helpers can join it.
        std::shared_ptr<Batch> batch = m_batches.front();
        // A batch without free jobs has to be removed here, or the wait would keep returning at
        // once and batches behind it would not be reached.
        if (batch->exhausted()) {
          m_batches.pop_front();
          continue;
        }
        // Unlocked during the jobs so that other renders can offer and withdraw meanwhile.
        lock.unlock();
        batch->work(ctx);
        lock.lock();
      }
      --m_live;
    }
    if (ready) terminateThread();
    // The last use of self: from here on offer may join the thread and erase the entry.
    self->finished.store(true);
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::shared_ptr<Batch>> m_batches;  // guarded by m_mutex
  std::list<Helper> m_helpers;                   // guarded by m_mutex
  // Guarded by m_mutex. m_live counts helpers that haven't left their loop, including those in
  // m_starting, which are created but not yet at the loop; m_idle counts those waiting for a
  // batch.
  unsigned m_live = 0, m_idle = 0, m_starting = 0;
  unsigned m_threadsOverride = 0;
  bool m_stop = false;
};

// ---- the reading device

struct ReadingDevice {
  // Must stay the first member, because reading casts the fz_device pointer straight to
  // ReadingDevice.
  fz_device super;
  // May be null, in which case nothing is recorded. Neither this device nor draw is dropped here,
  // so both must stay alive while the reading device is in use.
  fz_device* list;
  fz_device* draw;
  ReadingProgress progress;
  void* opaque;
  // Number of clips, masks, groups and tiles now open; 0 means that what was drawn is on the page
  // itself.
  int depth;
  // Set when progress answers nonzero, and not cleared again. Painting on draw then ends, while
  // the list goes on receiving the whole page.
  bool stopped;
};

ReadingDevice* reading(fz_device* dev) {
  return reinterpret_cast<ReadingDevice*>(dev);
}

// After an object: the draw device's picture is whole outside clips and groups.
void drawn(ReadingDevice* r) {
  if (r->depth == 0 && !r->stopped && r->progress && r->progress(r->opaque)) r->stopped = true;
}

// For painting calls only. Calls that open or close a clip, mask, group or tile go to draw even
// after a stop, so that its nesting stays balanced.
#define VX_TO_DRAW(call) \
  if (!r->stopped) call

// The pattern of the painting calls: record in the list, paint unless stopped, then offer the
// picture to progress.
void fillPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm,
              fz_colorspace* cs, const float* color, float alpha, fz_color_params cp) {
  ReadingDevice* r = reading(dev);
  if (r->list) fz_fill_path(ctx, r->list, path, evenOdd, ctm, cs, color, alpha, cp);
  VX_TO_DRAW(fz_fill_path(ctx, r->draw, path, evenOdd, ctm, cs, color, alpha, cp));
  drawn(r);
}
void strokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke,
                fz_matrix ctm, fz_colorspace* cs, const float* color, float alpha, fz_color_params cp) {
  ReadingDevice* r = reading(dev);
  if (r->list) fz_stroke_path(ctx, r->list, path, stroke, ctm, cs, color, alpha, cp);
  VX_TO_DRAW(fz_stroke_path(ctx, r->draw, path, stroke, ctm, cs, color, alpha, cp));
  drawn(r);
}
// The pattern of the clip calls: pass on to both devices and go one level deeper. Progress isn't
// asked, as nothing has been painted.
void clipPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm,
              fz_rect scissor) {
  ReadingDevice* r = reading(dev);
  if (r->list) fz_clip_path(ctx, r->list, path, evenOdd, ctm, scissor);
  fz_clip_path(ctx, r->draw, path, evenOdd, ctm, scissor);
  ++r->depth;
}
void clipStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke,
                    fz_matrix ctm, fz_rect scissor) {
  ReadingDevice* r = reading(dev);
  if (r->list) fz_clip_stroke_path(ctx, r->list, path, stroke, ctm, scissor);
  fz_clip_stroke_path(ctx, r->draw, path, stroke, ctm, scissor);
  ++r->depth;
}
void fillText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* cs,
              const float* color, float alpha, fz_color_params cp) {
  ReadingDevice* r = reading(dev);
  if (r->list) fz_fill_text(ctx, r->list, text, ctm, cs, color, alpha, cp);
  VX_TO_DRAW(fz_fill_text(ctx, r->draw, text, ctm, cs, color, alpha, cp));
  drawn(r);
}
void strokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke,
                fz_matrix ctm, fz_colorspace* cs, const float* color, float alpha, fz_color_params cp) {
  ReadingDevice* r = reading(dev);
  if (r->list) fz_stroke_text(ctx, r->list, text, stroke, ctm, cs, color, alpha, cp);
  VX_TO_DRAW(fz_stroke_text(ctx, r->draw, text, stroke, ctm, cs, color, alpha, cp));
  drawn(r);
}
void clipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect scissor) {
  ReadingDevice* r = reading(dev);
  if (r->list) fz_clip_text(ctx, r->list, text, ctm, scissor);
  fz_clip_text(ctx, r->draw, text, ctm, scissor);
  ++r->depth;
}
void clipStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke,
                    fz_matrix ctm, fz_rect scissor) {
  ReadingDevice* r = reading(dev);
  if (r->list) fz_clip_stroke_text(ctx, r->list, text, stroke, ctm, scissor);
  fz_clip_stroke_text(ctx, r->draw, text, stroke, ctm, scissor);
  ++r->depth;
}
// Ignored text leaves no marks, so progress isn't asked.
void ignoreText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
  ReadingDevice* r = reading(dev);
  if (r->list) fz_ignore_text(ctx, r->list, text, ctm);
  fz_ignore_text(ctx, r->draw, text, ctm);
}
void fillShade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha,
               fz_color_params cp) {
  ReadingDevice* r = reading(dev);
  if (r->list) fz_fill_shade(ctx, r->list, shade, ctm, alpha, cp);
  VX_TO_DRAW(fz_fill_shade(ctx, r->draw, shade, ctm, alpha, cp));
  drawn(r);
}
void fillImage(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha,
               fz_color_params cp) {
  ReadingDevice* r = reading(dev);
  if (r->list) fz_fill_image(ctx, r->list, image, ctm, alpha, cp);
  VX_TO_DRAW(fz_fill_image(ctx, r->draw, image, ctm, alpha, cp));
  drawn(r);
}
void fillImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_colorspace* cs,
                   const float* color, float alpha, fz_color_params cp) {
  ReadingDevice* r = reading(dev);
  if (r->list) fz_fill_image_mask(ctx, r->list, image, ctm, cs, color, alpha, cp);
  VX_TO_DRAW(fz_fill_image_mask(ctx, r->draw, image, ctm, cs, color, alpha, cp));
  drawn(r);
}
void clipImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_rect scissor) {
  ReadingDevice* r = reading(dev);
  if (r->list) fz_clip_image_mask(ctx, r->list, image, ctm, scissor);
  fz_clip_image_mask(ctx, r->draw, image, ctm, scissor);
  ++r->depth;
}
void popClip(fz_context* ctx, fz_device* dev) {
  ReadingDevice* r = reading(dev);
  if (r->list) fz_pop_clip(ctx, r->list);
  fz_pop_clip(ctx, r->draw);
  // Lowered before drawn, so that closing the outermost clip reports the picture. With two clips
  // open, the first pop leaves depth 1 and stays silent; the second reaches 0 and asks progress.
  --r->depth;
  drawn(r);
}
void beginMask(fz_context* ctx, fz_device* dev, fz_rect area, int luminosity, fz_colorspace* cs,
               const float* bc, fz_color_params cp) {
  ReadingDevice* r = reading(dev);
  if (r->list) fz_begin_mask(ctx, r->list, area, luminosity, cs, bc, cp);
  fz_begin_mask(ctx, r->draw, area, luminosity, cs, bc, cp);
  ++r->depth;
}
// Leaves depth alone: in MuPDF the finished mask becomes a clip that a later pop_clip removes. The
// depth goes 0 to 1 at beginMask, stays 1 here and returns to 0 in popClip.
void endMask(fz_context* ctx, fz_device* dev) {
  ReadingDevice* r = reading(dev);
  if (r->list) fz_end_mask(ctx, r->list);
  fz_end_mask(ctx, r->draw);
}
void beginGroup(fz_context* ctx, fz_device* dev, fz_rect area, fz_colorspace* cs, int isolated, int knockout,
                int blendmode, float alpha) {
  ReadingDevice* r = reading(dev);
  if (r->list) fz_begin_group(ctx, r->list, area, cs, isolated, knockout, blendmode, alpha);
  fz_begin_group(ctx, r->draw, area, cs, isolated, knockout, blendmode, alpha);
  ++r->depth;
}
void endGroup(fz_context* ctx, fz_device* dev) {
  ReadingDevice* r = reading(dev);
  if (r->list) fz_end_group(ctx, r->list);
  fz_end_group(ctx, r->draw);
  // A group reaches the page only when it ends, so this is the first moment its content can be
  // shown.
  --r->depth;
  drawn(r);
}
int beginTile(fz_context* ctx, fz_device* dev, fz_rect area, fz_rect view, float xstep, float ystep,
              fz_matrix ctm, int id) {
  ReadingDevice* r = reading(dev);
  // The list's answer is what the interpreter gets. Without a list it is 0, which asks for the
  // tile's content.
  const int cached = r->list ? fz_begin_tile_id(ctx, r->list, area, view, xstep, ystep, ctm, id) : 0;
  // The draw device keeps no tiles here: it is given every tile's content.
  fz_begin_tile_id(ctx, r->draw, area, view, xstep, ystep, ctm, 0);
  ++r->depth;
  return cached;
}
void endTile(fz_context* ctx, fz_device* dev) {
  ReadingDevice* r = reading(dev);
  if (r->list) fz_end_tile(ctx, r->list);
  fz_end_tile(ctx, r->draw);
  --r->depth;
  drawn(r);
}
void renderFlags(fz_context* ctx, fz_device* dev, int set, int clear) {
  ReadingDevice* r = reading(dev);
  if (r->list) fz_render_flags(ctx, r->list, set, clear);
  fz_render_flags(ctx, r->draw, set, clear);
}
void setDefaultColorspaces(fz_context* ctx, fz_device* dev, fz_default_colorspaces* spaces) {
  ReadingDevice* r = reading(dev);
  if (r->list) fz_set_default_colorspaces(ctx, r->list, spaces);
  fz_set_default_colorspaces(ctx, r->draw, spaces);
}
void beginLayer(fz_context* ctx, fz_device* dev, const char* name) {
  ReadingDevice* r = reading(dev);
  if (r->list) fz_begin_layer(ctx, r->list, name);
  fz_begin_layer(ctx, r->draw, name);
}
void endLayer(fz_context* ctx, fz_device* dev) {
  ReadingDevice* r = reading(dev);
  if (r->list) fz_end_layer(ctx, r->list);
  fz_end_layer(ctx, r->draw);
}
// Runs when the reading device is closed, and passes the close on so that both targets can finish
// their output. Dropping them stays with their owner.
void closeDevice(fz_context* ctx, fz_device* dev) {
  ReadingDevice* r = reading(dev);
  if (r->list) fz_close_device(ctx, r->list);
  fz_close_device(ctx, r->draw);
}

#undef VX_TO_DRAW

}  // namespace

// Runs job for 0 to n - 1 and returns when all have ended. Jobs may run at the same time and in
// any order, each with the context of its thread, so they must not depend on one another.
void runBandJobs(fz_context* callerCtx, int n, const std::function<void(fz_context*, int)>& job) {
  if (n <= 0) return;
  // One job or one thread needs no helpers: the jobs run in order on the caller's context.
  if (n == 1 || bandThreads() <= 1) {
    for (int i = 0; i < n; ++i) job(callerCtx, i);
    return;
  }
  auto batch = std::make_shared<Batch>();
  batch->job = &job;
  batch->count = n;
  Helpers& helpers = Helpers::get();
  // The caller takes part, so n - 1 helpers are enough. With n = 4 and three threads, 3 are wanted
  // but the limit is 2, and the three threads share the four jobs.
  helpers.offer(batch, static_cast<unsigned>(n - 1));
  // Goes on until no index is free, so the render completes even if no helper ever starts.
  batch->work(callerCtx);
  helpers.withdraw(batch);
  std::unique_lock lock(batch->mutex);
  // Helpers may still be running the last jobs they took. Returning earlier would leave them with
  // a dangling job pointer.
  batch->ended.wait(lock, [&] { return batch->done == batch->count; });
}

unsigned bandThreads() {
  return Helpers::get().threads();
}

void setBandThreads(unsigned n) {
  Helpers::get().setThreads(n);
}

fz_device* newReadingDevice(fz_context* ctx, fz_device* list, fz_device* draw, ReadingProgress progress,
                            void* opaque) {
  // MuPDF allocates the device zeroed and raises its own error on failure; callbacks not set below
  // stay null and are skipped.
  ReadingDevice* r = fz_new_derived_device(ctx, ReadingDevice);
  r->list = list;
  r->draw = draw;
  r->progress = progress;
  r->opaque = opaque;
  r->depth = 0;
  r->stopped = false;
  // The interpreter reads hints and flags from the device it runs on, so this one shows those of
  // the list, or of draw when there is no list.
  r->super.hints = (list ? list : draw)->hints;
  r->super.flags = (list ? list : draw)->flags;
  r->super.close_device = closeDevice;
  r->super.fill_path = fillPath;
  r->super.stroke_path = strokePath;
  r->super.clip_path = clipPath;
  r->super.clip_stroke_path = clipStrokePath;
  r->super.fill_text = fillText;
  r->super.stroke_text = strokeText;
  r->super.clip_text = clipText;
  r->super.clip_stroke_text = clipStrokeText;
  r->super.ignore_text = ignoreText;
  r->super.fill_shade = fillShade;
  r->super.fill_image = fillImage;
  r->super.fill_image_mask = fillImageMask;
  r->super.clip_image_mask = clipImageMask;
  r->super.pop_clip = popClip;
  r->super.begin_mask = beginMask;
  r->super.end_mask = endMask;
  r->super.begin_group = beginGroup;
  r->super.end_group = endGroup;
  r->super.begin_tile = beginTile;
  r->super.end_tile = endTile;
  r->super.render_flags = renderFlags;
  r->super.set_default_colorspaces = setDefaultColorspaces;
  r->super.begin_layer = beginLayer;
  r->super.end_layer = endLayer;
  // The caller owns the result and has to close it, then drop it, as with other MuPDF devices.
  return &r->super;
}

}  // namespace Brenmoor::Quarnix::PDFInterop::Mu
