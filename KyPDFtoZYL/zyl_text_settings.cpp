// The text recognition's settings object: queries and switches over its data block, font
// additions and removals with one result per font, and the manager over the store.
#include "zyl_text_settings.h"

#include "ed/vxed_output.h"
#include "ed/vxed_registry.h"
#include "pal/pal_files.h"
#include "vxtvq_frame.h"
#include "zyl_file.h"
#include "zyl_font_cache.h"
#include "zyl_font_resolver.h"

namespace PAL = Brenmoor::Quarnix::PAL;
using VxPdfZylText::GenericFailure;

namespace {

// Id of the resource text that SettingsManager's constructor looks up as the default sample; when
// the module or the text is absent, the sample stays empty.
constexpr unsigned kMsgDefaultSampleText = 4352;

bool isFullPath(const VxString& path) {
  return !path.isEmpty() && PAL::Path::isAbsolute(path);
}

// The error code is dropped, so a query that fails shows up only in the returned bool.
bool fileExists(const VxString& path) {
  std::error_code ec;
  return PAL::FileSystem::exists(path, ec);
}

// The cache drawing's path and the file it is made from (the big font when there is one).
void formCachePaths(const ZylFontCandidate& c, VxString& source, VxString& cache) {
  // The cache path is checked before the source, so a candidate with both paths bad is reported
  // with 29. The numbers given to GenericFailure here and below are keys that fontFailureReason
  // turns into words, so a changed number has to change there too.
  if (!isFullPath(c.cacheDrawingPath)) throw GenericFailure(VxPdfZylText::kMakeFontKrtSource, 29);
  cache = c.cacheDrawingPath;
  if (!c.bigFontPath.isEmpty()) {
    if (!isFullPath(c.bigFontPath)) throw GenericFailure(VxPdfZylText::kMakeFontKrtSource, 36);
    source = c.bigFontPath;
  } else {
    if (!isFullPath(c.fontPath)) throw GenericFailure(VxPdfZylText::kMakeFontKrtSource, 33);
    source = c.fontPath;
  }
}

// Removes the drawings made for the contents the font file had; true when one went.
bool deleteContentKeyedDrawings(const VxString& cachePath) {
  bool any = false;
  for (const VxString& path : contentKeyedCacheDrawings(cachePath)) {
    // The removal stands left of `|| any` so that it runs for every path. With `any` first, the
    // short circuit would leave the second and later drawings on disk once one had been removed.
    any = (fileExists(path) && PAL::FileSystem::removeFile(path)) || any;
  }
  return any;
}

}  // namespace

// The failure is held by unique_ptr, so a copy clones it. This needs a non-null failure in the
// source: the default constructor, set and fail all provide one, while a moved-from record no
// longer has one.
FontAdditionResult::FontAdditionResult(const FontAdditionResult& o)
    : failure(o.failure->clone()), candidate(o.candidate), status(o.status) {}

FontAdditionResult& FontAdditionResult::operator=(const FontAdditionResult& o) {
  if (this != &o) {
    failure = o.failure->clone();
    candidate = o.candidate;
    status = o.status;
  }
  return *this;
}

// Success stores a NullFailure rather than a null pointer, so that copying the record or reading
// *failure later needs no check.
void FontAdditionResult::set(uint32_t newStatus, const ZylFontCandidate& admitted) {
  status = newStatus;
  failure = std::make_unique<VxPdfZylText::NullFailure>();
  candidate = admitted;
}

// Leaves the candidate as it was. In addBatch that is still the empty one when a font is refused,
// but buildFontCacheDrawings fails records already admitted and then uses the candidate's key to
// take the entry out again.
void FontAdditionResult::fail(const VxPdfZylText::IFailure& why) {
  failure = why.clone();
  status = kFailed;
}

FontRemovalResult::FontRemovalResult(const FontRemovalResult& o)
    : failure(o.failure->clone()), candidate(o.candidate), key(o.key), status(o.status) {}

FontRemovalResult& FontRemovalResult::operator=(const FontRemovalResult& o) {
  if (this != &o) {
    failure = o.failure->clone();
    candidate = o.candidate;
    key = o.key;
    status = o.status;
  }
  return *this;
}

