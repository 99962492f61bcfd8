// The markup exports of the core module, as the user-interface module sees them: it finds the
// four functions by name at run time (dlsym) and keeps its sinks in the event source itself.
// Every export answers a status and lets no exception out.
#pragma once

#include <cstdint>

#include "common/vx_status.h"
#include "common/vx_string.h"
#include "db/vxdb_entity.h"

class VxDbDatabase;
struct VxEdView;

// A markup sheet shown over one viewport of one layout of one drawing, seen from the view it
// was made in. It is never added to a drawing: whoever holds it deletes it, which takes its
// display segment away.
class VxDbTvqOverlay : public VxDbEntity {
public:
  // Puts the overlay's segment into its viewport (replacing the one shown before). 506 without
  // toolkit, drawing, layout or layout manager; 511 when the current state does not match
  // (maximised viewport, another drawing, viewport, layout, view direction or twist) or the
  // sheet's paper does not lie inside the view.
  virtual Vexo::ErrorStatus showInViewport() = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual VxDbDatabase* database() const = 0;
  virtual bool isVisible() const = 0;
  virtual Vexo::ErrorStatus setView(const VxEdView& view) = 0;
  // 506 when it holds no view.
  virtual Vexo::ErrorStatus getView(VxEdView& view) const = 0;
  // The bounds of the sheet's visible primitives (paper units); false when not shown or none.
  virtual bool queryArea(double& minX, double& minY, double& maxX, double& maxY, void* reserved1,
                         void* reserved2) const = 0;
  virtual void setViewport(int number) = 0;
  virtual int viewport() const = 0;
  // Paint options of the sheet: fill its paper, draw its outline.
  virtual void setToolkitFlags(bool fillPaper, bool drawFrame) = 0;
  // 506 when it has no layout.
  virtual Vexo::ErrorStatus layoutName(VxString& name) const = 0;
  virtual void setLayout(const VxString& name) = 0;
  virtual void setDatabase(VxDbDatabase* db) = 0;
  virtual bool isSelectable() const = 0;
};

// Which markup sheet to show: s0 the package path and s1 its password (both handed to the
// toolkit), s2 the markup's key, s3 and s5 the caller's own labels, s4 the layout name; s0, s3,
// s4 and s5 must not be empty and s2 must be present. sheetNumber is the sheet (1-based).
struct VxTvqMarkupIdentifier {
  VxString s0, s1, s2, s3, s4, s5;
  std::int32_t sheetNumber = 1;
};

// One listener to markup visibility. The user-interface module links its sinks through next
// and counts them in the source; the core module walks them from first.
class VxTvqMarkupEventSink {
public:
  virtual void visibilityChanged(bool visible, VxDbDatabase* db) = 0;
  VxTvqMarkupEventSink* next = nullptr;

protected:
  ~VxTvqMarkupEventSink() = default;
};

struct VxTvqMarkupEventSource {
  std::int32_t count = 0;
  VxTvqMarkupEventSink* first = nullptr;
};

// The exports, by the names they are looked up with.
extern "C" {
// Builds the overlay of a markup sheet and shows it in the current viewport. 3 for an
// incomplete identifier, 506 without a working drawing, 337 when the toolkit or the graphics
// cannot be set up, 340 when the package or the sheet does not open (overlay null on these);
// otherwise the overlay goes to the caller (who deletes it) with the status of showing it.
Vexo::ErrorStatus CreateMarkup(const VxTvqMarkupIdentifier& id, VxDbTvqOverlay*& overlay);
// visible false hides the drawing's own layers (markups shown), true shows them again; the
// sinks are told. 506 without a drawing, 511 when called again while it is switching.
Vexo::ErrorStatus SetVexoVisibility(bool visible, VxDbDatabase* db);
// Makes the rectangle of two world points (any two opposite corners) the current view.
Vexo::ErrorStatus TvqMarkupZoom(const double p1[3], const double p2[3]);
// The sink list, made (empty) on the first call; it lives until the process ends.
VxTvqMarkupEventSource* getVxTvqMarkupEventSource();
}

using CreateMarkupFn = Vexo::ErrorStatus (*)(const VxTvqMarkupIdentifier&, VxDbTvqOverlay*&);
using SetVexoVisibilityFn = Vexo::ErrorStatus (*)(bool, VxDbDatabase*);
using TvqMarkupZoomFn = Vexo::ErrorStatus (*)(const double*, const double*);
using GetVxTvqMarkupEventSourceFn = VxTvqMarkupEventSource* (*)();
