// Recognition of a region: identification, the three passes of a font, the transaction of a
// font attempt, and the font loop with its best-font mode.
#include "zyl_recognition_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "db/vxdb_curves.h"
#include "db/vxdb_database.h"
#include "ed/vxed_command_stack.h"
#include "ed/vxed_output.h"
#include "ed/vxed_selection.h"
#include "ed/vxed_view.h"
#include "pal/pal_files.h"
#include "rx/vxdb_host_services.h"
#include "rx/vxrx_variables.h"
#include "zyl_clustering.h"
#include "zyl_font_cache.h"
#include "zyl_identify.h"
#include "zyl_regions.h"
#include "zyl_reports.h"
#include "zyl_signature.h"
#include "zyl_text_settings.h"
#include "zyl_word_text.h"

namespace PAL = Brenmoor::Quarnix::PAL;

namespace {

constexpr unsigned kMsgRegionRecognised = 4301;
constexpr unsigned kMsgRegionNotRecognised = 4302;
constexpr int kOpenStatusWasErased = 80;

// Aborts the attempt's transaction unless it was ended.
class TransactionGuard {
public:
  // A null database makes the guard do nothing at all, which tryFontsAtTextAngles uses while no
  // text has been found yet.
  explicit TransactionGuard(VxDbDatabase* db) : m_db(db) {
    if (m_db) m_db->transactionManager()->startTransaction();
  }
  ~TransactionGuard() {
    // A transaction is open: cannot fail.
    if (m_db) static_cast<void>(m_db->transactionManager()->abortTransaction());
  }
  TransactionGuard(const TransactionGuard&) = delete;
  TransactionGuard& operator=(const TransactionGuard&) = delete;
  void end() {
    // A transaction is open: cannot fail.
    if (m_db) static_cast<void>(m_db->transactionManager()->endTransaction());
    // Clearing the pointer keeps the destructor from aborting a transaction that has already
    // ended.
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
  // The position is whole, so the fraction is dropped at each call: from 0 with a step of 3.33,
  // one step gives 3 and two more give 9.
  c.pos = static_cast<int32_t>(c.pos + by);
  vxedSetStatusBarProgressMeterPos(c.pos);
}

}  // namespace

// Gives each cluster without a character its best glyph and notes the code under the cluster's
// index. A failed calibration also returns 0 and is told apart by calibrationFailed alone, so a
// caller has to test both.
int identifyClusters(ZylTextRecognizer& r, bool& calibrationFailed, IdentifiedClusters& identified) {
  int matched = 0;
  for (size_t i = 0; i < r.clusters.size(); ++i) {
    if (r.aborted || vxedUsrBrk() == 1) {
      r.aborted = true;
      return Vexo::eUserBreak;
    }
    VxPdfCluster& cluster = r.clusters[i];
    // Clusters that already have their character count as matched and are not compared again, so a
    // later pass works on the rest.
    if (cluster.charCode != 0) {
      ++matched;
      continue;
    }
    // Judged once, when the first ten clusters are done: 2 matches give 0.2 and give the font up
    // early, 3 give 0.3 and let it go on. With ten clusters or fewer the test is not reached.
    if (r.calibrating && i == 10 && matched / 10.0 < 0.3) {
      calibrationFailed = true;
      return 0;
    }
    clusterSignature(cluster);
    const VxPdfCluster copy = cluster;
    GlyphMatch match;
    if (!copy.signature || !matchClusterSignature(r, *copy.signature, copy.extents, {}, 7, match)) continue;
    identified[static_cast<int32_t>(i)] = match.code;
    // The font goes in before applyGlyphMatch, because setCharacter needs the cluster's font to be
    // set.
    cluster.font = r.font.get();
    applyGlyphMatch(r, cluster, match);
    ++matched;
  }
  return 0;
}

// One pass: cluster the entities, identify the clusters, then create text if any cluster was
// identified. The calibrating and committing flags of the recognizer must be set by the caller
// beforehand, and r.aborted tells it afterwards whether the user broke off.
void runRecognitionPass(ZylTextRecognizer& r, IdentifiedClusters& identified, const VxString& cachePath,
                        bool& calibrationFailed, const GlyphSet* glyphSet) {
  (void)cachePath;
  r.glyphSet = glyphSet;
  clusterSelectedEntities(r);
  const int status = identifyClusters(r, calibrationFailed, identified);
  if (status == 0 && !calibrationFailed && !identified.empty()) matchAndCreateText(r);
  // A calibrating pass only measures how well the font fits, so it leaves the source entities in
  // place.
  if (r.calibrating) return;
  for (const VxDbObjectId& id : r.eraseIds) {
    VxDbEntity* e = nullptr;
    const Vexo::ErrorStatus es = vxdbOpenObject(e, id, VxDb::kForWrite, false);
    // An entity that is already erased needs no more work; another open failure ends the loop.
    if (es == kOpenStatusWasErased) continue;
    if (es != Vexo::eOk) break;
    static_cast<void>(e->erase());  // the object is resident: erasing it cannot fail
    static_cast<void>(e->close());  // close() cannot fail
  }
  r.eraseIds.clear();
}

// Runs one font over the region inside its own transaction. Returns 0 to go on with the next font,
// 1 to stop because of success or a cancel (attempt.cancelled tells which), and 2 when the font
// file is missing. Each return before transaction.end() lets the guard abort, so the text made and
// the curves erased by a rejected font are undone.
int tryOneFont(const ZylFontCandidate& candidate, FontAttemptContext& c,
               const std::vector<VxDbObjectId>& region, VxDbHostApplicationServices* services,
               RegionAttempt& attempt) {
  TransactionGuard transaction(services->workingDatabase());
  ZylTextRecognizer r;
  r.threshold = c.threshold;
  r.useCurrentLayer = c.useCurrentLayer;
  const VxString& fontName = candidate.key.fontName;
  if (candidate.fontPath.isEmpty() || !PAL::FileSystem::isRegularFile(candidate.fontPath)) {
    vxutPrintf(u"ZYL font %s cannot be used: its file %s was not found\n", fontName.c_str(),
               candidate.fontPath.isEmpty() ? u"(not on the search path)" : candidate.fontPath.c_str());
    return 2;
  }
  VxString cachePath;
  uint32_t cacheStatus = 0;
  if (!ensureFontCacheDrawing(candidate, cachePath, cacheStatus)) {
    // A break by the user while the cache drawing is being made must cancel the whole run, whereas
    // another failure only rules out this font.
    if (cacheStatus == kFontCacheUserBreak) {
      attempt.cancelled = true;
      return 1;
    }
    vxutPrintf(u"ZYL font %s cannot be used: its cache drawing could not be made\n", fontName.c_str());
    return 0;
  }
  const VxString cacheFull = PAL::FileSystem::absolutePath(cachePath);
  if (cacheFull.isEmpty()) return 0;
  r.entityIds = region;
  r.regionEntityCount = static_cast<int32_t>(region.size());
  IdentifiedClusters identified;
  if (!setFont(r, candidate.key.fontName, candidate.key.bigFontName, cacheFull)) {
    vxutPrintf(u"ZYL font %s cannot be used: its cache drawing %s cannot be read\n", fontName.c_str(),
               cacheFull.c_str());
    return 0;
  }
  std::vector<uint16_t> codes;
  if (collectFontFileCharacterCodes(candidate.fontPath, codes) == 0) {
    vxutPrintf(u"ZYL font %s cannot be used: it holds no shapes\n", fontName.c_str());
    return 0;
  }
  advance(c, c.step);
  const VxString fontFull = PAL::FileSystem::absolutePath(candidate.fontPath);
  if (fontFull.isEmpty()) return 0;
  r.font = std::make_unique<VxDbZylFile>(fontFull, VxDbZylFile::NoLoad{});
  r.font->load();
  if (r.font->shapes.empty()) return 0;
  const GlyphSet* glyphs = useGlyphTemplates(r, codes);
  advance(c, 2 * c.step);

  bool calibrationFailed = false;
  // This value lives outside the recognizer, so it is reset here to keep the previous font's last
  // height out of this attempt.
  lastCharacterHeight = 0.0;
  // The three passes differ by two flags: calibrating alone, then neither, then committing alone.
  // All of them share the recognizer and the identified map, so each builds on what the one before
  // found.
  r.calibrating = true;
  r.committing = false;
  runRecognitionPass(r, identified, cacheFull, calibrationFailed, glyphs);
  r.calibrating = false;
  advance(c, 5 * c.step);
  // Only a calibrating pass can set this, so one test after the first pass is enough. The font is
  // dropped without being scored, and attempt keeps the best font found so far.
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
  // The rate and c.threshold are fractions here, while attempt.bestRate and the messages hold
  // percent: 0.85 becomes 85.
  if (passes) {
    attempt.message = VxString::format(message(c.resource, kMsgRegionRecognised).c_str(), c.regionIndex + 1,
                                       candidate.key.fontName.c_str(), static_cast<int>(rate * 100));
    // The ids must be copied out because the recognizer ends with this call, while the entities
    // stay in the database once the transaction has ended.
    attempt.createdIds = r.createdIds;
    vxedSetStatusBarProgressMeterPos(100);
    transaction.end();
    attempt.bestRate = rate * 100;
    attempt.bestName = candidate.key.fontName;
    attempt.success = true;
    return 1;
  }
  // Fonts below the threshold are scored too, so that the failure message can name the closest
  // one. If two fonts both reach 80 percent with mean rings 2.5 and 1.8, the second wins whichever
  // comes first. The tolerance keeps rounding from deciding, and a rate of 0 cannot win a tie.
  const bool better =
      rate * 100 > attempt.bestRate + 1e-9 ||
      (rate > 0.0 && std::fabs(rate * 100 - attempt.bestRate) <= 1e-9 && r.meanMatchRing < attempt.bestRing);
  if (better) {
    attempt.bestRate = rate * 100;
    attempt.bestName = candidate.key.fontName;
    attempt.bestKey = candidate.key.key;
    attempt.bestRing = r.meanMatchRing;
  }
  return 0;
}

// Tries the enabled fonts on one region at the current UCS. Normally the first font to reach the
// threshold wins; in best-font mode all are scored and rolled back, and the winner is then run
// once more to keep its text.
bool tryFonts(uint32_t regionIndex, const std::vector<VxDbObjectId>& region,
              const IVxPdfZylTextSettings& settings, const VxRxResourceInstance& resource,
              RegionAttempt& attempt) {
  std::vector<ZylFontCandidate> fonts;
  settings.getEnabledFonts(fonts);
  FontAttemptContext c;
  c.threshold = settings.threshold() / 100.0;
  c.useCurrentLayer = settings.useCurrentLayer();
  // With a single font there is nothing to compare, so the scoring round would only double the
  // work.
  c.bestMode = settings.bestFont() && fonts.size() >= 2;
  c.regionIndex = regionIndex;
  c.resource = resource;
  const size_t tried = fonts.size() + (c.bestMode ? 1 : 0);
  // A font that runs all its passes advances 1 + 2 + 5 + 1 + 1 = 10 steps. Four fonts in best-font
  // mode make five tries, so the step is 2 and each try fills 20 of the 100.
  c.step = tried ? 10.0 / double(tried) : 10.0;
  attempt = RegionAttempt();
  attempt.unconverted = static_cast<int32_t>(region.size());
  vxedSetStatusBarProgressMeterPos(c.pos);
  VxDbHostApplicationServices* services = vxdbHostApplicationServices();

  for (const ZylFontCandidate& font : fonts) {
    if (vxedUsrBrk() == 1) attempt.cancelled = true;
    if (attempt.cancelled) return false;
    const int r = tryOneFont(font, c, region, services, attempt);
    if (attempt.cancelled) return false;
    // A cancel has returned above, so 1 means success here.
    if (r == 1) break;
    // A missing font file ends the region at once instead of falling back on the next font, and
    // the caller sees it through fontMissing.
    if (r == 2) {
      attempt.fontMissing = true;
      return false;
    }
  }
  if (c.bestMode) {
    if (attempt.success) return true;
    if (attempt.bestRate >= c.threshold * 100) {
      // With the mode still on, tryOneFont would score the font again and roll its text back.
      c.bestMode = false;
      const VxString best = attempt.bestKey;
      for (const ZylFontCandidate& font : fonts)
        if (font.key.key == best) {
          tryOneFont(font, c, region, services, attempt);
          break;
        }
      if (attempt.cancelled) return false;
    }
  }
  if (attempt.success) return true;
  // The rate is cut to whole percent, so 67.9 is reported as 67.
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

// Prompts for the entities; the Settings keyword is handed to the caller's callback during the
// prompt. Returns the prompt's status, and result is meaningful to the caller only when that is
// VXED_NORMAL.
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
    // Ids that cannot be opened as entities are passed over.
    if (e) on ? e->highlight() : e->unhighlight();
  }
}

}  // namespace

