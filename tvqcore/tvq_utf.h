// UTF-8 and UTF-16: the one converter of the process, used by the platform's strings, the N3R
// toolkit and the printer toolkit alike.
//
// Every byte is kept. UTF-8 in: each byte that is not part of a well-formed sequence (a stray
// continuation byte, a truncated or overlong sequence, an encoded surrogate, a value beyond
// U+10FFFF, the bytes 0xF8..0xFF) becomes the lone low surrogate U+DC80..U+DCFF holding it.
// UTF-8 out: such a lone U+DC80..U+DCFF is written as the byte it holds, so bytes that were
// not UTF-8 (a file name the system gave) come back unchanged; every other unpaired surrogate
// (U+D800..U+DBFF, U+DC00..U+DC7F, U+DD00..U+DFFF) becomes U+FFFD, so the output is always
// valid UTF-8 apart from the bytes that came in that way.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace TVQCore {

std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view utf16);

// Appends one code point as UTF-16: a pair from U+10000 up; a surrogate or a value beyond
// U+10FFFF as U+FFFD.
void appendUtf16(std::u16string& out, char32_t codePoint);

// The code point that starts at index i (a surrogate pair joined) and moves i past it; an
// unpaired surrogate is returned as it stands. i must be below text.size().
char32_t nextCodePoint(std::u16string_view text, size_t& i);

}  // namespace TVQCore