namespace VxPdfZylText {

// Sorts by the status the records have at this moment. A font whose drawing could not be built has
// been turned to kFailed by buildFontCacheDrawings, so a summary made after that step leaves it
// out, and one made before it still lists it.
FontAdditions::FontAdditions(const std::vector<FontAdditionResult>& results) {
  for (const FontAdditionResult& r : results) {
    if (r.status == FontAdditionResult::kAppended)
      m_appended.push_back(r.candidate);
    else if (r.status == FontAdditionResult::kInserted)
      m_inserted.push_back(r.candidate);
    else if (r.status == FontAdditionResult::kReplaced)
      m_replaced.emplace(r.candidate.key.key, r.candidate);
  }
}

// On a miss the caller's candidate is left untouched.
bool FontAdditions::findReplaced(ZylFontCandidate& candidate, const VxString& keyText) const {
  const auto it = m_replaced.find(keyText);
  if (it == m_replaced.end()) return false;
  candidate = it->second;
  return true;
}

// kHandled is set both by deleteFontCacheDrawings (a drawing went) and by removeEntryByKey (the
// entry went). The set therefore names fonts gone from the list only when the records have passed
// through removeFontEntries first.
FontRemovals::FontRemovals(const std::vector<FontRemovalResult>& results) {
  for (const FontRemovalResult& r : results)
    if (r.status == FontRemovalResult::kHandled) m_removed.insert(r.key.key);
}

}  // namespace VxPdfZylText

void checkFontToAdd(const VxPdfZylTextSettingsData& data, const ZylFontCandidate& c) {
  // The limit is tested before addFontEntry looks for an equal key, so a full list also refuses a
  // candidate that would only replace an entry. With a limit of 10, the tenth font is admitted and
  // the next call throws 134.
  if (data.fonts.size() >= data.fontLimit) throw GenericFailure(VxPdfZylText::kAddFontSource, 134);
  if (c.key.fontName.isEmpty()) throw GenericFailure(VxPdfZylText::kAddFontSource, 138);
  if (c.fontPath.isEmpty()) throw GenericFailure(VxPdfZylText::kAddFontSource, 141);
  uint32_t flags = 0;
  checkFontFile(flags, c, c.fontPath);
  if (!c.key.bigFontName.isEmpty()) {
    if (!data.flag(kZylBigFontsAllowed)) throw VxPdfZylText::AddFontUnsupportedFailure(c);
    if (c.bigFontPath.isEmpty()) throw GenericFailure(VxPdfZylText::kAddFontSource, 149);
    checkFontFile(flags, c, c.bigFontPath);
  }
  VxString source, cache;
  // Called only for the exceptions it throws; the two paths it forms are discarded.
  formCachePaths(c, source, cache);
}

void addFontEntry(VxPdfZylTextSettingsData& data, FontAdditionResult& result,
                  const ZylFontCandidate& candidate, int index, bool enabled) {
  // Runs before the list is touched, so a refused candidate leaves the entries as they were.
  checkFontToAdd(data, candidate);
  for (ZylFontEntry& e : data.fonts) {
    // An equal key text keeps the entry's place in the list and overwrites its candidate and
    // enabled flag. The index is not looked at in this case, not even when it is out of range.
    if (e.candidate.key.key == candidate.key.key) {
      e.candidate = candidate;
      e.enabled = enabled ? 1 : 0;
      result.set(FontAdditionResult::kReplaced, candidate);
      return;
    }
  }
  // Cast to int so that the comparisons with index stay signed; against a size_t, an index of -1
  // would convert to a huge value. With three entries, index 1 inserts before the second, 3 or -1
  // appends, and 4 throws 66.
  const int size = static_cast<int>(data.fonts.size());
  if (index < -1) throw GenericFailure(VxPdfZylText::kAddFontSource, 64);
  if (index > size) throw GenericFailure(VxPdfZylText::kAddFontSource, 66);
  ZylFontEntry entry{static_cast<uint8_t>(enabled ? 1 : 0), candidate};
  if (index == -1 || index == size) {
    data.fonts.push_back(std::move(entry));
    result.set(FontAdditionResult::kAppended, candidate);
  } else {
    data.fonts.insert(data.fonts.begin() + index, std::move(entry));
    result.set(FontAdditionResult::kInserted, candidate);
  }
}