namespace {

constexpr double kPi = 3.141592653589793;

// The direction of the straight strokes of the curves, folded into [0, 90) degrees: a
// length-weighted histogram of one-degree bins, smoothed over five bins; its peak. Text's
// stems and bars run along and across its baseline, so this is its baseline angle (up to a
// quarter turn). 0 when the curves hold no straight stroke.
double dominantStrokeAngle(const std::vector<VxDbObjectId>& ids) {
  std::vector<double> bins(90, 0.0);
  std::vector<std::pair<double, double>> strokes;  // folded degrees, length
  auto addSegment = [&](const VxGePoint3d& a, const VxGePoint3d& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    // Written as a negated test so that a length that is not a number is refused along with zero.
    if (!(len > 0.0)) return;
    // Folding by 90 puts stems and bars in the same bin: 0 and 90 both give 0, 135 gives 45, and
    // -30 becomes 60. The direction in which a stroke was drawn does not matter either.
    double deg = std::fmod(std::atan2(dy, dx) * 180.0 / kPi, 90.0);
    if (deg < 0) deg += 90.0;
    strokes.emplace_back(deg, len);
    // Rounding can give 90, as for 89.7 degrees, and the remainder brings that back to bin 0.
    bins[static_cast<size_t>(std::lround(deg)) % 90] += len;
  };
  for (const VxDbObjectId& id : ids) {
    VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForRead);
    if (!e) continue;
    if (const VxDbLine* line = VxDbLine::cast(e.get())) {
      addSegment(line->startPoint(), line->endPoint());
    } else if (const VxDbPolyline* pl = VxDbPolyline::cast(e.get())) {
      const unsigned count = pl->numVerts();
      // A closed polyline of four vertices has four segments, the last one returning to vertex 0,
      // and an open one has three. A closed one of two vertices counts its single segment once,
      // and the test for 0 keeps the unsigned subtraction from wrapping.
      const unsigned segments = pl->isClosed() && count > 2 ? count : (count > 0 ? count - 1 : 0);
      for (unsigned k = 0; k < segments; ++k) {
        double bulge = 0.0;
        static_cast<void>(pl->getBulgeAt(k, bulge));  // the index is in range
        // A bulge makes the segment an arc, which has no single direction to add.
        if (bulge != 0.0) continue;
        VxGePoint3d a, b;
        // The index is in range.
        static_cast<void>(pl->getPointAt(k, a));
        static_cast<void>(pl->getPointAt((k + 1) % count, b));
        addSegment(a, b);
      }
    }
  }
  size_t best = 0;
  double bestWeight = 0.0;
  for (size_t k = 0; k < 90; ++k) {
    double w = 0.0;
    // Adding 88 is stepping back two bins without going negative: for k = 0 the window is 88, 89,
    // 0, 1, 2.
    for (size_t d = 0; d < 5; ++d) w += bins[(k + 88 + d) % 90];
    // Equal windows keep the lowest bin. If all strokes lie at exactly 30 degrees, windows 28 to
    // 32 tie and best is 28; the refinement below then adds the mean offset of 2 and arrives at
    // 30.
    if (w > bestWeight + 1e-12) {
      bestWeight = w;
      best = k;
    }
  }
  // The peak refined: the length-weighted mean of the strokes within three degrees of it.
  double sum = 0.0, weight = 0.0;
  for (const auto& [deg, len] : strokes) {
    double d = deg - static_cast<double>(best);
    // The difference is taken the short way round the 90-degree fold: a stroke at 89 against a
    // peak at 1 is 88 apart, which becomes -2 and so still counts.
    if (d > 45.0) d -= 90.0;
    if (d < -45.0) d += 90.0;
    if (std::fabs(d) <= 3.0) {
      sum += d * len;
      weight += len;
    }
  }
  double angle = static_cast<double>(best) + (weight > 0.0 ? sum / weight : 0.0);
  // The mean offset can carry the result over either end: a peak at 0 with a mean of -0.5 becomes
  // 89.5.
  if (angle < 0.0) angle += 90.0;
  if (angle >= 90.0) angle -= 90.0;
  return angle * kPi / 180.0;
}

