// The display's per-drawing switches that sheets and owner draws consult before they draw,
// and the display's state around plots. The console never plots: there is no running plot
// and no plot preview, and lines are drawn smoothed.
#pragma once

#include <cstdint>

class VxDbDatabase;

// Per-drawing display switches ("document globals").
struct VxDbDocumentGlobals {
  // Non-zero: owner draws paint nothing (the display shows outlines only).
  std::uint8_t suppressOwnerDraws = 0;
  // Non-zero: underlay sheets draw nothing at all.
  std::int16_t suppressUnderlays = 0;
};

// The globals of a drawing (the working drawing's for null); the default globals when there is
// no drawing. Never null; the object lives as long as the process.
VxDbDocumentGlobals* vxdbDocumentGlobals(VxDbDatabase* db = nullptr);
// The default globals, for callers without a drawing.
VxDbDocumentGlobals* vxdbDefaultDocumentGlobals();

// The display's line smoothing: non-zero when lines are drawn anti-aliased (always here).
int getLineSmoothingType();
// True while a plot preview is shown (never in the console).
bool inPlotPreview();
// The plot being generated, or null (always null in the console).
const void* vxedGetRunningPlotInfo();
