// The font provider over fontconfig: a family name is matched to the best installed file.
#include "pal/pal_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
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
  if (known != found.end()) return known->second;
  std::string path;
  if (FcInit()) {
    FcPattern* pattern =
        FcNameParse(reinterpret_cast<const FcChar8*>(family.empty() ? "sans-serif" : family.c_str()));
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

std::vector<std::string> FontProvider::installedFamilies() {
  std::vector<std::string> families;
  // A configuration of its own, destroyed after the listing, so nothing of it stays behind.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return families;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetCreate();
  if (pattern && objects && FcObjectSetAdd(objects, FC_FAMILY)) {
    if (FcFontSet* set = FcFontList(config, pattern, objects)) {
      for (int i = 0; i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
          families.emplace_back(reinterpret_cast<const char*>(family));
      }
      FcFontSetDestroy(set);
    }
  }
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  std::sort(families.begin(), families.end());
  families.erase(std::unique(families.begin(), families.end()), families.end());
  return families;
}

}  // namespace Brenmoor::Quarnix::PAL
