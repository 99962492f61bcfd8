// The text recognition's settings object and its null counterpart, the per-font records of
// font additions and removals, and the manager that loads the settings from the store and
// saves them back.
#pragma once

#include <map>
#include <memory>
#include <set>

#include "vxtvq/vxtvq_zyl_text_settings.h"
#include "zyl_settings_data.h"

// The outcome for one font of an add batch.
struct FontAdditionResult {
  enum Status : uint32_t { kAppended = 0, kFailed = 1, kInserted = 2, kReplaced = 3 };
  FontAdditionResult() : failure(std::make_unique<VxPdfZylText::NullFailure>()) {}
  FontAdditionResult(const FontAdditionResult& other);
  FontAdditionResult& operator=(const FontAdditionResult& other);
  FontAdditionResult(FontAdditionResult&&) = default;
  FontAdditionResult& operator=(FontAdditionResult&&) = default;
  // Sets the status, copies the candidate in and clears the failure.
  void set(uint32_t newStatus, const ZylFontCandidate& admitted);
  void fail(const VxPdfZylText::IFailure& why);

  std::unique_ptr<VxPdfZylText::IFailure> failure;
  ZylFontCandidate candidate;
  uint32_t status = kFailed;
};

// The outcome for one key of a removal batch.
struct FontRemovalResult {
  enum Status : uint32_t { kDrawingNotDeleted = 0, kHandled = 1, kNoDrawing = 2, kNoEntry = 3 };
  FontRemovalResult() : failure(std::make_unique<VxPdfZylText::NullFailure>()) {}
  FontRemovalResult(const FontRemovalResult& other);
  FontRemovalResult& operator=(const FontRemovalResult& other);
  FontRemovalResult(FontRemovalResult&&) = default;
  FontRemovalResult& operator=(FontRemovalResult&&) = default;

  std::unique_ptr<VxPdfZylText::IFailure> failure;
  ZylFontCandidate candidate;
  ZylFontKey key;
  uint32_t status = kDrawingNotDeleted;
};

namespace VxPdfZylText {

// What an add batch did: appended and inserted candidates in order, replaced ones by key text.
class IFontAdditions {
public:
  virtual ~IFontAdditions() = default;
  virtual const std::vector<ZylFontCandidate>& appended() const = 0;
  virtual const std::vector<ZylFontCandidate>& inserted() const = 0;
  virtual bool findReplaced(ZylFontCandidate& candidate, const VxString& keyText) const = 0;
};

class FontAdditions : public IFontAdditions {
public:
  // Failed records are ignored; the first record of a replaced key wins.
  explicit FontAdditions(const std::vector<FontAdditionResult>& results);
  const std::vector<ZylFontCandidate>& appended() const override { return m_appended; }
  const std::vector<ZylFontCandidate>& inserted() const override { return m_inserted; }
  bool findReplaced(ZylFontCandidate& candidate, const VxString& keyText) const override;

private:
  std::vector<ZylFontCandidate> m_appended;
  std::vector<ZylFontCandidate> m_inserted;
  std::map<VxString, ZylFontCandidate> m_replaced;
};

// The key texts of the fonts a removal batch handled.
class IFontRemovals {
public:
  virtual ~IFontRemovals() = default;
  virtual const std::set<VxString>& removed() const = 0;
};

class FontRemovals : public IFontRemovals {
public:
  explicit FontRemovals(const std::vector<FontRemovalResult>& results);
  const std::set<VxString>& removed() const override { return m_removed; }

private:
  std::set<VxString> m_removed;
};

}  // namespace VxPdfZylText

// The settings object. Without a data block every operation behaves as NullSettings.
class VxPdfZylTextSettings : public IVxPdfZylTextSettings {
public:
  explicit VxPdfZylTextSettings(std::unique_ptr<VxPdfZylTextSettingsData> data) : m_data(std::move(data)) {}

