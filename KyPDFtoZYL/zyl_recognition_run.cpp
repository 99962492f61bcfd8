// Recognition of a region: identification, the three passes of a font, the transaction of a
// font attempt, and the font loop with its best-font mode.
#include "KyPDFtoZYL/zyl_recognition_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "KyPDFtoZYL/zyl_clustering.h"
#include "KyPDFtoZYL/zyl_font_cache.h"
#include "KyPDFtoZYL/zyl_identify.h"
#include "KyPDFtoZYL/zyl_regions.h"
#include "KyPDFtoZYL/zyl_reports.h"
#include "KyPDFtoZYL/zyl_signature.h"
#include "KyPDFtoZYL/zyl_text_settings.h"
#include "KyPDFtoZYL/zyl_word_text.h"
#include "db/vxdb_database.h"
#include "ed/vxed_output.h"
#include "ed/vxed_selection.h"
#include "ed/vxed_view.h"
#include "rx/vxdb_host_services.h"
#include "rx/vxed_command_stack.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned kMsgRegionRecognised = 4301;
constexpr unsigned kMsgRegionNotRecognised = 4302;
constexpr int kOpenStatusWasErased = 80;

// Aborts the attempt's transaction unless it was ended.
class TransactionGuard {
public:
  explicit TransactionGuard(VxDbDatabase* db) : m_db(db) {
    if (m_db)
      m_db->transactionManager()->startTransaction();
  }
  ~TransactionGuard() {
    if (m_db)
      m_db->transactionManager()->abortTransaction();
  }
  TransactionGuard(const TransactionGuard&) = delete;
  TransactionGuard& operator=(const TransactionGuard&) = delete;
  void end() {
    if (m_db)
      m_db->transactionManager()->endTransaction();
    m_db = nullptr;
  }

private:
  VxDbDatabase* m_db;
};

VxString message(const VxRxResourceInstance& resource, unsigned id) {
  VxString text;
  text.loadString(resource, id);
  return text;
}

void advance(FontAttemptContext& c, double by) {
  c.pos = static_cast<int32_t>(c.pos + by);
  vxedSetStatusBarProgressMeterPos(c.pos);
}

}  // namespace

int identifyClusters(ZylTextRecognizer& r, bool& calibrationFailed, IdentifiedClusters& identified) {
  int matched = 0;
  for (size_t i = 0; i < r.clusters.size(); ++i) {
    if (r.aborted || vxedUsrBrk() == 1) {
      r.aborted = true;
      return Vexo::eUserBreak;
    }
    VxPdfCluster& cluster = r.clusters[i];
    if (cluster.charCode != 0) {
      ++matched;
      continue;
    }
    if (r.calibrating && i == 10 && matched / 10.0 < 0.3) {
      calibrationFailed = true;
      return 0;
    }
    clusterSignature(cluster);
    const VxPdfCluster copy = cluster;
    GlyphMatch match;
    if (!copy.signature || !matchClusterSignature(r, *copy.signature, copy.extents, {}, 7, match))
      continue;
    identified[static_cast<int32_t>(i)] = match.code;
    cluster.font = r.font.get();
    applyGlyphMatch(r, cluster, match);
    ++matched;
  }
  return 0;
}

void runRecognitionPass(ZylTextRecognizer& r, IdentifiedClusters& identified, const VxString& cachePath,
                        bool& calibrationFailed, const GlyphSet* glyphSet) {
  (void)cachePath;
  r.glyphSet = glyphSet;
  clusterSelectedEntities(r);
  const int status = identifyClusters(r, calibrationFailed, identified);
  if (status == 0 && !calibrationFailed && !identified.empty())
    matchAndCreateText(r);
  if (r.calibrating)
    return;
  for (const VxDbObjectId& id : r.eraseIds) {
    VxDbEntity* e = nullptr;
    const Vexo::ErrorStatus es = vxdbOpenObject(e, id, VxDb::kForWrite, false);
    if (es == kOpenStatusWasErased)
      continue;
    if (es != Vexo::eOk)
      break;
    e->erase();
    e->close();
  }
  r.eraseIds.clear();
}

