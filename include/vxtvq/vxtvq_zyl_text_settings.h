// IVxPdfZylTextSettings: the text recognition's settings (candidate fonts, switches, sample
// text, font limit, threshold) as the module's commands, its recognition run and the
// user-interface module's settings dialog share them. The module's implementation is
// VxPdfZylTextSettings (KyPDFtoZYL/zyl_text_settings.h); the record types are defined there.
#pragma once

#include <cstdint>
#include <vector>

#include "common/vx_string.h"

struct ZylFontCandidate;
struct ZylFontEntry;
struct ZylFontKey;
struct FontAdditionResult;
struct FontRemovalResult;

namespace VxPdfZylText {
class IFontAdditions;
class IFontRemovals;
class ISettingsReader;
class ISettingsWriter;
}  // namespace VxPdfZylText

// The order of the virtual operations is a fixed contract between the two modules. Out lists
// are appended to and returned; lists passed in are updated in place and returned.
class IVxPdfZylTextSettings {
public:
  virtual ~IVxPdfZylTextSettings() = default;  // 0
  // Each text is "font,bigfont", a font file name or a path; the batch goes after the entry at
  // index (-1 appends). One result per text, in order.
  virtual std::vector<FontAdditionResult>& addFonts(std::vector<FontAdditionResult>& results,
                                                    const std::vector<VxString>& texts, int index,
                                                    bool enabled) = 0;  // 1
  virtual std::vector<FontAdditionResult>& addFontsByKey(std::vector<FontAdditionResult>& results,
                                                         const std::vector<ZylFontKey>& keys, int index,
                                                         bool enabled) = 0;  // 2
  virtual std::vector<FontAdditionResult>& addFontFiles(std::vector<FontAdditionResult>& results,
                                                        const std::vector<VxString>& paths, int index,
                                                        bool enabled) = 0;  // 3
  // The candidates of the enabled entries, in list order (the order fonts are tried in).
  virtual std::vector<ZylFontCandidate>& getEnabledFonts(
      std::vector<ZylFontCandidate>& fonts) const = 0;                                              // 4
  virtual std::vector<ZylFontEntry>& getFontEntries(std::vector<ZylFontEntry>& entries) const = 0;  // 5
  virtual bool hasEnabledFonts() const = 0;                                                         // 6
  virtual bool hasFonts() const = 0;                                                                // 7
  // Writes the font cache drawing of the candidate; false when it cannot be made.
  virtual bool buildFontCacheDrawing(const ZylFontCandidate& candidate) = 0;  // 8
  // Builds the drawings of the admitted fonts of a batch; a font whose drawing fails is taken
  // out of the list again and its result marked failed.
  virtual std::vector<FontAdditionResult>& buildFontCacheDrawings(
      std::vector<FontAdditionResult>& results) = 0;  // 9
  virtual uint32_t fontLimit() const = 0;             // 10
  // Summaries of a batch; null from a settings object without data. The caller owns them.
  virtual VxPdfZylText::IFontAdditions* createFontAdditions(
      const std::vector<FontAdditionResult>& results) const = 0;  // 11
  virtual VxPdfZylText::IFontRemovals* createFontRemovals(
      const std::vector<FontRemovalResult>& results) const = 0;  // 12
  // Replaces the values by those the reader has; false (font list empty) when the reader
  // cannot give the font list.
  virtual bool readFrom(VxPdfZylText::ISettingsReader& reader) = 0;  // 13
  // Deletes the cache drawings of the entries with those keys (the entries stay).
  virtual std::vector<FontRemovalResult>& deleteFontCacheDrawings(
      std::vector<FontRemovalResult>& results,
      const std::vector<ZylFontKey>& keys) = 0;  // 14
  // Erases the entries that the results name.
  virtual std::vector<FontRemovalResult>& removeFontEntries(
      std::vector<FontRemovalResult>& results) = 0;  // 15
  // Writes fonts, switches, sample text and threshold, stopping with false at the first that fails.
  virtual bool writeTo(VxPdfZylText::ISettingsWriter& writer) const = 0;  // 16
  virtual bool bigFontsAllowed() const = 0;                               // 17
  virtual bool useCurrentLayer() const = 0;                               // 18
  virtual bool bestFont() const = 0;                                      // 19
  // The user's sample text, or the default one when the user has none.
  virtual const VxString& sampleText() const = 0;  // 20
  virtual bool setBigFontsAllowed(bool on) = 0;    // 21
  virtual void setUseCurrentLayer(bool on) = 0;    // 22
  virtual void setBestFont(bool on) = 0;           // 23
  // A text equal to the default clears the user's sample text; any other becomes it.
  virtual bool setSampleText(const VxString& text) = 0;  // 24
  virtual void setThreshold(uint32_t percent) = 0;       // 25
  virtual uint32_t threshold() const = 0;                // 26
};
