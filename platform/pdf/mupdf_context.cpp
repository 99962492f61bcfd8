// Per-thread MuPDF contexts: the base context carries the locks that let clones share the
// resource store and glyph cache; each initialised thread gets its own clone.
#include "pdf/mupdf_context.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace Brenmoor::Quarnix::PDFInterop::Mu {
namespace {

std::mutex g_locks[FZ_LOCK_MAX];
std::mutex g_baseMutex;
fz_context* g_base = nullptr;  // lives for the process: clones may outlive any one thread

void lockCallback(void*, int lock) { g_locks[lock].lock(); }
void unlockCallback(void*, int lock) { g_locks[lock].unlock(); }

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

ThreadContext::~ThreadContext() { fz_drop_context(m_ctx); }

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

std::shared_ptr<ThreadContext> currentContext() { return t_context; }

std::string lastError() { return t_lastError; }

void setLastError(std::string_view text) {
  const size_t n = std::min(text.size(), sizeof t_lastError - 1);
  std::memcpy(t_lastError, text.data(), n);
  t_lastError[n] = '\0';
}

std::u16string toUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 6 || (c >> 4) == 14 || (c >> 3) == 30) {
      len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
      if (i + len <= s.size()) {
        cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
          const unsigned char cc = static_cast<unsigned char>(s[i + k]);
          if ((cc >> 6) != 2) { ok = false; len = k; break; }
          cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
      } else {
        len = s.size() - i;
      }
    }
    i += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string toUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace Brenmoor::Quarnix::PDFInterop::Mu
