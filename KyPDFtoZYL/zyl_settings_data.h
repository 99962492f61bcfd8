// The values behind the text recognition's settings object: switches, sample texts, font list,
// font limit and threshold, with their defaults and the rules by which they are read from and
// written to a store.
#pragma once

#include <vector>

#include "zyl_settings_store.h"

namespace VxPdfZylText {

// The defaults a new settings object starts from.
class ISettingsDefaults {
public:
  virtual ~ISettingsDefaults() = default;
  virtual const VxString& sampleText() const = 0;
  virtual bool bigFontsAllowed() const = 0;
  virtual bool useCurrentLayer() const = 0;
  virtual bool bestFont() const = 0;
  virtual uint32_t fontLimit() const = 0;
  virtual uint32_t threshold() const = 0;
};

// Big fonts not allowed, text on the current layer, first-match mode, 100 fonts, 95 %.
class SettingsDefaults : public ISettingsDefaults {
public:
  explicit SettingsDefaults(VxString sampleText) : m_sampleText(std::move(sampleText)) {}
  const VxString& sampleText() const override { return m_sampleText; }
  bool bigFontsAllowed() const override { return false; }
  bool useCurrentLayer() const override { return true; }
  bool bestFont() const override { return false; }
  uint32_t fontLimit() const override { return 100; }
  uint32_t threshold() const override { return 95; }

private:
  VxString m_sampleText;
};

}  // namespace VxPdfZylText

// Flag bits of VxPdfZylTextSettingsData::flags.
enum ZylSettingsFlags : uint32_t {
  kZylBigFontsAllowed = 1u << 0,
  kZylUseCurrentLayer = 1u << 1,
  kZylBestFont = 1u << 2,
};

struct VxPdfZylTextSettingsData {
  uint32_t flags = 0;
  VxString defaultSampleText;
  std::vector<ZylFontEntry> fonts;
  uint32_t fontLimit = 0;
  VxString userSampleText;  // empty: the default is used
  uint32_t threshold = 0;

  // Flags, default sample text, font limit and threshold from the defaults; no fonts.
  static VxPdfZylTextSettingsData fromDefaults(const VxPdfZylText::ISettingsDefaults& defaults);

  bool flag(uint32_t bit) const { return (flags & bit) != 0; }
  void setFlag(uint32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }
  // The user sample text when there is one, else the default.
  const VxString& sampleText() const { return userSampleText.isEmpty() ? defaultSampleText : userSampleText; }
  // A text equal to the default clears the user sample text; any other becomes it.
  void setSampleText(const VxString& text);

  // Empties the font list and reads every value the reader has; false (list empty) when the
  // font list cannot be read. Values the reader lacks keep what they were.
  bool readFrom(VxPdfZylText::ISettingsReader& reader);
  // Writes fonts, layer switch, best-font switch, sample text (empty when it is the default)
  // and threshold, stopping with false at the first that fails.
  bool writeTo(VxPdfZylText::ISettingsWriter& writer) const;
};
