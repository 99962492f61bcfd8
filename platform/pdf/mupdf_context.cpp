// Per-thread MuPDF contexts: the base context carries the locks that let clones share the
// resource store and glyph cache; each initialised thread gets its own clone.
#include "pdf/mupdf_context.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "common/vx_string.h"

namespace Brenmoor::Quarnix::PDFInterop::Mu {
namespace {

std::mutex g_locks[FZ_LOCK_MAX];
std::mutex g_baseMutex;
fz_context* g_base = nullptr;  // lives for the process: clones may outlive any one thread

void lockCallback(void*, int lock) {
  g_locks[lock].lock();
}
void unlockCallback(void*, int lock) {
  g_locks[lock].unlock();
}

thread_local char t_lastError[512];
thread_local int t_initCount = 0;
thread_local std::shared_ptr<ThreadContext> t_context;

// MuPDF reports errors and warnings through these; nothing is printed, the last error is kept.
void errorCallback(void*, const char* message) {
  std::snprintf(t_lastError, sizeof t_lastError, "%s", message ? message : "unknown error");
}
void warningCallback(void*, const char*) {}

fz_context* baseContext() {
  std::lock_guard<std::mutex> guard(g_baseMutex);
  if (!g_base) {
    static fz_locks_context locks = {nullptr, lockCallback, unlockCallback};
    g_base = fz_new_context(nullptr, &locks, FZ_STORE_DEFAULT);
    if (g_base) {
      fz_set_error_callback(g_base, errorCallback, nullptr);
      fz_set_warning_callback(g_base, warningCallback, nullptr);
      fz_register_document_handlers(g_base);
    }
  }
  return g_base;
}

}  // namespace

ThreadContext::~ThreadContext() {
  fz_drop_context(m_ctx);
}

bool initializeThread() {
  if (t_initCount > 0) {
    ++t_initCount;
    return true;
  }
  fz_context* base = baseContext();
  if (!base) {
    setLastError("the PDF engine could not create its context");
    return false;
  }
  fz_context* clone = fz_clone_context(base);
  if (!clone) {
    setLastError("the PDF engine could not create a thread context");
    return false;
  }
  fz_set_error_callback(clone, errorCallback, nullptr);
  fz_set_warning_callback(clone, warningCallback, nullptr);
  t_context = std::make_shared<ThreadContext>(clone);
  t_initCount = 1;
  return true;
}

void terminateThread() {
  if (t_initCount == 0) return;
  if (--t_initCount == 0) t_context.reset();
}

std::shared_ptr<ThreadContext> currentContext() {
  return t_context;
}

std::string lastError() {
  return t_lastError;
}

void setLastError(std::string_view text) {
  const size_t n = std::min(text.size(), sizeof t_lastError - 1);
  std::memcpy(t_lastError, text.data(), n);
  t_lastError[n] = '\0';
}

std::u16string toUtf16(std::string_view s) {
  return vxUtf8ToUtf16(s);
}

std::string toUtf8(std::u16string_view s) {
  return vxUtf16ToUtf8(s);
}

}  // namespace Brenmoor::Quarnix::PDFInterop::Mu
