// The text recognition's settings store: font list and sample text in the profile registry,
// switches and threshold in host system variables.
#include "zyl_settings_store.h"

#include "ed/vxed_registry.h"
#include "pal/pal_files.h"
#include "rx/vxrx_variables.h"
#include "zyl_file.h"
#include "zyl_font_cache.h"
#include "zyl_font_resolver.h"

namespace {

// Keeps the recognition's settings in two places, registry values for fonts and sample text and
// host variables for the switches and the threshold. SettingsFiler works out its key path once, on
// construction, and its methods go through the small registry and variable helpers here. Fonts are
// stored as numbered value pairs counted from 0, and reading ends at the first gap, so writing
// must leave no stale pair behind its last entry. Stored names are resolved to files again on each
// read by readStoredEntry, which decides whether an entry stays on the list.
const VxString kFontNameValue(u"FontNameMRU");
const VxString kFontEnabledValue(u"FontEnabled");
const VxString kSampleTextValue(u"SampleText");

// Index 0 of "FontNameMRU" gives "FontNameMRU0"; reader and writer both build their names here, so
// they cannot drift apart.
VxString indexed(const VxString& name, uint32_t n) {
  return VxString::format(u"%s%u", name.c_str(), n);
}

bool readShortVariable(const char16_t* name, int16_t& value) {
  VxRxVariable* variable = VxRxVariablesDictionary::get()->getVariable(name);
  if (!variable) return false;
  resbuf rb;
  variable->getValue(rb);
  // The result buffer is a union, so the type code has to be checked before the short member is
  // read.
  if (rb.restype != VXRT_SHORT) return false;
  value = rb.resval.rint;
  return true;
}

bool fileExists(const VxString& path) {
  return Brenmoor::Quarnix::PAL::FileSystem::isRegularFile(path);
}

// A stored font pair resolved and checked; false (and nothing kept) when the entry is to be
// dropped.
bool readStoredEntry(const VxString& fontPart, const VxString& bigFontPart, ZylFontCandidate& candidate) {
  using VxPdfZylText::GenericFailure;
  using VxPdfZylText::kFontToolsSource;
  ZylFontResolver r;
  VxString font = fontPart;
  // A pair without a font part, as in ",name", falls back to txt.
  if (font.isEmpty()) font = VxString(u"txt");
  if (!r.setFontComponent(r.fontName, r.fontPath, font) ||
      !r.setFontComponent(r.bigFontName, r.bigFontPath, bigFontPart))
    return false;
  // Needs both font components, so it runs after they are set and before the candidate is made
  // from the resolver.
  r.formCacheDrawingPath();
  candidate = r.makeCandidate();
  // A font whose files cannot be reached now (a folder off line, a cache not made yet) stays
  // on the list, so that the next save does not lose it; the run says it cannot use it. A
  // file that is there but is no font of the kind named is dropped.
  try {
    if (!candidate.key.bigFontName.isEmpty() && fileExists(candidate.bigFontPath)) {
      uint32_t flags = 0;
      checkFontFile(flags, candidate, candidate.bigFontPath);
      // Thrown inside the try block so that a file of the wrong kind and a failure raised by
      // checkFontFile end the same way, with the entry dropped.
      if (!(flags & kZylFlagBigFont)) throw GenericFailure(kFontToolsSource, 447);
    }
    if (fileExists(candidate.fontPath)) {
      uint32_t flags = 0;
      checkFontFile(flags, candidate, candidate.fontPath);
      if (!(flags & kZylFlagTextFont)) throw GenericFailure(kFontToolsSource, 458);
    }
  } catch (const VxPdfZylText::IFailure&) {
    return false;
  }
  return true;
}

}  // namespace

// The extern declaration in the header gives this array external linkage; a const array without it
// would be local to this file.
const BuiltInZylFont builtInZylFonts[8] = {{u"simplex", true}, {u"romans", false}, {u"txt", true},
                                           {u"romand", false}, {u"romanc", false}, {u"complex", false},
                                           {u"romant", false}, {u"isocp", true}};

bool getZylTextSettingsKey(VxString& path, const VxString& section) {
  static const VxString root(kVxProductRegistryRoot);
  if (root.isEmpty()) return false;
  const VxString profiles = root + VxString(u"\\Profiles");
  VxString profile;
  const CKyUiRegistryAccess key(HKEY_CURRENT_USER, profiles);
  // If the key cannot be opened or read, the profile stays empty and the shorter path without
  // "Dialogs" is used. That is still a success; only a missing root returns false.
  if (key.isOpen()) key.readString(VxString(), profile);
  if (!profile.isEmpty())
    path = profiles + VxString(u"\\") + profile + VxString(u"\\Dialogs\\") + section;
  else
    path = profiles + VxString(u"\\") + section;
  return true;
}

bool readRegistryString(const VxString& keyPath, const VxString& name, VxString& value) {
  const CKyUiRegistryAccess key(HKEY_CURRENT_USER, keyPath);
  return key.isOpen() && key.readString(name, value);
}

bool readRegistryDword(const VxString& keyPath, const VxString& name, bool& value) {
  const CKyUiRegistryAccess key(HKEY_CURRENT_USER, keyPath);
  uint32_t number = 0;
  if (!key.isOpen() || !key.readDword(name, number)) return false;
  // Any number other than 1 reads as false, yet the call succeeds: a stored 2 means a disabled
  // font, not a missing value.
  value = number == 1;
  return true;
}

bool writeRegistryString(const VxString& keyPath, const VxString& name, const VxString& value) {
  CKyUiRegistryWriteAccess key(HKEY_CURRENT_USER, keyPath);
  return key.isOpen() && key.writeString(name, value);
}