int tryOneFont(const ZylFontCandidate& candidate, FontAttemptContext& c, const std::vector<VxDbObjectId>& region,
               VxDbHostApplicationServices* services, RegionAttempt& attempt) {
  TransactionGuard transaction(services->workingDatabase());
  ZylTextRecognizer r;
  r.threshold = c.threshold;
  r.useCurrentLayer = c.useCurrentLayer;
  const VxString& fontName = candidate.key.fontName;
  std::error_code ec;
  if (candidate.fontPath.isEmpty() || !fs::is_regular_file(candidate.fontPath.toUtf8(), ec)) {
    vxutPrintf(u"ZYL font %s cannot be used: its file %s was not found\n", fontName.c_str(),
               candidate.fontPath.isEmpty() ? u"(not on the search path)" : candidate.fontPath.c_str());
    return 2;
  }
  VxString cachePath;
  uint32_t cacheStatus = 0;
  if (!ensureFontCacheDrawing(candidate, cachePath, cacheStatus)) {
    if (cacheStatus == kFontCacheUserBreak) {
      attempt.cancelled = true;
      return 1;
    }
    vxutPrintf(u"ZYL font %s cannot be used: its cache drawing could not be made\n", fontName.c_str());
    return 0;
  }
  const VxString cacheFull = VxString::fromUtf8(fs::absolute(cachePath.toUtf8(), ec).string());
  if (ec)
    return 0;
  r.entityIds = region;
  r.regionEntityCount = static_cast<int32_t>(region.size());
  IdentifiedClusters identified;
  setFont(r, candidate.key.fontName, candidate.key.bigFontName, cacheFull);
  std::vector<uint16_t> codes;
  if (collectFontFileCharacterCodes(candidate.fontPath, codes) == 0) {
    vxutPrintf(u"ZYL font %s cannot be used: it holds no shapes\n", fontName.c_str());
    return 0;
  }
  advance(c, c.step);
  const fs::path fontFull = fs::absolute(candidate.fontPath.toUtf8(), ec);
  if (ec)
    return 0;
  r.font = std::make_unique<VxDbZylFile>(VxString::fromUtf8(fontFull.string()), VxDbZylFile::NoLoad{});
  r.font->load();
  if (r.font->shapes.empty())
    return 0;
  const GlyphSet* glyphs = useGlyphTemplates(r, codes);
  advance(c, 2 * c.step);

  bool calibrationFailed = false;
  lastCharacterHeight = 0.0;
  r.calibrating = true;
  r.committing = false;
  runRecognitionPass(r, identified, cacheFull, calibrationFailed, glyphs);
  r.calibrating = false;
  advance(c, 5 * c.step);
  if (calibrationFailed) {
    dissolveAllClusters(r);
    return 0;
  }
  if (r.aborted) {
    attempt.cancelled = true;
    return 1;
  }
  runRecognitionPass(r, identified, cacheFull, calibrationFailed, glyphs);
  advance(c, c.step);
  if (r.aborted) {
    attempt.cancelled = true;
    return 1;
  }
  r.committing = true;
  runRecognitionPass(r, identified, cacheFull, calibrationFailed, glyphs);
  advance(c, c.step);
  if (r.aborted) {
    attempt.cancelled = true;
    return 1;
  }

  dissolveAllClusters(r);
  const double rate = r.textRate;
  attempt.unconverted = static_cast<int32_t>(r.entityIds.size());
  // In best-font mode every font is scored first (the best is tried again to keep its text):
  // the higher rate wins, and between equal rates the closer glyph matches.
  const bool passes = !c.bestMode && rate >= c.threshold;
  if (passes) {
    attempt.message = VxString::format(message(c.resource, kMsgRegionRecognised).c_str(), c.regionIndex + 1,
                                       candidate.key.fontName.c_str(), static_cast<int>(rate * 100));
    attempt.createdIds = r.createdIds;
    vxedSetStatusBarProgressMeterPos(100);
    transaction.end();
    attempt.bestRate = rate * 100;
    attempt.bestName = candidate.key.fontName;
    attempt.success = true;
    return 1;
  }
  const bool better = rate * 100 > attempt.bestRate + 1e-9 ||
                      (rate > 0.0 && std::fabs(rate * 100 - attempt.bestRate) <= 1e-9 && r.meanMatchRing < attempt.bestRing);
  if (better) {
    attempt.bestRate = rate * 100;
    attempt.bestName = candidate.key.fontName;
    attempt.bestKey = candidate.key.key;
    attempt.bestRing = r.meanMatchRing;
  }
  return 0;
}

