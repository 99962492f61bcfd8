// The platform layer's font provider: installed font families found through fontconfig, and
// the font handle a rendition carries. The graphics system's font engines open the files the
// provider names.
#pragma once

#include <string>
#include <vector>

namespace Brenmoor::Quarnix::PAL {

// A font as a view asks for it: a family name, and whether it stands in for one that is
// missing (a backup font is drawn with the display's backup font engine).
class Font_Handle {
public:
  Font_Handle() = default;
  Font_Handle(std::string family, bool backup) : m_family(std::move(family)), m_backup(backup) {}
  const std::string& family() const { return m_family; }
  bool backup() const { return m_backup; }

private:
  std::string m_family;
  bool m_backup = false;
};

class FontProvider {
public:
  // The process's provider.
  static FontProvider* get();
  virtual ~FontProvider() = default;
  // The path of the installed font file that best matches the family (UTF-8; empty asks for
  // the default sans-serif family); empty when fontconfig knows no font at all. A PostScript
  // name no family answers to ("ArialMT", "TimesNewRomanPSMT") is matched without its
  // foundry mark.
  virtual std::string findFontFile(const std::string& family);
  // The family names of every installed font (UTF-8), sorted, each once; empty when
  // fontconfig knows none.
  virtual std::vector<std::string> installedFamilies();
};

}  // namespace Brenmoor::Quarnix::PAL
