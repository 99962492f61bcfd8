// The hosted-dialog registry, its lookup with a load of the implementing module on first
// need, and dialogs run as console prompts.
#include "ed/vxap_host_dialog.h"

#include <map>

#include "ed/vxed_message_box.h"
#include "ed/vxed_output.h"
#include "ed/vxed_prompt.h"
#include "ed/vxed_prompt_objects.h"
#include "rx/vxrx_dynamic_linker.h"

VX_RX_DEFINE_MEMBERS(VxApHostDialogParams, VxRxObject)

namespace {

using DialogKey = std::pair<std::u16string, std::u16string>;  // module (folded), dialog

std::map<DialogKey, VxApHostDialogImp*>& dialogRegistry() {
  static std::map<DialogKey, VxApHostDialogImp*> registry;
  return registry;
}

DialogKey keyOf(const char16_t* moduleName, const char16_t* dialogName) {
  return {VxString(moduleName ? moduleName : u"").lower().str(), dialogName ? dialogName : u""};
}

VxApHostDialogImp* findDialog(const VxString& module, const VxString& dialog) {
  auto it = dialogRegistry().find(keyOf(module, dialog));
  return it == dialogRegistry().end() ? nullptr : it->second;
}

}  // namespace

bool vxapRegisterHostDialog(const char16_t* moduleName, const char16_t* dialogName, VxApHostDialogImp* imp) {
  if (!moduleName || !*moduleName || !dialogName || !*dialogName || !imp) return false;
  return dialogRegistry().emplace(keyOf(moduleName, dialogName), imp).second;
}

void vxapUnregisterHostDialog(const char16_t* moduleName, const char16_t* dialogName) {
  dialogRegistry().erase(keyOf(moduleName, dialogName));
}

VxApHostDialog::VxApHostDialog(const char16_t* moduleName, const char16_t* dialogName)
    : m_module(moduleName ? moduleName : u""), m_dialog(dialogName ? dialogName : u"") {}

Vexo::ErrorStatus VxApHostDialog::showDialog(VxApHostDialogParams* params) {
  if (!params) return Vexo::eInvalidInput;
  VxApHostDialogImp* imp = findDialog(m_module, m_dialog);
  if (!imp && !m_module.isEmpty() && vxrxLoadModule(m_module, false, false))
    imp = findDialog(m_module, m_dialog);
  if (!imp) return Vexo::eMissingPrerequisite;
  params->setReturnCode(0);
  return imp->run(*params);
}

void VxApConsoleDialog::addText(const VxString& line) {
  m_lines.push_back(line);
}

void VxApConsoleDialog::addString(const VxString& label, VxString* value, bool secret) {
  auto kept = std::make_shared<VxString>(value ? *value : VxString());
  m_fields.push_back({label,
                      [label, kept, secret] {
                        if (secret)
                          return vxedGetSecret(vxedComposePrompt(label, VxString(), VxString()), *kept) ==
                                 VXED_NORMAL;
                        std::string answer;
                        if (!vxedReadAnswer(vxedComposePrompt(label, VxString(), *kept), true, answer))
                          return false;
                        if (!answer.empty()) *kept = VxString::fromUtf8(answer);
                        return true;
                      },
                      [value, kept] {
                        if (value) *value = *kept;
                      }});
}

void VxApConsoleDialog::addInteger(const VxString& label, int* value, int lower, int upper) {
  auto kept = std::make_shared<int>(value ? *value : 0);
  m_fields.push_back({label,
                      [label, kept, lower, upper] {
                        VxEdPromptInteger prompt(label);
                        prompt.setDefaultValue(*kept);
                        prompt.setUseDefaultValue(true);
                        prompt.setLowerLimit(lower);
                        prompt.setUpperLimit(upper);
                        prompt.setLimitsChecked(true);
                        VxEdPromptIntegerResult result;
                        if (prompt.getInteger(result) != VXED_NORMAL) return false;
                        *kept = result.value();
                        return true;
                      },
                      [value, kept] {
                        if (value) *value = *kept;
                      }});
}

void VxApConsoleDialog::addChoice(const VxString& label, const VxString& choices, VxString* value) {
  auto kept = std::make_shared<VxString>(value ? *value : VxString());
  m_fields.push_back({label,
                      [label, choices, kept] {
                        VxEdPromptKeyword prompt;
                        prompt.setMessageAndKeywords(label, choices);
                        prompt.setDefaultKeyword(*kept);
                        VxEdPromptResult result;
                        if (prompt.getKeyword(result) != VXED_NORMAL) return false;
                        *kept = result.stringResult();
                        return true;
                      },
                      [value, kept] {
                        if (value) *value = *kept;
                      }});
}

void VxApConsoleDialog::addCheck(const VxString& label, bool* value) {
  auto kept = std::make_shared<bool>(value && *value);
  m_fields.push_back({label,
                      [label, kept] {
                        VxEdPromptKeyword prompt;
                        prompt.setMessageAndKeywords(label, u"Yes No");
                        prompt.setDefaultKeyword(*kept ? u"Yes" : u"No");
                        VxEdPromptResult result;
                        if (prompt.getKeyword(result) != VXED_NORMAL) return false;
                        *kept = result.stringResult() == VxString(u"Yes");
                        return true;
                      },
                      [value, kept] {
                        if (value) *value = *kept;
                      }});
}

int VxApConsoleDialog::run() {
  VxString heading = m_title + u"\n";
  for (const VxString& line : m_lines) heading += line + u"\n";
  vxutPuts(heading);
  for (Field& field : m_fields)
    if (!field.ask()) return 2;
  if (m_confirm && vxedChooseButton({u"OK", u"Cancel"}, 0, 1) != 0) return 2;
  for (Field& field : m_fields) field.commit();
  return 1;
}