bool tryFonts(uint32_t regionIndex, const std::vector<VxDbObjectId>& region, const IVxPdfZylTextSettings& settings,
              const VxRxResourceInstance& resource, RegionAttempt& attempt) {
  std::vector<ZylFontCandidate> fonts;
  settings.getEnabledFonts(fonts);
  FontAttemptContext c;
  c.threshold = settings.threshold() / 100.0;
  c.useCurrentLayer = settings.useCurrentLayer();
  c.bestMode = settings.bestFont() && fonts.size() >= 2;
  c.regionIndex = regionIndex;
  c.resource = resource;
  const size_t tried = fonts.size() + (c.bestMode ? 1 : 0);
  c.step = tried ? 10.0 / double(tried) : 10.0;
  attempt = RegionAttempt();
  attempt.unconverted = static_cast<int32_t>(region.size());
  vxedSetStatusBarProgressMeterPos(c.pos);
  VxDbHostApplicationServices* services = vxdbHostApplicationServices();

  for (const ZylFontCandidate& font : fonts) {
    if (vxedUsrBrk() == 1)
      attempt.cancelled = true;
    if (attempt.cancelled)
      return false;
    const int r = tryOneFont(font, c, region, services, attempt);
    if (attempt.cancelled)
      return false;
    if (r == 1)
      break;
    if (r == 2)
      return false;
  }
  if (c.bestMode) {
    if (attempt.success)
      return true;
    if (attempt.bestRate >= c.threshold * 100) {
      c.bestMode = false;
      const VxString best = attempt.bestKey;
      for (const ZylFontCandidate& font : fonts)
        if (font.key.key == best) {
          tryOneFont(font, c, region, services, attempt);
          break;
        }
      if (attempt.cancelled)
        return false;
    }
  }
  if (attempt.success)
    return true;
  attempt.message = VxString::format(message(resource, kMsgRegionNotRecognised).c_str(), regionIndex + 1,
                                     attempt.bestName.c_str(), static_cast<int>(attempt.bestRate));
  return false;
}

namespace {

constexpr unsigned kMsgReportHeading = 4300;
constexpr unsigned kMsgReportGroups = 4303;
constexpr unsigned kMsgReportMTexts = 4304;
constexpr unsigned kMsgProgress = 4350;
constexpr unsigned kMsgRegionProgress = 4351;
constexpr unsigned kMsgKeywords = 5002;
constexpr unsigned kMsgSelectRemove = 5004;
constexpr unsigned kMsgStart = 5005;
constexpr unsigned kMsgSelectAdd = 5006;

int selectPdfCurves(VxEdSelectionResult& result, const VxRxResourceInstance& resource,
                    VxEdPromptSelection::KeywordCallback* onSettings) {
  const VxString keywords = message(resource, kMsgKeywords) + VxString(u" _SEttings");
  VxEdPromptSelection prompt;
  prompt.setKeywords(keywords);
  prompt.setMessageForAdding(message(resource, kMsgSelectAdd));
  prompt.setMessageForRemoval(message(resource, kMsgSelectRemove));
  prompt.setRejectObjectsOnLockedLayers(true);
  prompt.setRejectObjectsFromNonCurrentSpace(true);
  prompt.setRejectPaperspaceViewport(true);
  prompt.setKeywordCallback(onSettings);
  return prompt.getSelection(result);
}

void setHighlight(const std::vector<VxDbObjectId>& ids, bool on) {
  for (const VxDbObjectId& id : ids) {
    VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForRead);
    if (e)
      on ? e->highlight() : e->unhighlight();
  }
}

}  // namespace

