// Font keys of the text recognition's candidate fonts.
#include "zyl_font_candidate.h"

#include <cwctype>

// The font name comes first: "TXT" without a big font gives "txt-?". Folding covers both names, so
// spellings differing in case share a key.
VxString makeZylFontKeyText(const VxString& fontName, const VxString& bigFontName) {
  std::u16string text = fontName.isEmpty() ? std::u16string(u"?") : fontName.str();
  text += u'-';
  text += bigFontName.isEmpty() ? std::u16string(u"?") : bigFontName.str();
  for (char16_t& ch : text) {
    if (ch >= u'A' && ch <= u'Z')
      ch = static_cast<char16_t>(ch + 32);
    else if (ch > 127)
      ch = static_cast<char16_t>(std::towlower(static_cast<wint_t>(ch)));
  }
  return VxString(text);
}

// The key is made from the parameters, whose order is the reverse of makeZylFontKeyText's.
ZylFontKey::ZylFontKey(const VxString& bigFont, const VxString& font)
    : bigFontName(bigFont), fontName(font), key(makeZylFontKeyText(font, bigFont)) {}