bool writeRegistryDword(const VxString& keyPath, const VxString& name, bool value) {
  CKyUiRegistryWriteAccess key(HKEY_CURRENT_USER, keyPath);
  return key.isOpen() && key.writeDword(name, value ? 1u : 0u);
}

bool deleteRegistryValue(const VxString& keyPath, const VxString& name) {
  if (keyPath.isEmpty()) return false;
  CKyUiRegistryDeleteAccess key(HKEY_CURRENT_USER, keyPath);
  return key.isOpen() && key.deleteValue(name);
}

Vexo::ErrorStatus setShortSystemVariable(const char16_t* name, int16_t value) {
  VxRxVariable* variable = VxRxVariablesDictionary::get()->getVariable(name);
  if (!variable) return Vexo::eMissingPrerequisite;
  return variable->setValue(vxrbShort(value));
}

uint32_t removeEntriesWithoutCacheDrawing(std::vector<ZylFontEntry>& list) {
  const size_t before = list.size();
  std::erase_if(list, [](const ZylFontEntry& e) {
    // An entry with no cache drawing path is kept, because it has no drawing that could be
    // missing.
    return !e.candidate.cacheDrawingPath.isEmpty() && !hasFontCacheDrawing(e.candidate.cacheDrawingPath);
  });
  return static_cast<uint32_t>(before - list.size());
}

namespace VxPdfZylText {

SettingsFiler::SettingsFiler() {
  // Without a registry root the path stays empty, and deleteRegistryValue then refuses to act.
  getZylTextSettingsKey(m_keyPath, VxString(u"PDFZYLTEXTSETTINGS"));
}

bool SettingsFiler::fonts(std::vector<ZylFontEntry>& list, uint32_t limit) {
  // The limit counts stored positions, not accepted entries: a dropped entry still uses up its
  // index. New entries are appended, so the caller empties the list beforehand, as readFrom does.
  for (uint32_t n = 0; n < limit; ++n) {
    VxString pair;
    if (!readRegistryString(m_keyPath, indexed(kFontNameValue, n), pair) || pair.isEmpty()) break;
    VxString font, bigFont;
    // A pair that cannot be split is skipped and reading goes on, whereas a missing name or
    // enabled flag ends the list.
    if (!splitFontPair(pair, font, bigFont)) continue;
    bool enabled = false;
    if (!readRegistryDword(m_keyPath, indexed(kFontEnabledValue, n), enabled)) break;
    ZylFontEntry entry;
    entry.enabled = enabled ? 1 : 0;
    if (readStoredEntry(font, bigFont, entry.candidate)) list.push_back(std::move(entry));
  }
  return true;
}

bool SettingsFiler::useCurrentLayer(bool& value) {
  int16_t v = 0;
  if (!readShortVariable(u"PDFZYLLAYER", v)) return false;
  value = v != 0;
  return true;
}

bool SettingsFiler::bestFont(bool& value) {
  int16_t v = 0;
  if (!readShortVariable(u"PDFZYLBESTFONT", v)) return false;
  value = v != 0;
  return true;
}

bool SettingsFiler::sampleText(VxString& value) {
  VxString text;
  if (!readRegistryString(m_keyPath, kSampleTextValue, text) || text.isEmpty()) return false;
  value = text;
  return true;
}

bool SettingsFiler::threshold(uint32_t& value) {
  int16_t v = 0;
  // A percentage: a value outside 0..100 is not taken.
  if (!readShortVariable(u"PDFZYLTHRESHOLD", v) || v < 0 || v > 100) return false;
  value = static_cast<uint32_t>(static_cast<int32_t>(v));
  return true;
}

bool SettingsFiler::fonts(const std::vector<ZylFontEntry>& list, uint32_t limit) {
  uint32_t written = 0;
  for (const ZylFontEntry& e : list) {
    if (written >= limit) break;
    // Only the names are stored, not the resolved paths, so a later read looks the files up
    // afresh.
    const VxString pair =
        VxString::format(u"%s,%s", e.candidate.key.fontName.c_str(), e.candidate.key.bigFontName.c_str());
    if (!writeRegistryString(m_keyPath, indexed(kFontNameValue, written), pair) ||
        !writeRegistryDword(m_keyPath, indexed(kFontEnabledValue, written), e.enabled != 0))
      break;
    ++written;
  }
  // Clears what a longer earlier list left behind, or the reader would carry on into it. With 3
  // entries written and a limit of 100, indexes 3 to 100 are deleted. After a failed write this
  // starts at the failed index, so a name stored without its flag goes too.
  for (uint32_t n = written; n <= limit; ++n) {
    deleteRegistryValue(m_keyPath, indexed(kFontNameValue, n));
    deleteRegistryValue(m_keyPath, indexed(kFontEnabledValue, n));
  }
  return true;
}

bool SettingsFiler::useCurrentLayer(bool value) {
  return setShortSystemVariable(u"PDFZYLLAYER", value ? 1 : 0) == Vexo::eOk;
}

bool SettingsFiler::bestFont(bool value) {
  return setShortSystemVariable(u"PDFZYLBESTFONT", value ? 1 : 0) == Vexo::eOk;
}

bool SettingsFiler::sampleText(const VxString& value) {
  if (value.isEmpty())
    deleteRegistryValue(m_keyPath, kSampleTextValue);
  else
    writeRegistryString(m_keyPath, kSampleTextValue, value);
  return true;
}

bool SettingsFiler::threshold(uint32_t value) {
  // The host variable holds 16 bits, so the value is narrowed here; percentages from 0 to 100 fit.
  return setShortSystemVariable(u"PDFZYLTHRESHOLD", static_cast<int16_t>(value)) == Vexo::eOk;
}

}  // namespace VxPdfZylText
