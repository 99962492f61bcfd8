// The recognition of one region font by font: identification of clusters against a font's
// glyph templates, the three passes of a font (calibration, plain, commit), one transaction per
// font attempt that stays only when the font passes, and the font loop in first-match or
// best-font mode.
#pragma once

#include <map>

#include "ed/vxed_selection.h"
#include "pal/pal_resource.h"
#include "zyl_recognizer.h"

class IVxPdfZylTextSettings;
class VxDbHostApplicationServices;
struct ZylFontCandidate;

// Codes of the clusters a font attempt identified, by cluster index (shared by its passes).
using IdentifiedClusters = std::map<int32_t, uint16_t>;

// Identifies every cluster without a code against the glyph set (search radius 7). In the
// calibration pass, fewer than 3 matched among the first 10 clusters sets calibrationFailed.
// 0, or 180 after a user break (aborted set).
int identifyClusters(ZylTextRecognizer& r, bool& calibrationFailed, IdentifiedClusters& identified);

// One pass: clusters the curves, identifies them, runs the pass body when something was
// identified, and (outside calibration) erases the curves the pass turned into text.
void runRecognitionPass(ZylTextRecognizer& r, IdentifiedClusters& identified, const VxString& cachePath,
                        bool& calibrationFailed, const GlyphSet* glyphSet);

// The outcome of the fonts tried on one region.
struct RegionAttempt {
  int32_t unconverted = 0;
  std::vector<VxDbObjectId> createdIds;
  VxString bestName;
  double bestRate = 0.0;    // percent
  VxString bestKey;         // the key text of the best font
  double bestRing = 1e300;  // how far its glyphs were from the curves (meanMatchRing; lower is closer)
  bool success = false;
  // A user break stopped the attempt (its transaction was aborted).
  bool cancelled = false;
  // A font's file was missing, which gives the region up.
  bool fontMissing = false;
  VxString message;
};

// Values a font attempt shares with its loop.
struct FontAttemptContext {
  double threshold = 0.95;  // fraction
  bool useCurrentLayer = true;
  bool bestMode = false;
  uint32_t regionIndex = 0;
  int32_t pos = 5;
  double step = 10.0;
  VxRxResourceInstance resource;
};

// One font on one region inside its own transaction (ended only when the font passes):
// 0 try the next font, 1 stop trying fonts for this region, 2 give the region up.
int tryOneFont(const ZylFontCandidate& candidate, FontAttemptContext& context,
               const std::vector<VxDbObjectId>& region, VxDbHostApplicationServices* services,
               RegionAttempt& attempt);

// The enabled fonts on one region in list order, or in best-font mode all scored first and the
// best tried again when it reaches the threshold. True when a font passed; otherwise the
// attempt's message says which font came closest (none after a missing font file).
bool tryFonts(uint32_t regionIndex, const std::vector<VxDbObjectId>& region,
              const IVxPdfZylTextSettings& settings, const VxRxResourceInstance& resource,
              RegionAttempt& attempt);

// The enabled fonts on one region at the angles its text may run at: the direction of its
// straight strokes gives the baseline up to a quarter turn, and the four quarters are tried
// in turn (the user's UCS axes first when the strokes follow them), each with the UCS turned
// to it, until one recognises text; what is left is tried a quarter turn either way. The
// texts get the angle they were read at. True when text was recognised at any angle.
bool tryFontsAtTextAngles(uint32_t regionIndex, const std::vector<VxDbObjectId>& region,
                          const IVxPdfZylTextSettings& settings, const VxRxResourceInstance& resource,
                          RegionAttempt& attempt);

// What one recognition over a set of curves did, region by region and in total.
struct RecognitionOutcome {
  size_t totalCount = 0;  // curves left after the prefilter
  uint32_t regionCount = 0;
  uint32_t successCount = 0;
  int64_t unconvertedTotal = 0;
  std::vector<VxDbObjectId> allCreated;
  std::vector<VxString> usedFonts;
  std::vector<VxString> regionMessages;
  VxString overallBestName;
  double overallBestRate = 0.0;
  // A user break stopped the work: everything the run had done was undone.
  bool cancelled = false;
};

// Filters the ids to curves, prefilters them, cuts them into regions and tries the enabled
// fonts on each region, inside one transaction that a user break aborts (the drawing is then
// as it was).
void recognizeCurves(std::vector<VxDbObjectId> ids, const IVxPdfZylTextSettings& settings,
                     const VxRxResourceInstance& resource, RecognitionOutcome& outcome);

class VxPdfZylTextCIP;
namespace VxPdfZylText {
class ISettingsManager;
}

// The whole run of either command: refills an empty font list, asks for the curves, filters
// and cuts them into regions, tries the fonts on each region, reports per region and in total
// with the result dialog, and fills the usage record. True when a region was recognised.
// The selection prompt's "SEttings" keyword goes to onSettings when one is given.
bool runPdfZylText(VxPdfZylTextCIP& record, const VxRxResourceInstance& resource,
                   VxPdfZylText::ISettingsManager& manager,
                   VxEdPromptSelection::KeywordCallback* onSettings = nullptr);