void removeEntryByKey(VxPdfZylTextSettingsData& data, FontRemovalResult& result, const ZylFontKey& key) {
  for (auto it = data.fonts.begin(); it != data.fonts.end(); ++it) {
    if (it->candidate.key.key == key.key) {
      // Key and candidate are copied out before the erase, which destroys the entry they come
      // from.
      result.status = FontRemovalResult::kHandled;
      result.key = it->candidate.key;
      result.candidate = it->candidate;
      data.fonts.erase(it);
      return;
    }
  }
  result.status = FontRemovalResult::kNoEntry;
  result.key = key;
  // The record may be one reused from deleteFontCacheDrawings, so the candidate of that earlier
  // step is cleared here.
  result.candidate = ZylFontCandidate();
}

// Common loop of the three add methods. One record is added per item, failed or not, behind
// whatever results already holds, so callers can pair records with items by position. Without a
// data block no record is added.
template <class Item, class Resolve>
std::vector<FontAdditionResult>& VxPdfZylTextSettings::addBatch(std::vector<FontAdditionResult>& results,
                                                                const std::vector<Item>& items, int index,
                                                                bool enabled, Resolve resolve) {
  if (!m_data) return results;
  // The batch goes behind the entry at index, hence the + 1, while -1 stays -1 and sends each new
  // font to the end. In a list of five with index 1, the first new font is inserted at position 2.
  int running = index != -1 ? index + 1 : -1;
  for (const Item& item : items) {
    // The reference holds for this pass only, because the next emplace_back may move the records.
    FontAdditionResult& result = results.emplace_back();
    try {
      ZylFontCandidate candidate;
      resolve(candidate, item);
      addFontEntry(*m_data, result, candidate, running, enabled);
      // A failed or replaced item adds no entry, so the position moves on only after an insertion.
      // Starting at 2 with a new, a known and another new font, the new ones land at 2 and 3, in
      // the order given.
      if (index != -1 && result.status == FontAdditionResult::kInserted) ++running;
    } catch (const VxPdfZylText::IFailure& failure) {
      result.fail(failure);
    }
  }
  return results;
}

std::vector<FontAdditionResult>& VxPdfZylTextSettings::addFonts(std::vector<FontAdditionResult>& results,
                                                                const std::vector<VxString>& texts, int index,
                                                                bool enabled) {
  return addBatch(results, texts, index, enabled, [](ZylFontCandidate& c, const VxString& text) {
    if (!validateFontEntry(c, text)) throw GenericFailure(VxPdfZylText::kAddFontSource, 176);
  });
}

std::vector<FontAdditionResult>& VxPdfZylTextSettings::addFontsByKey(std::vector<FontAdditionResult>& results,
                                                                     const std::vector<ZylFontKey>& keys,
                                                                     int index, bool enabled) {
  return addBatch(results, keys, index, enabled, [](ZylFontCandidate& c, const ZylFontKey& key) {
    if (!resolveFontKey(c, key.fontName, key.bigFontName))
      throw GenericFailure(VxPdfZylText::kAddFontSource, 200);
  });
}

std::vector<FontAdditionResult>& VxPdfZylTextSettings::addFontFiles(std::vector<FontAdditionResult>& results,
                                                                    const std::vector<VxString>& paths,
                                                                    int index, bool enabled) {
  return addBatch(results, paths, index, enabled, [](ZylFontCandidate& c, const VxString& text) {
    // Tested ahead of the resolver so that an empty text gets its own reason, 224, instead of the
    // 230 of a file that was not found.
    if (text.isEmpty()) throw GenericFailure(VxPdfZylText::kAddFontSource, 224);
    if (!resolveFontPath(c, text)) throw GenericFailure(VxPdfZylText::kAddFontSource, 230);
  });
}

// Appends to the caller's vector without clearing it and returns the same vector, so the call can
// be used directly in a range loop.
std::vector<ZylFontCandidate>& VxPdfZylTextSettings::getEnabledFonts(
    std::vector<ZylFontCandidate>& fonts) const {
  if (m_data)
    for (const ZylFontEntry& e : m_data->fonts)
      if (e.enabled) fonts.push_back(e.candidate);
  return fonts;
}

// Appends copies of all entries, disabled ones included, so changes to them do not reach the
// settings.
std::vector<ZylFontEntry>& VxPdfZylTextSettings::getFontEntries(std::vector<ZylFontEntry>& entries) const {
  if (m_data) entries.insert(entries.end(), m_data->fonts.begin(), m_data->fonts.end());
  return entries;
}

