// VxString: the host's string type at its interfaces (it stands where the host uses MFC's
// CStringT). Text is UTF-16 in 16-bit units, because wchar_t is 32 bits on Linux; UTF-8
// appears only at the edges (file names, terminal, DXF), through fromUtf8 and toUtf8.
#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

class VxRxResourceInstance;

class VxString {
public:
  VxString() = default;
  VxString(const char16_t* text) : m_text(text ? text : u"") {}
  VxString(std::u16string text) : m_text(std::move(text)) {}
  VxString(std::u16string_view text) : m_text(text) {}
  VxString(const char16_t* text, size_t length)
      : m_text(text ? std::u16string(text, length) : std::u16string()) {}

  // UTF-8 in: each byte of a malformed or truncated sequence becomes the lone low surrogate
  // U+DC80..U+DCFF (0x80..0xFF); nothing past the input is read.
  static VxString fromUtf8(std::string_view utf8);
  // UTF-8 out: a lone U+DC80..U+DCFF is written as the byte it holds, so bytes that were not
  // UTF-8 (a file name the system gave) come back unchanged; other unpaired surrogates become
  // U+FFFD.
  std::string toUtf8() const;

  // printf-style formatting. %s takes a const char16_t*, %hs a const char* (UTF-8); %d %u %x
  // %ld %lu %lld %llu %f %g %e %c %% as in C. The result is bounded by the arguments.
  static VxString format(const char16_t* fmt, ...);

  const char16_t* c_str() const { return m_text.c_str(); }
  operator const char16_t*() const { return m_text.c_str(); }
  const std::u16string& str() const { return m_text; }
  std::u16string& str() { return m_text; }
  std::u16string_view view() const { return m_text; }

  size_t length() const { return m_text.size(); }
  bool isEmpty() const { return m_text.empty(); }
  void empty() { m_text.clear(); }
  char16_t operator[](size_t i) const { return m_text[i]; }

  VxString& operator+=(const VxString& other) {
    m_text += other.m_text;
    return *this;
  }
  VxString& operator+=(char16_t ch) {
    m_text += ch;
    return *this;
  }
  friend VxString operator+(VxString a, const VxString& b) { return a += b; }

  friend bool operator==(const VxString& a, const VxString& b) { return a.m_text == b.m_text; }
  friend std::strong_ordering operator<=>(const VxString& a, const VxString& b) {
    return a.m_text <=> b.m_text;
  }

  // Loads the text of a number from the named resource module (the current one when it names
  // none). False, and the string left as it was, when there is no module or no such text.
  // Defined with the resource loader (pal/pal_resource.h), which the caller includes.
  bool loadString(const VxRxResourceInstance& resource, unsigned id);

  // Case-insensitive comparison (ASCII letters folded, others through towlower).
  int compareNoCase(const VxString& other) const;
  VxString upper() const;
  VxString lower() const;

private:
  std::u16string m_text;
};

// UTF-8 <-> UTF-16 for code that holds std:: strings.
std::u16string vxUtf8ToUtf16(std::string_view utf8);
std::string vxUtf16ToUtf8(std::u16string_view utf16);
