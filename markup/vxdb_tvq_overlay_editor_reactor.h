// Puts a markup overlay back after the host regenerates the viewport it shows in (a
// regeneration drops the display's inserted segments).
#pragma once

#include "ed/vxed_editor.h"

class VxDbTvqOverlayImp;

class VxDbTvqOverlayEditorReactor : public VxEditorReactor {
public:
  // Leaves the host editor when it was added there.
  ~VxDbTvqOverlayEditorReactor() override;
  // The regenerated viewport is the current one: when it is the overlay's, in the overlay's
  // drawing and layout, the overlay is shown again (from paper space in a layout); the space
  // and viewport current before are restored, also when the viewport cannot be made current.
  void onRegenEnded() override;
  void setOverlay(VxDbTvqOverlayImp* overlay) { m_overlay = overlay; }
  VxDbTvqOverlayImp* overlay() const { return m_overlay; }
  // The value of GPUTEXT2D (also the device's "FontEngineType" option).
  static long fontEngineTypeQuery();

private:
  VxDbTvqOverlayImp* m_overlay = nullptr;
};
