// Drawing help for page renders: the engine's band helpers, threads that draw stripes of one
// render from its display list at once with the rendering thread, and the reading device,
// which draws a page while it is being listed so that a render shows the page before its
// listing is complete.
#pragma once

#include <functional>

extern "C" {
#include <mupdf/fitz.h>
}

namespace Brenmoor::Quarnix::PDFInterop::Mu {

// Runs job(ctx, i) for every i below n: on the calling thread (with its context) and on band
// helpers that are free, each with its own context. Returns when every job has ended; a job
// no helper took in time runs on the calling thread, so a busy engine never waits for help.
void runBandJobs(fz_context* callerCtx, int n, const std::function<void(fz_context*, int)>& job);

// How many threads draw one render at most, the rendering thread included.
unsigned bandThreads();
void setBandThreads(unsigned n);

// Called by the reading device between drawn objects outside clips and groups; true stops the
// reading.
using ReadingProgress = bool (*)(void* opaque);

// A device that hands every call to the list device and to the draw device, and calls
// progress after each object drawn at the top level (not inside a clip, mask, group or
// tile). Neither device is owned; without a list device (a listing drawn again) the calls go
// to the draw device alone.
fz_device* newReadingDevice(fz_context* ctx, fz_device* list, fz_device* draw, ReadingProgress progress,
                            void* opaque);

}  // namespace Brenmoor::Quarnix::PDFInterop::Mu
