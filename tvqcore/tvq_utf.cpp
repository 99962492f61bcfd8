// UTF-8 and UTF-16 conversion that keeps every byte (see tvq_utf.h for the rules).
#include "tvq_utf.h"

namespace TVQCore {

namespace {

// Converts in both directions so that bytes that are not UTF-8 survive the round trip. utf8ToUtf16
// checks each sequence, sends good ones through appendUtf16 and hides a bad byte in a lone low
// surrogate. utf16ToUtf8 reads through nextCodePoint, which joins real pairs first, so only
// unpaired surrogates can be taken for hidden bytes.
constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char32_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(char32_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}
// A byte kept from input that was not UTF-8 (bytes below 0x80 are always ASCII).
char16_t escapedByte(unsigned char c) {
  return static_cast<char16_t>(0xDC00 + c);
}
bool isEscapedByte(char32_t u) {
  return u >= 0xDC80 && u <= 0xDCFF;
}

}  // namespace

void appendUtf16(std::u16string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp >= 0x10000) {
    // U+1F600 becomes 0xF600 here, whose upper bits 0x3D give D83D and lower ten bits 0x200 give
    // DE00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  } else {
    out += static_cast<char16_t>(cp);
  }
}

char32_t nextCodePoint(std::u16string_view text, size_t& i) {
  char32_t cp = text[i++];
  // i already points past the first unit, so a high surrogate that ends the text is returned
  // alone.
  if (isHighSurrogate(cp) && i < text.size() && isLowSurrogate(text[i]))
    cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i++] - 0xDC00);
  return cp;
}

std::u16string utf8ToUtf16(std::string_view in) {
  std::u16string out;
  // Enough for any input: no sequence yields more units than it has bytes.
  out.reserve(in.size());
  size_t i = 0;
  const size_t n = in.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(in[i]);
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
    // i is below n, so the subtraction cannot wrap. A two-byte lead as the last byte has 1 > 0 and
    // is bad.
    bool bad = extra > n - i - 1;  // truncated at the end of the input
    for (size_t k = 1; !bad && k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(in[i + k]);
      if ((cc & 0xC0) != 0x80) {
        bad = true;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80, so the two bytes are
    // kept separately as DCC0 and DC80.
    if (bad || cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out += escapedByte(c);  // only the lead byte: the next one starts afresh
      ++i;
      continue;
    }
    i += extra + 1;
    appendUtf16(out, cp);
  }
  return out;
}

std::string utf16ToUtf8(std::u16string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    char32_t cp = nextCodePoint(in, i);
    // Must come before the replacement below, since the escaped bytes lie inside the surrogate
    // range and would turn into U+FFFD.
    if (isEscapedByte(cp)) {
      out += static_cast<char>(cp - 0xDC00);
      continue;
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = kReplacement;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      // U+20AC comes out as E2 82 AC.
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

}  // namespace TVQCore