bool VxPdfZylTextSettings::hasEnabledFonts() const {
  if (m_data)
    for (const ZylFontEntry& e : m_data->fonts)
      if (e.enabled) return true;
  return false;
}

bool VxPdfZylTextSettings::hasFonts() const {
  return m_data && !m_data->fonts.empty();
}

bool VxPdfZylTextSettings::buildFontCacheDrawing(const ZylFontCandidate& candidate) {
  if (!m_data) return false;
  VxString source, cache;
  try {
    // Acts as a check that the paths are usable; a failure becomes a plain false, and the caller
    // chooses the reason to record.
    formCachePaths(candidate, source, cache);
  } catch (const VxPdfZylText::IFailure&) {
    return false;
  }
  // The drawing for the font file's present content, the one a recognition run reads (the
  // cache folder is made on first use).
  VxString made;
  uint32_t status = 0;
  return ensureFontCacheDrawing(candidate, made, status);
}

std::vector<FontAdditionResult>& VxPdfZylTextSettings::buildFontCacheDrawings(
    std::vector<FontAdditionResult>& results) {
  if (!m_data) return results;
  for (FontAdditionResult& r : results) {
    // Fonts refused earlier have no entry of their own to build for or to take back.
    if (r.status == FontAdditionResult::kFailed) continue;
    IVxPdfZylTextSettings& self = *this;
    if (!self.buildFontCacheDrawing(r.candidate)) {
      // The font is already in the list at this point, so a drawing that cannot be built undoes
      // the addition. For a replaced font the whole entry goes, since its previous candidate was
      // overwritten when the new one was admitted.
      r.fail(GenericFailure(VxPdfZylText::kMakeFontKrtSource, 84));
      FontRemovalResult removal;
      removeEntryByKey(*m_data, removal, r.candidate.key);
    }
  }
  return results;
}

uint32_t VxPdfZylTextSettings::fontLimit() const {
  return m_data ? m_data->fontLimit : 0;
}

// The caller owns the returned object and must delete it; it is null without a data block. The
// object holds copies, so it does not depend on results afterwards.
VxPdfZylText::IFontAdditions* VxPdfZylTextSettings::createFontAdditions(
    const std::vector<FontAdditionResult>& results) const {
  return m_data ? std::make_unique<VxPdfZylText::FontAdditions>(results).release() : nullptr;
}

// Ownership is the same as for createFontAdditions.
VxPdfZylText::IFontRemovals* VxPdfZylTextSettings::createFontRemovals(
    const std::vector<FontRemovalResult>& results) const {
  return m_data ? std::make_unique<VxPdfZylText::FontRemovals>(results).release() : nullptr;
}

bool VxPdfZylTextSettings::readFrom(VxPdfZylText::ISettingsReader& reader) {
  return m_data && m_data->readFrom(reader);
}

// First of two steps. It deletes drawings but leaves the entries in place, because the keys are
// looked up in the list; removeFontEntries then takes the same records and erases the entries.
std::vector<FontRemovalResult>& VxPdfZylTextSettings::deleteFontCacheDrawings(
    std::vector<FontRemovalResult>& results, const std::vector<ZylFontKey>& keys) {
  if (!m_data) return results;
  for (const ZylFontKey& key : keys) {
    FontRemovalResult& r = results.emplace_back();
    // Points into the font list, which stays valid because nothing in this loop adds or erases
    // entries.
    const ZylFontEntry* entry = nullptr;
    for (const ZylFontEntry& e : m_data->fonts)
      if (e.candidate.key.key == key.key) {
        entry = &e;
        break;
      }
    if (!entry) {
      r.status = FontRemovalResult::kNoEntry;
      r.key = key;
      continue;
    }
    bool deleted = false;
    if (!entry->candidate.cacheDrawingPath.isEmpty() && fileExists(entry->candidate.cacheDrawingPath)) {
      // When the recorded drawing exists but cannot be deleted, the content-keyed ones are not
      // tried, and the status kDrawingNotDeleted makes removeFontEntries keep the font.
      if (!PAL::FileSystem::removeFile(entry->candidate.cacheDrawingPath)) {
        r.failure = std::make_unique<VxPdfZylText::RemoveFontDrawingFailure>(entry->candidate);
        r.status = FontRemovalResult::kDrawingNotDeleted;
        continue;
      }
      deleted = true;
    }
    // The call stands left of `||` so that it runs even when the recorded drawing has just been
    // deleted.
    deleted = deleteContentKeyedDrawings(entry->candidate.cacheDrawingPath) || deleted;
    // Having no drawing is no obstacle: removeFontEntries erases the entry for kNoDrawing just as
    // for kHandled.
    r.status = deleted ? FontRemovalResult::kHandled : FontRemovalResult::kNoDrawing;
    r.key = entry->candidate.key;
    r.candidate = entry->candidate;
  }
  return results;
}

