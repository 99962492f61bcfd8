// Per-thread MuPDF contexts of the engine: one base context with locks, one clone per thread,
// kept alive while the thread is initialised or any of its documents is open.
#pragma once

#include <memory>
#include <string>
#include <string_view>

extern "C" {
#include <mupdf/fitz.h>
}

namespace Brenmoor::Quarnix::PDFInterop::Mu {

// One thread's MuPDF context; dropped when the last holder lets it go.
class ThreadContext {
public:
  explicit ThreadContext(fz_context* ctx) : m_ctx(ctx) {}
  ~ThreadContext();
  ThreadContext(const ThreadContext&) = delete;
  ThreadContext& operator=(const ThreadContext&) = delete;
  fz_context* get() const { return m_ctx; }

private:
  fz_context* m_ctx;
};

// Initialises the calling thread (nested calls count); false when MuPDF cannot start.
bool initializeThread();
// Ends one initialisation of the calling thread.
void terminateThread();
// The calling thread's context, or null when the thread is not initialised.
std::shared_ptr<ThreadContext> currentContext();

// The calling thread's last error text, and a way to set it.
std::string lastError();
void setLastError(std::string_view text);

// Runs f inside a MuPDF try scope; false when MuPDF raised an error (its text becomes the last
// error) or f threw. f must only call C code and store plain values: a MuPDF error unwinds it
// without running destructors.
template <class F>
bool muTry(fz_context* ctx, F&& f) {
  volatile bool ok = true;
  fz_try(ctx) {
    try {
      f();
    } catch (...) {
      ok = false;
    }
  }
  fz_catch(ctx) {
    ok = false;
  }
  return ok;
}

// UTF-8 <-> UTF-16 at the MuPDF edge (the host's conversion: bytes that are not UTF-8 survive
// the round trip, so a file name reaches MuPDF as the system gave it).
std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

}  // namespace Brenmoor::Quarnix::PDFInterop::Mu