void recognizeCurves(std::vector<VxDbObjectId> ids, const IVxPdfZylTextSettings& settings,
                     const VxRxResourceInstance& resource, RecognitionOutcome& outcome) {
  outcome = RecognitionOutcome();
  VxDbHostApplicationServices* services = vxdbHostApplicationServices();
  TransactionGuard transaction(services->workingDatabase());
  vxedSetStatusBarProgressMeter(message(resource, kMsgProgress).c_str(), 0, 100);
  vxedSetStatusBarProgressMeterPos(25);
  for (size_t i = ids.size(); i-- > 0;) {
    VxDbObjectPointer<VxDbEntity> e(ids[i], VxDb::kForRead);
    if (e && !e->isKindOf<VxDbCurve>())
      ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(i));
  }
  vxedSetStatusBarProgressMeterPos(50);
  std::vector<std::unique_ptr<TextRegion>> regions;
  Vexo::ErrorStatus es = prefilterSelection(ids);
  vxedSetStatusBarProgressMeterPos(75);
  outcome.totalCount = ids.size();
  if (es == Vexo::eOk)
    es = partitionIntoRegions(ids, regions);
  vxedSetStatusBarProgressMeterPos(100);
  if (es == Vexo::eUserBreak) {
    outcome.cancelled = true;
    vxedRestoreStatusBar();
    return;
  }

  const uint32_t n = static_cast<uint32_t>(regions.size());
  outcome.regionCount = n;
  for (uint32_t i = 0; i < n; ++i) {
    vxedSetStatusBarProgressMeter(VxString::format(message(resource, kMsgRegionProgress).c_str(), i + 1, n).c_str(), 0,
                                  100);
    RegionAttempt attempt;
    const bool recognised = tryFonts(i, regions[i]->entityIds, settings, resource, attempt);
    if (attempt.cancelled) {
      outcome = RecognitionOutcome();
      outcome.cancelled = true;
      vxedRestoreStatusBar();
      return;
    }
    if (recognised) {
      ++outcome.successCount;
      outcome.allCreated.insert(outcome.allCreated.end(), attempt.createdIds.begin(), attempt.createdIds.end());
      if (std::find(outcome.usedFonts.begin(), outcome.usedFonts.end(), attempt.bestName) == outcome.usedFonts.end())
        outcome.usedFonts.push_back(attempt.bestName);
    }
    outcome.unconvertedTotal += attempt.unconverted;
    if (attempt.bestRate > outcome.overallBestRate) {
      outcome.overallBestRate = attempt.bestRate;
      outcome.overallBestName = attempt.bestName;
    }
    outcome.regionMessages.push_back(attempt.message);
  }
  regions.clear();
  vxedRestoreStatusBar();
  transaction.end();
}

bool runPdfZylText(VxPdfZylTextCIP& record, const VxRxResourceInstance& resource,
                   VxPdfZylText::ISettingsManager& manager, VxEdPromptSelection::KeywordCallback* onSettings) {
  IVxPdfZylTextSettings& settings = manager.getSettings();
  addDefaultZylFonts(manager);
  vxutPrintf(u"%s", message(resource, kMsgStart).c_str());

  VxEdSelectionResult selection;
  if (selectPdfCurves(selection, resource, onSettings) != VXED_NORMAL) {
    recordSettingsTelemetry(settings, record);
    return false;
  }
  const auto start = std::chrono::steady_clock::now();
  std::vector<VxDbObjectId> ids = selection.value().ids();
  record.selectedObjectsCount = static_cast<int32_t>(ids.size());
  if (ids.empty()) {
    recordSettingsTelemetry(settings, record);
    return false;
  }
  RecognitionOutcome outcome;
  recognizeCurves(ids, settings, resource, outcome);
  if (outcome.cancelled) {
    recordSettingsTelemetry(settings, record);
    clearGlyphTemplateCache();
    vxedSetCommandOutcome(VxEdCommandOutcome::cancelled);
    return false;
  }
  const size_t totalCount = outcome.totalCount;
  const uint32_t successCount = outcome.successCount;
  const int64_t unconvertedTotal = outcome.unconvertedTotal;
  const std::vector<VxDbObjectId>& allCreated = outcome.allCreated;
  const std::vector<VxString>& usedFonts = outcome.usedFonts;
  const std::vector<VxString>& regionMessages = outcome.regionMessages;
  const VxString& overallBestName = outcome.overallBestName;
  const double overallBestRate = outcome.overallBestRate;
  const uint32_t n = outcome.regionCount;

  const double percentNotConverted = totalCount ? unconvertedTotal * 100.0 / double(totalCount) : 0.0;
  record.convertTime = static_cast<int32_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count());
  recordSettingsTelemetry(settings, record);

  if (successCount > 0) {
    setHighlight(allCreated, true);
    synchVexoDisplay(true);
    showRecognitionSucceededDialog(successCount, n, static_cast<uint32_t>(allCreated.size()), usedFonts,
                                   percentNotConverted);
    setHighlight(allCreated, false);
  } else {
    showRecognitionFailedDialog(overallBestName, static_cast<int32_t>(overallBestRate));
  }
  vxutPrintf(u"%s", message(resource, kMsgReportHeading).c_str());
  for (const VxString& line : regionMessages) vxutPrintf(u"%s", line.c_str());
  vxutPrintf(u"%s", VxString::format(message(resource, kMsgReportGroups).c_str(), successCount, n).c_str());
  vxutPrintf(u"%s", VxString::format(message(resource, kMsgReportMTexts).c_str(),
                                     static_cast<unsigned>(allCreated.size())).c_str());
  clearGlyphTemplateCache();
  return successCount > 0;
}