  std::vector<FontAdditionResult>& addFonts(std::vector<FontAdditionResult>& results,
                                            const std::vector<VxString>& texts, int index,
                                            bool enabled) override;
  std::vector<FontAdditionResult>& addFontsByKey(std::vector<FontAdditionResult>& results,
                                                 const std::vector<ZylFontKey>& keys, int index,
                                                 bool enabled) override;
  std::vector<FontAdditionResult>& addFontFiles(std::vector<FontAdditionResult>& results,
                                                const std::vector<VxString>& paths, int index,
                                                bool enabled) override;
  std::vector<ZylFontCandidate>& getEnabledFonts(std::vector<ZylFontCandidate>& fonts) const override;
  std::vector<ZylFontEntry>& getFontEntries(std::vector<ZylFontEntry>& entries) const override;
  bool hasEnabledFonts() const override;
  bool hasFonts() const override;
  bool buildFontCacheDrawing(const ZylFontCandidate& candidate) override;
  std::vector<FontAdditionResult>& buildFontCacheDrawings(std::vector<FontAdditionResult>& results) override;
  uint32_t fontLimit() const override;
  VxPdfZylText::IFontAdditions* createFontAdditions(
      const std::vector<FontAdditionResult>& results) const override;
  VxPdfZylText::IFontRemovals* createFontRemovals(
      const std::vector<FontRemovalResult>& results) const override;
  bool readFrom(VxPdfZylText::ISettingsReader& reader) override;
  std::vector<FontRemovalResult>& deleteFontCacheDrawings(std::vector<FontRemovalResult>& results,
                                                          const std::vector<ZylFontKey>& keys) override;
  std::vector<FontRemovalResult>& removeFontEntries(std::vector<FontRemovalResult>& results) override;
  bool writeTo(VxPdfZylText::ISettingsWriter& writer) const override;
  bool bigFontsAllowed() const override;
  bool useCurrentLayer() const override;
  bool bestFont() const override;
  const VxString& sampleText() const override;
  bool setBigFontsAllowed(bool on) override;
  void setUseCurrentLayer(bool on) override;
  void setBestFont(bool on) override;
  bool setSampleText(const VxString& text) override;
  void setThreshold(uint32_t percent) override;
  uint32_t threshold() const override;

  // A deep copy (without a data block when this one has none).
  std::unique_ptr<VxPdfZylTextSettings> clone() const;
  const VxPdfZylTextSettingsData* data() const { return m_data.get(); }

private:
  // Resolves each item with the given resolver (false -> GenericFailure of the given line)
  // and admits it at the running index.
  template <class Item, class Resolve>
  std::vector<FontAdditionResult>& addBatch(std::vector<FontAdditionResult>& results,
                                            const std::vector<Item>& items, int index, bool enabled,
                                            Resolve resolve);

  std::unique_ptr<VxPdfZylTextSettingsData> m_data;
};

// Why a font could not be added or removed, in words, from its failure object.
VxString fontFailureReason(const VxPdfZylText::IFailure& failure);

// Checks a candidate before it joins the list: the font limit, the font and big-font names and
// files, big fonts allowed, the paths of the cache drawing and its source. Throws the failure.
void checkFontToAdd(const VxPdfZylTextSettingsData& data, const ZylFontCandidate& candidate);
// Admits a checked candidate: replaces the entry with the same key in place (status 3),
// appends it at index -1 or the list's end (0), else inserts it before the entry at index (2).
// Throws GenericFailure for an index outside -1..size.
void addFontEntry(VxPdfZylTextSettingsData& data, FontAdditionResult& result,
                  const ZylFontCandidate& candidate, int index, bool enabled);
// Erases the first entry with the key's text: status 1 with that entry's key and candidate, or
// status 3 with the given key.
void removeEntryByKey(VxPdfZylTextSettingsData& data, FontRemovalResult& result, const ZylFontKey& key);

