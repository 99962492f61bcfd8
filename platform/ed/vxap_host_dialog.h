// Hosted dialogs: a module asks the host to show a dialog that another module (the
// user-interface module) implements. The implementing module registers each dialog under its
// own module name and the dialog's name; VxApHostDialog::showDialog finds the implementation
// (loading the module through the dynamic linker on first need) and runs it with the caller's
// parameters, whose return code says whether the user confirmed. In the console a dialog is a
// run of prompts (VxApConsoleDialog), so a script answers it like any other prompt.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "common/vx_status.h"
#include "common/vx_string.h"
#include "rx/vxrx_object.h"

// The base of every hosted dialog's parameters. returnCode is 1 when the user confirmed,
// 2 when cancelled, 0 before the dialog ran.
class VxApHostDialogParams : public VxRxObject {
public:
  VX_RX_DECLARE_MEMBERS(VxApHostDialogParams);
  int returnCode() const { return m_returnCode; }
  void setReturnCode(int code) { m_returnCode = code; }

private:
  int m_returnCode = 0;
};

// What the implementing module supplies for one dialog.
class VxApHostDialogImp {
public:
  virtual ~VxApHostDialogImp() = default;
  // Runs the dialog over the parameters and sets their return code. A parameters object of
  // the wrong class is refused with eInvalidInput.
  virtual Vexo::ErrorStatus run(VxApHostDialogParams& params) = 0;
};

// Registers an implementation (not owned; it must outlive its registration). false when the
// names are empty or the dialog is registered already.
bool vxapRegisterHostDialog(const char16_t* moduleName, const char16_t* dialogName, VxApHostDialogImp* imp);
// Removes the registration; the implementing module calls it before it unloads.
void vxapUnregisterHostDialog(const char16_t* moduleName, const char16_t* dialogName);

// One dialog as the calling module sees it.
class VxApHostDialog {
public:
  VxApHostDialog(const char16_t* moduleName, const char16_t* dialogName);
  virtual ~VxApHostDialog() = default;
  // eOk when the dialog ran (see the parameters' return code); eInvalidInput for null
  // parameters; eMissingPrerequisite when no module implements the dialog.
  virtual Vexo::ErrorStatus showDialog(VxApHostDialogParams* params);
  const VxString& moduleName() const { return m_module; }
  const VxString& dialogName() const { return m_dialog; }

private:
  VxString m_module;
  VxString m_dialog;
};

// A dialog as console prompts: the title, then one prompt per field (Enter keeps the value
// shown), then, unless switched off, "OK" or "Cancel". Values are written back only when the
// dialog is confirmed; a cancelled prompt cancels the dialog.
class VxApConsoleDialog {
public:
  explicit VxApConsoleDialog(const VxString& title) : m_title(title) {}
  // A line shown under the title.
  void addText(const VxString& line);
  // A text; a secret one (password) is never shown or echoed.
  void addString(const VxString& label, VxString* value, bool secret = false);
  void addInteger(const VxString& label, int* value, int lower, int upper);
  // One of the blank-separated choices (global names are stored).
  void addChoice(const VxString& label, const VxString& choices, VxString* value);
  void addCheck(const VxString& label, bool* value);
  void setConfirm(bool confirm) { m_confirm = confirm; }
  // 1 when confirmed, 2 when cancelled.
  int run();

private:
  struct Field {
    VxString label;
    std::function<bool()> ask;     // asks and keeps the answer; false when cancelled
    std::function<void()> commit;  // writes the kept answer back
  };
  VxString m_title;
  std::vector<VxString> m_lines;
  std::vector<Field> m_fields;
  bool m_confirm = true;
};
