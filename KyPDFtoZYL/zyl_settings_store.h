// Where the text recognition's settings live: the font list and the sample text in the user
// profile's registry section PDFZYLTEXTSETTINGS, the layer and best-font switches and the
// threshold in host system variables. The filer reads and writes them; the built-in font
// table fills an empty list.
#pragma once

#include <vector>

#include "common/vx_status.h"
#include "zyl_font_candidate.h"

namespace VxPdfZylText {

// Reads stored settings. An operation that returns false leaves its out value untouched.
class ISettingsReader {
public:
  virtual ~ISettingsReader() = default;
  virtual bool fonts(std::vector<ZylFontEntry>& list, uint32_t limit) = 0;
  virtual bool useCurrentLayer(bool& value) = 0;
  virtual bool bestFont(bool& value) = 0;
  virtual bool sampleText(VxString& value) = 0;
  virtual bool threshold(uint32_t& value) = 0;
};

// Writes settings to the store.
class ISettingsWriter {
public:
  virtual ~ISettingsWriter() = default;
  virtual bool fonts(const std::vector<ZylFontEntry>& list, uint32_t limit) = 0;
  virtual bool useCurrentLayer(bool value) = 0;
  virtual bool bestFont(bool value) = 0;
  virtual bool sampleText(const VxString& value) = 0;
  virtual bool threshold(uint32_t value) = 0;
};

// The registry section and system variables as one reader and writer.
class SettingsFiler : public ISettingsReader, public ISettingsWriter {
public:
  // Computes the key path of the section "PDFZYLTEXTSETTINGS".
  SettingsFiler();
  const VxString& keyPath() const { return m_keyPath; }

  // Reads "FontNameMRU"n / "FontEnabled"n pairs from n = 0 until one is missing or the limit
  // is reached; entries that do not resolve or fail a check are dropped. Always true.
  bool fonts(std::vector<ZylFontEntry>& list, uint32_t limit) override;
  bool useCurrentLayer(bool& value) override;
  bool bestFont(bool& value) override;
  // True only for a stored, non-empty "SampleText".
  bool sampleText(VxString& value) override;
  bool threshold(uint32_t& value) override;

  // Writes the entries from index 0 and deletes the values past them up to the limit.
  bool fonts(const std::vector<ZylFontEntry>& list, uint32_t limit) override;
  bool useCurrentLayer(bool value) override;
  bool bestFont(bool value) override;
  // An empty text deletes "SampleText". Always true.
  bool sampleText(const VxString& value) override;
  bool threshold(uint32_t value) override;

private:
  VxString m_keyPath;
};

}  // namespace VxPdfZylText

// The registry key of a settings section: root\Profiles\<profile>\Dialogs\<section>, or
// root\Profiles\<section> when no current profile is named. False without a registry root.
bool getZylTextSettingsKey(VxString& path, const VxString& section);

// Registry values under HKEY_CURRENT_USER. Reads succeed only for a value of the right type;
// readRegistryDword's flag is true when the number is exactly 1; deleting refuses an empty key.
bool readRegistryString(const VxString& keyPath, const VxString& name, VxString& value);
bool readRegistryDword(const VxString& keyPath, const VxString& name, bool& value);
bool writeRegistryString(const VxString& keyPath, const VxString& name, const VxString& value);
bool writeRegistryDword(const VxString& keyPath, const VxString& name, bool value);
bool deleteRegistryValue(const VxString& keyPath, const VxString& name);

// Sets a host variable to a 16-bit integer; eMissingPrerequisite when the host has no such
// variable.
Vexo::ErrorStatus setShortSystemVariable(const char16_t* name, int16_t value);

// The fonts that fill an empty list, in order: simplex, romans, txt, romand, romanc, complex,
// romant, isocp (simplex, txt and isocp enabled).
struct BuiltInZylFont {
  const char16_t* fontName;
  bool enabled;
};
extern const BuiltInZylFont builtInZylFonts[8];

// Removes (keeping the order of the rest) every entry whose cache drawing path is set and
// names no existing file; returns how many went.
uint32_t removeEntriesWithoutCacheDrawing(std::vector<ZylFontEntry>& list);