// Reuses the records as input and output: the status left by deleteFontCacheDrawings decides
// whether the entry may go, and is then overwritten. A font at kNoDrawing ends at kHandled once
// its entry is erased.
std::vector<FontRemovalResult>& VxPdfZylTextSettings::removeFontEntries(
    std::vector<FontRemovalResult>& results) {
  if (!m_data) return results;
  for (FontRemovalResult& r : results)
    if (r.status != FontRemovalResult::kDrawingNotDeleted) {
      // Copied because removeEntryByKey writes to r.key while still holding its key argument by
      // reference.
      const ZylFontKey key = r.key;
      removeEntryByKey(*m_data, r, key);
    }
  return results;
}

bool VxPdfZylTextSettings::writeTo(VxPdfZylText::ISettingsWriter& writer) const {
  return m_data && m_data->writeTo(writer);
}
bool VxPdfZylTextSettings::bigFontsAllowed() const {
  return m_data && m_data->flag(kZylBigFontsAllowed);
}
bool VxPdfZylTextSettings::useCurrentLayer() const {
  return m_data && m_data->flag(kZylUseCurrentLayer);
}
bool VxPdfZylTextSettings::bestFont() const {
  return m_data && m_data->flag(kZylBestFont);
}

const VxString& VxPdfZylTextSettings::sampleText() const {
  // Static because the method returns a reference, which must outlive the call when there is no
  // data block.
  static const VxString none;
  return m_data ? m_data->sampleText() : none;
}

// Switching this off leaves listed fonts with a big font alone; checkFontToAdd reads the flag when
// the next one is added.
bool VxPdfZylTextSettings::setBigFontsAllowed(bool on) {
  if (!m_data) return false;
  m_data->setFlag(kZylBigFontsAllowed, on);
  return true;
}

void VxPdfZylTextSettings::setUseCurrentLayer(bool on) {
  if (m_data) m_data->setFlag(kZylUseCurrentLayer, on);
}

void VxPdfZylTextSettings::setBestFont(bool on) {
  if (m_data) m_data->setFlag(kZylBestFont, on);
}

bool VxPdfZylTextSettings::setSampleText(const VxString& text) {
  if (!m_data) return false;
  m_data->setSampleText(text);
  return true;
}

void VxPdfZylTextSettings::setThreshold(uint32_t percent) {
  // A value above 100 is dropped without notice and the old threshold stays: 100 is taken, 101 is
  // not.
  if (m_data && percent <= 100) m_data->threshold = percent;
}

uint32_t VxPdfZylTextSettings::threshold() const {
  return m_data ? m_data->threshold : 0;
}

std::unique_ptr<VxPdfZylTextSettings> VxPdfZylTextSettings::clone() const {
  return std::make_unique<VxPdfZylTextSettings>(m_data ? std::make_unique<VxPdfZylTextSettingsData>(*m_data)
                                                       : nullptr);
}

std::unique_ptr<VxPdfZylTextSettings> makeSettingsFromDefaults(
    const VxPdfZylText::ISettingsDefaults& defaults) {
  return std::make_unique<VxPdfZylTextSettings>(
      std::make_unique<VxPdfZylTextSettingsData>(VxPdfZylTextSettingsData::fromDefaults(defaults)));
}