// Turns the UCS to the angle (about the world z axis) while it lives, then puts it back.
class ScopedUcsAngle {
public:
  explicit ScopedUcsAngle(double angle) {
    VxRxVariablesDictionary* vars = VxRxVariablesDictionary::get();
    m_x = vars->getVariable(u"UCSXDIR");
    m_y = vars->getVariable(u"UCSYDIR");
    // Without both variables nothing is changed, and the destructor, making the same test,
    // restores nothing.
    if (!m_x || !m_y) return;
    m_x->getValue(m_savedX);
    m_y->getValue(m_savedY);
    // The value is in the variable's range.
    static_cast<void>(m_x->setValue(vxrbPoint(std::cos(angle), std::sin(angle), 0)));
    // The y axis is the x axis turned by a quarter: at 90 degrees x is (0, 1) and y is (-1, 0),
    // which keeps the pair perpendicular.
    static_cast<void>(m_y->setValue(vxrbPoint(-std::sin(angle), std::cos(angle), 0)));
  }
  ~ScopedUcsAngle() {
    if (m_x && m_y) {
      // The value is in the variable's range.
      static_cast<void>(m_x->setValue(m_savedX));
      static_cast<void>(m_y->setValue(m_savedY));
    }
  }
  ScopedUcsAngle(const ScopedUcsAngle&) = delete;
  ScopedUcsAngle& operator=(const ScopedUcsAngle&) = delete;

private:
  VxRxVariable* m_x = nullptr;
  VxRxVariable* m_y = nullptr;
  resbuf m_savedX{}, m_savedY{};
};

