// Message boxes and task dialogs of the console host. Each is printed on the command line
// with its buttons; with one button it is only shown, with several the input chooses one by
// name (abbreviations as for keywords; Enter takes the default button). When the input has
// ended the box answers with its cancelling button (Cancel, else No, else Abort, else the
// default), so a script never waits.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/vx_string.h"

using VxWindowHandle = void*;

// The host's main window (a handle that only identifies it) and the desktop window.
VxWindowHandle adsw_vexoMainWnd();
VxWindowHandle GetDesktopWindow();

// Message box styles and answers, by the host's numbers.
enum VxMessageBoxStyle : unsigned {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_ABORTRETRYIGNORE = 0x2,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_DEFBUTTON2 = 0x100,
  MB_DEFBUTTON3 = 0x200,
};
enum VxMessageBoxAnswer : int {
  IDOK = 1,
  IDCANCEL = 2,
  IDABORT = 3,
  IDRETRY = 4,
  IDIGNORE = 5,
  IDYES = 6,
  IDNO = 7
};

// Shows the box and returns the chosen button's answer (0 for an unknown button set).
int MessageBoxW(VxWindowHandle owner, const char16_t* text, const char16_t* caption, unsigned style);

// One task dialog template: texts with "{Key}" placeholders and buttons (id and name).
struct KyHostTaskDialogTemplate {
  VxString title;
  VxString instruction;
  VxString content;
  std::vector<std::pair<int, VxString>> buttons;  // first = default
};

// The host's task-dialog source: templates by name. It holds the host's own dialogs; more
// can be added (tests, other hosts).
class KyHostTaskDialogSource {
public:
  const KyHostTaskDialogTemplate* find(const VxString& name) const;
  void add(const VxString& name, KyHostTaskDialogTemplate dialog);
  void remove(const VxString& name);

private:
  friend class KyHostTaskDialog;
  KyHostTaskDialogSource();
  std::map<std::u16string, KyHostTaskDialogTemplate> m_templates;
};

class KyHostTaskDialog {
public:
  static KyHostTaskDialogSource* getTaskDialogSource();
  // Loads the template of that name and fills its placeholders with the values; false (and
  // nothing to show) when the source has no such dialog. A placeholder without a value stays.
  bool load(KyHostTaskDialogSource* source, const VxString& name,
            const std::vector<std::pair<VxString, VxString>>& values = {});
  bool isLoaded() const { return m_loaded; }
  // Shows the loaded dialog; returns the chosen button's id, 0 when nothing is loaded.
  int show(VxWindowHandle parent);
  // The texts as filled in (tests).
  const KyHostTaskDialogTemplate& filled() const { return m_dialog; }

private:
  bool m_loaded = false;
  KyHostTaskDialogTemplate m_dialog;
};

// Shared by message boxes, task dialogs and hosted dialogs: prints the button list and lets
// the input choose one. Returns the index of the chosen button (defaultIndex on Enter,
// cancelIndex when the input has ended or the user breaks).
size_t vxedChooseButton(const std::vector<VxString>& names, size_t defaultIndex, size_t cancelIndex);