namespace VxPdfZylText {

SettingsManager::SettingsManager() {
  VxString sample;
  if (VxResourceModule* res = vxtvqResourceModule())
    if (const VxString* text = res->text(kMsgDefaultSampleText)) sample = *text;
  const SettingsDefaults defaults(sample);
  m_filer = std::make_unique<SettingsFiler>();
  // The defaults come first so that a usable settings object exists before the store is read into
  // it.
  m_settings = makeSettingsFromDefaults(defaults);
  // The result is not looked at here, so making a manager does not report a store that could not
  // be read; load() repeats the read and returns the outcome.
  m_settings->readFrom(*m_filer);
}

SettingsManager::~SettingsManager() {
  // The settings go before the filer, the same order in which the members would be destroyed by
  // themselves.
  m_settings.reset();
  m_filer.reset();
}

bool SettingsManager::load() {
  return m_filer && m_settings && m_settings->readFrom(*m_filer);
}

IVxPdfZylTextSettings& SettingsManager::getSettings() {
  static NullSettings null;
  // The reference points into the manager's own object and must not be used after the manager is
  // gone.
  if (m_settings) return *m_settings;
  return null;
}

bool SettingsManager::save() {
  return m_filer && m_settings && m_settings->writeTo(*m_filer);
}

}  // namespace VxPdfZylText

VxString fontFailureReason(const VxPdfZylText::IFailure& failure) {
  using VxPdfZylText::GenericFailure;
  if (dynamic_cast<const VxPdfZylText::AddFontUnsupportedFailure*>(&failure))
    return VxString(u"it is not a text font this module can use");
  if (dynamic_cast<const VxPdfZylText::RemoveFontDrawingFailure*>(&failure))
    return VxString(u"its cache drawing could not be deleted");
  const auto* generic = dynamic_cast<const GenericFailure*>(&failure);
  if (!generic) return VxString(u"it was refused");
  // Only the number is compared, not the source name stored beside it, so numbers must stay
  // distinct across kAddFontSource and kMakeFontKrtSource unless they share a reason. A missing
  // big font file, thrown as 149 in checkFontToAdd, is worded here.
  switch (generic->line) {
    case 134:
      return VxString(u"the font list is full");
    case 138:
    case 141:
    case 176:
    case 200:
    case 230:
    case 421:
    case 425:
      return VxString(u"no such ZYL font file was found");
    case 149:
      return VxString(u"its big font file was not found");
    case 224:
      return VxString(u"no file was named");
    case 429:
      return VxString(u"its full path could not be formed");
    case 432:
      return VxString(u"the file is not a readable ZYL font");
    case 29:
    case 33:
    case 36:
      return VxString(u"no cache folder could be formed (set XDG_CACHE_HOME or HOME)");
    case 84:
      return VxString(u"its cache drawing could not be written");
    case 64:
    case 66:
      return VxString(u"the place in the list is outside it");
    default:
      // A number without a case still gives a readable text, for instance "check 77 failed".
      return VxString::format(u"check %u failed", static_cast<unsigned>(generic->line));
  }
}

bool addDefaultZylFonts(VxPdfZylText::ISettingsManager& manager) {
  // Locked from the look at the stored list to the save, so that two first runs at once add
  // the built-in fonts once.
  const VxEdProfileLock lock;
  // The manager may have been filled before the lock was taken, so the store is read again;
  // otherwise fonts saved by another process in between would be missed.
  manager.load();
  IVxPdfZylTextSettings& settings = manager.getSettings();
  if (settings.hasFonts()) return false;
  std::vector<FontAdditionResult> results;
  // Each call adds one record, which keeps results[i] in step with builtInZylFonts[i] for the
  // messages below. A NullSettings adds none, which is why that loop also tests results.size().
  for (const BuiltInZylFont& row : builtInZylFonts)
    settings.addFontsByKey(results, {ZylFontKey(VxString(), VxString(row.fontName))}, -1, row.enabled);
  // Done before the save, so that fonts whose drawing failed are already out of the list and are
  // not stored.
  settings.buildFontCacheDrawings(results);
  // Only the enabled built-in fonts are said to be missing; the others are offered, not asked.
  for (size_t i = 0; i < results.size() && i < std::size(builtInZylFonts); ++i)
    if (results[i].status == FontAdditionResult::kFailed && builtInZylFonts[i].enabled)
      vxutPrintf(u"The built-in font %s cannot be used: %s.\n", builtInZylFonts[i].fontName,
                 fontFailureReason(*results[i].failure).c_str());
  return manager.save();
}

void getCandidateFontNames(const IVxPdfZylTextSettings& settings, std::vector<VxString>& names) {
  names.clear();
  std::vector<ZylFontCandidate> fonts;
  // The loop runs over the local vector that getEnabledFonts hands back by reference, so it has to
  // be a named variable that outlives the loop.
  for (const ZylFontCandidate& c : settings.getEnabledFonts(fonts)) names.push_back(c.key.fontName);
}