double normalAngle(double a) {
  a = std::fmod(a, 2 * kPi);
  // The remainder keeps the sign of its input, so a negative one is lifted by a full turn: -pi/2
  // becomes 3 pi/2.
  return a < 0 ? a + 2 * kPi : a;
}

bool sameAngle(double a, double b) {
  const double d = std::fabs(normalAngle(a) - normalAngle(b));
  // The shorter way round is compared, so 0.002 and 6.281 are 0.004 apart and count as equal. The
  // tolerance of 0.01 radians is a little over half a degree. Directions half a turn apart stay
  // different, as upside-down text needs its own try.
  return std::min(d, 2 * kPi - d) < 0.01;
}

std::vector<double> textHeights(const std::vector<VxDbObjectId>& ids) {
  std::vector<double> out;
  for (const VxDbObjectId& id : ids) {
    VxDbObjectPointer<VxDbMText> m(id, VxDb::kForRead);
    // Ids that do not open as multiline text give no height, so the result can be shorter than
    // ids.
    if (m) out.push_back(m->textHeight());
  }
  return out;
}

double medianTextHeight(const std::vector<VxDbObjectId>& ids) {
  std::vector<double> h = textHeights(ids);
  if (h.empty()) return 0.0;
  // Only the middle element has to be in its sorted place. For an even count it is the upper of
  // the two: 2, 3, 5, 9 gives 5.
  std::nth_element(h.begin(), h.begin() + static_cast<std::ptrdiff_t>(h.size() / 2), h.end());
  return h[h.size() / 2];
}

