// Bounded number formatting for the ASCII form of N3R streams, and the check that keeps a
// caller's number format from reaching the formatter with anything but one double conversion.
#include "core/zt_numbers.h"

#include <cstdarg>
#include <cstdio>

int zt_sprintf(char* buffer, size_t size, const char* format, ...) {
  if (buffer == nullptr || size == 0) return -1;
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, size, format, args);
  va_end(args);
  if (n < 0 || static_cast<size_t>(n) >= size) {
    buffer[0] = '\0';
    return -1;
  }
  return n;
}

bool zt_is_double_format(const char* format) {
  if (format == nullptr) return false;
  const char* p = format;
  int conversions = 0;
  while (*p) {
    if (*p != '%') {
      ++p;
      continue;
    }
    ++p;
    if (*p == '%') {
      ++p;
      continue;
    }
    while (*p && std::strchr("-+ #0", *p)) ++p;
    for (int digits = 0; *p >= '0' && *p <= '9'; ++p)
      if (++digits > 2) return false;
    if (*p == '.') {
      ++p;
      for (int digits = 0; *p >= '0' && *p <= '9'; ++p)
        if (++digits > 2) return false;
    }
    if (!*p || !std::strchr("eEfFgG", *p)) return false;
    ++p;
    ++conversions;
  }
  return conversions == 1;
}
