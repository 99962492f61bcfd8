// UTF-8/UTF-16 conversion and formatting of the host's string type.
#include "common/vx_string.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cwctype>

// A byte that is not part of a well-formed sequence is kept as the lone low surrogate
// U+DC80..U+DCFF (bytes below 0x80 are always ASCII), and written back as that byte, so a file
// name the system gave comes back as the same bytes however it was spelled.
static char16_t escapedByte(unsigned char c) {
  return static_cast<char16_t>(0xDC00 + c);
}
static bool isEscapedByte(char32_t u) {
  return u >= 0xDC80 && u <= 0xDCFF;
}

std::u16string vxUtf8ToUtf16(std::string_view in) {
  std::u16string out;
  out.reserve(in.size());
  size_t i = 0;
  const size_t n = in.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    char32_t cp;
    size_t extra;
    if (c < 0x80) {
      cp = c;
      extra = 0;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      out += escapedByte(c);
      ++i;
      continue;
    }
    bool bad = extra > n - i - 1;  // truncated at the end of the input
    for (size_t k = 1; !bad && k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(in[i + k]);
      if ((cc & 0xC0) != 0x80) {
        bad = true;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (bad || cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out += escapedByte(c);
      ++i;
      continue;
    }
    i += extra + 1;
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

std::string vxUtf16ToUtf8(std::u16string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t cp = in[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (isEscapedByte(cp)) {
      out += static_cast<char>(cp - 0xDC00);
      continue;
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

VxString VxString::fromUtf8(std::string_view utf8) {
  return VxString(vxUtf8ToUtf16(utf8));
}

std::string VxString::toUtf8() const {
  return vxUtf16ToUtf8(m_text);
}

static char16_t foldUnit(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  if (c > 127) return static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
  return c;
}

int VxString::compareNoCase(const VxString& other) const {
  size_t n = std::min(m_text.size(), other.m_text.size());
  for (size_t i = 0; i < n; ++i) {
    int d = int(foldUnit(m_text[i])) - int(foldUnit(other.m_text[i]));
    if (d != 0) return d;
  }
  if (m_text.size() == other.m_text.size()) return 0;
  return m_text.size() < other.m_text.size() ? -1 : 1;
}

VxString VxString::upper() const {
  std::u16string out(m_text);
  for (auto& c : out) {
    if (c >= u'a' && c <= u'z')
      c = static_cast<char16_t>(c - 32);
    else if (c > 127)
      c = static_cast<char16_t>(std::towupper(static_cast<wint_t>(c)));
  }
  return VxString(std::move(out));
}

VxString VxString::lower() const {
  std::u16string out(m_text);
  for (auto& c : out) c = foldUnit(c);
  return VxString(std::move(out));
}

VxString VxString::format(const char16_t* fmt, ...) {
  std::u16string out;
  if (!fmt) return VxString();
  va_list args;
  va_start(args, fmt);
  for (const char16_t* p = fmt; *p; ++p) {
    if (*p != u'%') {
      out += *p;
      continue;
    }
    // Collect one printf conversion: flags, width, precision, length, conversion.
    std::string spec = "%";
    ++p;
    while (*p && std::u16string_view(u"-+ #0123456789.").find(*p) != std::u16string_view::npos) {
      spec += static_cast<char>(*p);
      ++p;
    }
    std::string length;
    while (*p == u'h' || *p == u'l' || *p == u'z') {
      length += static_cast<char>(*p);
      ++p;
    }
    if (!*p) break;
    char conv = static_cast<char>(*p);
    char buf[512];
    switch (conv) {
      case '%':
        out += u'%';
        break;
      case 's':
        if (length == "h") {
          const char* s = va_arg(args, const char*);
          out += vxUtf8ToUtf16(s ? s : "(null)");
        } else {
          const char16_t* s = va_arg(args, const char16_t*);
          out += s ? s : u"(null)";
        }
        break;
      case 'c':
        out += static_cast<char16_t>(va_arg(args, int));
        break;
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        spec += length;
        spec += conv;
        if (length == "ll")
          std::snprintf(buf, sizeof buf, spec.c_str(), va_arg(args, long long));
        else if (length == "l" || length == "z")
          std::snprintf(buf, sizeof buf, spec.c_str(), va_arg(args, long));
        else
          std::snprintf(buf, sizeof buf, spec.c_str(), va_arg(args, int));
        out += vxUtf8ToUtf16(buf);
        break;
      }
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'e':
      case 'E':
        spec += conv;
        std::snprintf(buf, sizeof buf, spec.c_str(), va_arg(args, double));
        out += vxUtf8ToUtf16(buf);
        break;
      default:
        out += u'%';
        out += *p;
        break;
    }
  }
  va_end(args);
  return VxString(std::move(out));
}