bool heightsWithin(const std::vector<VxDbObjectId>& ids, double reference) {
  // Without a usable reference height there is nothing to compare against, so the texts are
  // accepted.
  if (!(reference > 0.0)) return true;
  for (double h : textHeights(ids))
    if (h > 2.5 * reference || h < reference / 2.5) return false;
  return true;
}

// Keeps the ids that still open, in their order. The curves that recognition has turned into text
// and erased drop out this way.
std::vector<VxDbObjectId> liveIds(const std::vector<VxDbObjectId>& ids) {
  std::vector<VxDbObjectId> out;
  for (const VxDbObjectId& id : ids) {
    VxDbObjectPointer<VxDbEntity> e(id, VxDb::kForRead);
    if (e) out.push_back(id);
  }
  return out;
}

}  // namespace

// Runs tryFonts on the region at one text angle after another, each time on the curves still left,
// and gathers the texts in attempt. Returns true once any angle gave text, even if later ones
// fail; a cancel returns false, and the caller is then expected to roll everything back.
bool tryFontsAtTextAngles(uint32_t regionIndex, const std::vector<VxDbObjectId>& region,
                          const IVxPdfZylTextSettings& settings, const VxRxResourceInstance& resource,
                          RegionAttempt& attempt) {
  // Angles as the user's UCS sees them: its own axes first.
  VxGeMatrix3d ucs;
  static_cast<void>(vxdbUcsMatrix(ucs));  // cannot fail
  const VxGeVector3d ux = ucs * VxGeVector3d::kXAxis;
  const double userAngle = std::atan2(ux.y, ux.x);
  std::vector<VxDbObjectId> remaining = region;
  std::vector<double> tried, queue;
  const double base = dominantStrokeAngle(remaining);
  // Upright in the user's UCS first (most text is), then the quarters of the strokes' angle,
  // then the other quarters of the UCS.
  queue.push_back(userAngle);
  for (int quarter = 0; quarter < 4; ++quarter) queue.push_back(base + quarter * kPi / 2);
  for (int quarter = 1; quarter < 4; ++quarter) queue.push_back(userAngle + quarter * kPi / 2);
  attempt = RegionAttempt();
  attempt.unconverted = static_cast<int32_t>(region.size());
  bool any = false;
  double textHeight = 0.0;
  // The loop goes by index because its body appends to the queue, which can move the elements; the
  // angle is copied for the same reason.
  for (size_t k = 0; k < queue.size() && !remaining.empty(); ++k) {
    const double angle = queue[k];
    // In an unrotated drawing the UCS angle and the stroke angle are both 0, so the eight starting
    // entries shrink to four tries. Skipping angles already tried also bounds the loop, however
    // often new ones are queued.
    if (std::any_of(tried.begin(), tried.end(), [&](double t) { return sameAngle(t, angle); })) continue;
    tried.push_back(angle);
    RegionAttempt one;
    bool ok = false;
    // Text found among what the first text left is kept only when it is of that text's height:
    // shapes in a row (balloons in a column) must not become a word a quarter turn away.
    TransactionGuard retry(any ? vxdbHostApplicationServices()->workingDatabase() : nullptr);
    // The user's own angle needs no change of the UCS. For another angle the scope must enclose
    // the whole of tryFonts, and the UCS is back in place before the result is examined.
    if (sameAngle(angle, userAngle)) {
      ok = tryFonts(regionIndex, remaining, settings, resource, one);
    } else {
      const ScopedUcsAngle turned(angle);
      ok = tryFonts(regionIndex, remaining, settings, resource, one);
    }
    if (ok && any && !heightsWithin(one.createdIds, textHeight)) {
      // tryFonts has already ended its own transaction, so clearing ok is what undoes the text:
      // retry is then not ended, and its destructor aborts, bringing the erased curves back as
      // well.
      ok = false;
      one = RegionAttempt();
    }
    // The first text found sets the reference height for all later ones; it is not updated as more
    // are added.
    if (ok && !any) textHeight = medianTextHeight(one.createdIds);
    if (ok) retry.end();
    if (one.cancelled) {
      attempt.cancelled = true;
      return false;
    }
    if (!ok) {
      // While nothing has been recognised, the best failed angle supplies the message. The first
      // try is taken even at rate 0, so that the region has a name and message to report. After a
      // success, failures no longer touch these fields.
      if (!any && (one.bestRate > attempt.bestRate || k == 0)) {
        attempt.bestRate = one.bestRate;
        attempt.bestName = one.bestName;
        attempt.message = one.message;
      }
      if (one.fontMissing) return any;  // a font file is missing: no other angle helps
      continue;
    }
    if (!any) {
      attempt.message = one.message;
      attempt.bestName = one.bestName;
      attempt.bestRate = one.bestRate;
    }
    any = true;
    attempt.success = true;
    attempt.createdIds.insert(attempt.createdIds.end(), one.createdIds.begin(), one.createdIds.end());
    // Must follow retry.end(), so that the curves replaced by text are settled as erased before
    // the rest is counted.
    remaining = liveIds(remaining);
    attempt.unconverted = static_cast<int32_t>(remaining.size());
    // What is left may be text a quarter turn away (upright and vertical text side by side),
    // or of another angle of its own.
    if (remaining.size() >= 2) {
      queue.push_back(angle + kPi / 2);
      queue.push_back(angle - kPi / 2);
      const double rest = dominantStrokeAngle(remaining);
      // Only the difference modulo a quarter turn matters, since the quarters of this angle are
      // already queued. With angle 0, a rest of 89.5 degrees is 0.5 away, under the limit of about
      // 1.7 degrees, and adds nothing; a rest of 30 queues 30, 120, 210 and 300.
      if (std::fabs(std::remainder(rest - angle, kPi / 2)) > 0.03)
        for (int quarter = 0; quarter < 4; ++quarter) queue.push_back(rest + quarter * kPi / 2);
    }
  }
  return any;
}

