// The font provider over fontconfig: a family name is matched to the best installed file.
#include "pal/pal_fonts.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>

namespace Brenmoor::Quarnix::PAL {

FontProvider* FontProvider::get() {
  static FontProvider provider;
  return &provider;
}

std::string FontProvider::findFontFile(const std::string& family) {
  static std::mutex mutex;
  static std::map<std::string, std::string> found;
  std::lock_guard<std::mutex> lock(mutex);
  auto known = found.find(family);
  if (known != found.end())
    return known->second;
  std::string path;
  if (FcInit()) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.empty() ? "sans-serif" : family.c_str()));
    if (pattern) {
      FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
      FcDefaultSubstitute(pattern);
      FcResult result = FcResultNoMatch;
      if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
          path = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
      }
      FcPatternDestroy(pattern);
    }
  }
  found[family] = path;
  return path;
}

}  // namespace Brenmoor::Quarnix::PAL