namespace VxPdfZylText {

// Every query false, 0 or empty; setters refuse or do nothing; lists come back unchanged.
class NullSettings : public IVxPdfZylTextSettings {
public:
  std::vector<FontAdditionResult>& addFonts(std::vector<FontAdditionResult>& r, const std::vector<VxString>&,
                                            int, bool) override {
    return r;
  }
  std::vector<FontAdditionResult>& addFontsByKey(std::vector<FontAdditionResult>& r,
                                                 const std::vector<ZylFontKey>&, int, bool) override {
    return r;
  }
  std::vector<FontAdditionResult>& addFontFiles(std::vector<FontAdditionResult>& r,
                                                const std::vector<VxString>&, int, bool) override {
    return r;
  }
  std::vector<ZylFontCandidate>& getEnabledFonts(std::vector<ZylFontCandidate>& f) const override {
    return f;
  }
  std::vector<ZylFontEntry>& getFontEntries(std::vector<ZylFontEntry>& e) const override { return e; }
  bool hasEnabledFonts() const override { return false; }
  bool hasFonts() const override { return false; }
  bool buildFontCacheDrawing(const ZylFontCandidate&) override { return false; }
  std::vector<FontAdditionResult>& buildFontCacheDrawings(std::vector<FontAdditionResult>& r) override {
    return r;
  }
  uint32_t fontLimit() const override { return 0; }
  IFontAdditions* createFontAdditions(const std::vector<FontAdditionResult>&) const override {
    return nullptr;
  }
  IFontRemovals* createFontRemovals(const std::vector<FontRemovalResult>&) const override { return nullptr; }
  bool readFrom(ISettingsReader&) override { return false; }
  std::vector<FontRemovalResult>& deleteFontCacheDrawings(std::vector<FontRemovalResult>& r,
                                                          const std::vector<ZylFontKey>&) override {
    return r;
  }
  std::vector<FontRemovalResult>& removeFontEntries(std::vector<FontRemovalResult>& r) override { return r; }
  bool writeTo(ISettingsWriter&) const override { return false; }
  bool bigFontsAllowed() const override { return false; }
  bool useCurrentLayer() const override { return false; }
  bool bestFont() const override { return false; }
  const VxString& sampleText() const override { return m_empty; }
  bool setBigFontsAllowed(bool) override { return false; }
  void setUseCurrentLayer(bool) override {}
  void setBestFont(bool) override {}
  bool setSampleText(const VxString&) override { return false; }
  void setThreshold(uint32_t) override {}
  uint32_t threshold() const override { return 0; }

private:
  VxString m_empty;
};

// Loads and saves one settings object through the store.
class ISettingsManager {
public:
  virtual ~ISettingsManager() = default;
  virtual bool load() = 0;
  virtual IVxPdfZylTextSettings& getSettings() = 0;
  virtual bool save() = 0;
};

// Reads the settings from the store when it is made (defaults from the resource module's
// sample text, message 4352). Each command makes its own, so changes persist only by save.
class SettingsManager : public ISettingsManager {
public:
  SettingsManager();
  ~SettingsManager() override;
  // Re-reads the store; false without settings or when the font list cannot be read.
  bool load() override;
  // The settings, or a process-wide NullSettings when there are none.
  IVxPdfZylTextSettings& getSettings() override;
  bool save() override;

private:
  std::unique_ptr<SettingsFiler> m_filer;
  std::unique_ptr<VxPdfZylTextSettings> m_settings;
};

}  // namespace VxPdfZylText

// A new settings object from the defaults: no fonts, no user sample text.
std::unique_ptr<VxPdfZylTextSettings> makeSettingsFromDefaults(
    const VxPdfZylText::ISettingsDefaults& defaults);
// Fills an empty font list with the built-in fonts, builds their cache drawings and saves;
// false (nothing changed) when the list holds fonts, else the save's result.
bool addDefaultZylFonts(VxPdfZylText::ISettingsManager& manager);
// The font names of the enabled candidates, in order (the array is emptied first).
void getCandidateFontNames(const IVxPdfZylTextSettings& settings, std::vector<VxString>& names);