// Turns the selected curves into text region by region, under one outer transaction. Only the
// end() on the last line keeps the result; a cancel at any point returns early and rolls back the
// regions already converted. ids is taken by value because it is filtered here.
void recognizeCurves(std::vector<VxDbObjectId> ids, const IVxPdfZylTextSettings& settings,
                     const VxRxResourceInstance& resource, RecognitionOutcome& outcome) {
  outcome = RecognitionOutcome();
  VxDbHostApplicationServices* services = vxdbHostApplicationServices();
  TransactionGuard transaction(services->workingDatabase());
  vxedSetStatusBarProgressMeter(message(resource, kMsgProgress).c_str(), 0, 100);
  vxedSetStatusBarProgressMeterPos(25);
  // Going from the back means that an erase shifts only entries already visited.
  for (size_t i = ids.size(); i-- > 0;) {
    VxDbObjectPointer<VxDbEntity> e(ids[i], VxDb::kForRead);
    if (e && !e->isKindOf<VxDbCurve>()) ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(i));
  }
  vxedSetStatusBarProgressMeterPos(50);
  std::vector<std::unique_ptr<TextRegion>> regions;
  Vexo::ErrorStatus es = prefilterSelection(ids);
  vxedSetStatusBarProgressMeterPos(75);
  // Counted after the filtering, so the share of unconverted curves refers to the curves really
  // considered and not to the raw selection.
  outcome.totalCount = ids.size();
  if (es == Vexo::eOk) es = partitionIntoRegions(ids, regions);
  vxedSetStatusBarProgressMeterPos(100);
  if (es == Vexo::eUserBreak) {
    outcome.cancelled = true;
    vxedRestoreStatusBar();
    return;
  }

  const uint32_t n = static_cast<uint32_t>(regions.size());
  outcome.regionCount = n;
  for (uint32_t i = 0; i < n; ++i) {
    vxedSetStatusBarProgressMeter(
        VxString::format(message(resource, kMsgRegionProgress).c_str(), i + 1, n).c_str(), 0, 100);
    RegionAttempt attempt;
    const bool recognised = tryFontsAtTextAngles(i, regions[i]->entityIds, settings, resource, attempt);
    if (attempt.cancelled) {
      // The counts and ids gathered so far describe text that is about to be rolled back, so they
      // are cleared before the cancel is reported.
      outcome = RecognitionOutcome();
      outcome.cancelled = true;
      vxedRestoreStatusBar();
      return;
    }
    if (recognised) {
      ++outcome.successCount;
      outcome.allCreated.insert(outcome.allCreated.end(), attempt.createdIds.begin(),
                                attempt.createdIds.end());
      // Each font is listed once, in the order of first use, however many regions it served.
      if (std::find(outcome.usedFonts.begin(), outcome.usedFonts.end(), attempt.bestName) ==
          outcome.usedFonts.end())
        outcome.usedFonts.push_back(attempt.bestName);
    }
    // Failed regions count too, with all their curves.
    outcome.unconvertedTotal += attempt.unconverted;
    // The strict comparison keeps the earlier region's font when rates are equal.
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

// The command itself: selection, recognition, telemetry, dialog and report. Returns true only if
// at least one region became text. The settings telemetry is recorded on every way out.
bool runPdfZylText(VxPdfZylTextCIP& record, const VxRxResourceInstance& resource,
                   VxPdfZylText::ISettingsManager& manager,
                   VxEdPromptSelection::KeywordCallback* onSettings) {
  IVxPdfZylTextSettings& settings = manager.getSettings();
  addDefaultZylFonts(manager);
  vxutPrintf(u"%s", message(resource, kMsgStart).c_str());

  VxEdSelectionResult selection;
  if (selectPdfCurves(selection, resource, onSettings) != VXED_NORMAL) {
    recordSettingsTelemetry(settings, record);
    return false;
  }
  // The clock starts after the selection, so the time the user spends picking is not counted.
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
    // Glyph templates stay cached across the fonts, angles and regions of one run; both ways out
    // after the recognition clear them.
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

  // With 200 curves and 30 left over this is 15 percent; an empty total gives 0 instead of a
  // division by zero.
  const double percentNotConverted = totalCount ? unconvertedTotal * 100.0 / double(totalCount) : 0.0;
  record.convertTime = static_cast<int32_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count());
  recordSettingsTelemetry(settings, record);

  if (successCount > 0) {
    setHighlight(allCreated, true);
    // Brings the display up to date so that the new texts show highlighted while the dialog
    // reports them; the highlight is taken off afterwards.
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
                                     static_cast<unsigned>(allCreated.size()))
                        .c_str());
  clearGlyphTemplateCache();
  return successCount > 0;
}
