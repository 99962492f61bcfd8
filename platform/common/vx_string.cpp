// UTF-8/UTF-16 conversion and formatting of the host's string type.
#include "common/vx_string.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cwctype>

#include "tvq_utf.h"

// The conversion is the core library's, so every part of the process keeps the same bytes.
std::u16string vxUtf8ToUtf16(std::string_view in) {
  return TVQCore::utf8ToUtf16(in);
}

std::string vxUtf16ToUtf8(std::u16string_view in) {
  return TVQCore::utf16ToUtf8(in);
}

VxString VxString::fromUtf8(std::string_view utf8) {
  return VxString(vxUtf8ToUtf16(utf8));
}

std::string VxString::toUtf8() const {
  return vxUtf16ToUtf8(m_text);
}

// ASCII letters are folded by arithmetic ('A' 65 becomes 97) and do not depend on the locale;
// towlower above 127 does. It sees one UTF-16 unit at a time, so surrogate pairs are not folded as
// whole characters.
static char16_t foldUnit(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  if (c > 127) return static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
  return c;
}

// Only the sign of the result has meaning: "abc" against "ABD" gives -1 from the last letter. If
// one string is the start of the other, the shorter comes first.
int VxString::compareNoCase(const VxString& other) const {
  size_t n = std::min(m_text.size(), other.m_text.size());
  for (size_t i = 0; i < n; ++i) {
    int d = int(foldUnit(m_text[i])) - int(foldUnit(other.m_text[i]));
    if (d != 0) return d;
  }
  if (m_text.size() == other.m_text.size()) return 0;
  return m_text.size() < other.m_text.size() ? -1 : 1;
}

// Each unit maps to one unit, so the length never changes.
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
  // Returns before va_start, so no va_end is owed.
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
    // The star is not collected, so a width passed as an argument is not supported.
    while (*p && std::u16string_view(u"-+ #0123456789.").find(*p) != std::u16string_view::npos) {
      spec += static_cast<char>(*p);
      ++p;
    }
    std::string length;
    // Kept apart from spec because it also selects the argument type read below.
    while (*p == u'h' || *p == u'l' || *p == u'z') {
      length += static_cast<char>(*p);
      ++p;
    }
    // A format that ends inside a conversion drops it: "50%" gives "50". This leaves the loop, so
    // va_end still runs.
    if (!*p) break;
    char conv = static_cast<char>(*p);
    char buf[512];
    switch (conv) {
      case '%':
        out += u'%';
        break;
      case 's':
        // %hs takes UTF-8 bytes and plain %s takes UTF-16. Flags, width and precision have no
        // effect on strings.
        if (length == "h") {
          const char* s = va_arg(args, const char*);
          out += vxUtf8ToUtf16(s ? s : "(null)");
        } else {
          const char16_t* s = va_arg(args, const char16_t*);
          out += s ? s : u"(null)";
        }
        break;
      case 'c':
        // Variable arguments promote a char16_t to int, so it must be read as int.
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
        // The type read must match what the caller passed, or later arguments are misread: ll
        // takes long long, l and z take long, anything else int. "%05d" with 42 gives "00042";
        // output beyond 511 characters is cut.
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
        // The length is left out because a float argument arrives as double anyway: "%.2lf" with
        // 1.5 gives "1.50".
        spec += conv;
        std::snprintf(buf, sizeof buf, spec.c_str(), va_arg(args, double));
        out += vxUtf8ToUtf16(buf);
        break;
      default:
        // An unknown conversion is copied to the output and consumes no argument; flags and width
        // before it are lost, so "%5q" gives "%q".
        out += u'%';
        out += *p;
        break;
    }
  }
  va_end(args);
  return VxString(std::move(out));
}
