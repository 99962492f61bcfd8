// The overlay's editor reactor.
#include "vxdb_tvq_overlay_editor_reactor.h"

#include "ed/vxed_view.h"
#include "markup_host_editor.h"
#include "rx/vxdb_host_services.h"
#include "rx/vxrx_variables.h"
#include "vxdb_tvq_overlay_imp.h"

VxDbTvqOverlayEditorReactor::~VxDbTvqOverlayEditorReactor() {
  if (auto* editor = markupHostEditor()) editor->removeReactor(this);
}

long VxDbTvqOverlayEditorReactor::fontEngineTypeQuery() {
  return VxRxVariablesDictionary::get()->getInt16(u"GPUTEXT2D", 0);
}

void VxDbTvqOverlayEditorReactor::onRegenEnded() {
  if (!m_overlay) return;
  VxRxVariablesDictionary* vars = VxRxVariablesDictionary::get();
  // What was regenerated: the current viewport of the working drawing.
  const short cvport = vars->getInt16(u"CVPORT", 2);
  if (vxdbHostApplicationServices()->workingDatabase() != m_overlay->database() ||
      cvport != m_overlay->viewport())
    return;
  VxString layout;
  if (m_overlay->layoutName(layout) != Vexo::eOk ||
      markupLayoutId(getActiveLayoutName(true, nullptr), m_overlay->database()) !=
          markupLayoutId(layout, m_overlay->database()))
    return;
  bool enteredPaper = false;
  if (vars->getInt16(u"TILEMODE", 1) == 0 && cvport != 1) enteredPaper = vxedPspace() == Vexo::eOk;
  if (vxedSetCurrentVPort(m_overlay->viewport()) == Vexo::eOk) (void)m_overlay->showInViewport();
  // Back to the space and viewport of before, also when the viewport could not be made current.
  if (enteredPaper) vxedMspace();
  vxedSetCurrentVPort(cvport);
}
