// The font provider over fontconfig: a family name is matched to the best installed file.
#include "pal/pal_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

namespace Brenmoor::Quarnix::PAL {

FontProvider* FontProvider::get() {
  static FontProvider provider;
  return &provider;
}

namespace {

// A family name folded for comparison: lower case, no spaces.
std::string folded(const char* name) {
  std::string out;
  for (const char* c = name; *c; ++c)
    if (*c != ' ') out += static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
  return out;
}

// The file fontconfig matches to a pattern such as "Arial:bold", and whether the match is of
// the family the pattern names (not a fallback). Empty when nothing matches.
std::string matchFile(const std::string& name, bool& sameFamily) {
  std::string path;
  sameFamily = false;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
  if (!pattern) return path;
  FcChar8* asked = nullptr;
  const std::string wanted = FcPatternGetString(pattern, FC_FAMILY, 0, &asked) == FcResultMatch && asked
                                 ? folded(reinterpret_cast<const char*>(asked))
                                 : std::string();
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      path = reinterpret_cast<const char*>(file);
    FcChar8* family = nullptr;
    sameFamily = FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family &&
                 folded(reinterpret_cast<const char*>(family)) == wanted;
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return path;
}

// PDF files name fonts by their PostScript names, which end in the foundry's mark ("ArialMT",
// "TimesNewRomanPSMT"): the name without it, or "" when the name has none.
std::string withoutFoundryMark(const std::string& name) {
  const std::size_t colon = name.find(':');
  const std::string family = name.substr(0, colon),
                    rest = colon == std::string::npos ? "" : name.substr(colon);
  for (const char* mark : {"PSMT", "MT", "PS"}) {
    const std::size_t n = std::char_traits<char>::length(mark);
    if (family.size() > n + 1 && family.compare(family.size() - n, n, mark) == 0)
      return family.substr(0, family.size() - n) + rest;
  }
  return std::string();
}

}  // namespace

std::string FontProvider::findFontFile(const std::string& family) {
  static std::mutex mutex;
  static std::map<std::string, std::string> found;
  std::lock_guard<std::mutex> lock(mutex);
  auto known = found.find(family);
  if (known != found.end()) return known->second;
  std::string path;
  if (FcInit()) {
    bool sameFamily = false;
    path = matchFile(family.empty() ? "sans-serif" : family, sameFamily);
    // A PostScript name that no installed family answers to takes the family its name starts
    // with, when fontconfig knows that one (an alias counts): "ArialMT" is drawn as Arial.
    const std::string shorter = sameFamily ? std::string() : withoutFoundryMark(family);
    if (!shorter.empty()) {
      bool unused = false;
      const std::string other = matchFile(shorter, unused);
      if (!other.empty()) path = other;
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
