// The password-parameters class and the two password dialog singletons of the module. The
// dialog bodies live in the user-interface module, which puts them into the system registry.
#include "frame/pdf_password_dialogs.h"

#include <utility>

#include "frame/vxtvq_frame.h"
#include "rx/vxrx_dictionary.h"
#include "rx/vxrx_password_list.h"

VxRxClass* VxApHostDialogPdfPasswordParams::gpDesc = nullptr;

VxApHostDialogPdfPasswordParams::VxApHostDialogPdfPasswordParams(const VxApHostDialogPdfPasswordParams& other)
    : VxRxObject(other),
      m_returnCode(other.m_returnCode),
      m_password(other.m_password),
      m_path(other.m_path),
      m_deny(other.m_deny) {}

VxApHostDialogPdfPasswordParams::VxApHostDialogPdfPasswordParams(VxApHostDialogPdfPasswordParams&& other) noexcept
    : VxRxObject(std::move(other)),
      m_returnCode(other.m_returnCode),
      m_password(std::move(other.m_password)),
      m_path(other.m_path),
      m_deny(other.m_deny) {}

VxApHostDialogPdfPasswordParams& VxApHostDialogPdfPasswordParams::operator=(const VxApHostDialogPdfPasswordParams& other) {
  if (this != &other) {
    VxRxObject::operator=(other);
    m_returnCode = other.m_returnCode;
    vxdbWipePassword(m_password.str());
    m_password = other.m_password;
    m_path = other.m_path;
    m_deny = other.m_deny;
  }
  return *this;
}

VxApHostDialogPdfPasswordParams& VxApHostDialogPdfPasswordParams::operator=(VxApHostDialogPdfPasswordParams&& other) noexcept {
  if (this != &other) {
    VxRxObject::operator=(std::move(other));
    m_returnCode = other.m_returnCode;
    vxdbWipePassword(m_password.str());
    m_password = std::move(other.m_password);
    m_path = other.m_path;
    m_deny = other.m_deny;
  }
  return *this;
}

VxApHostDialogPdfPasswordParams::~VxApHostDialogPdfPasswordParams() { vxdbWipePassword(m_password.str()); }

VxRxClass* VxApHostDialogPdfPasswordParams::desc() {
  if (!gpDesc) gpDesc = vxrxFindVxRxClass(className());
  return gpDesc;
}

VxApHostDialogPdfPasswordParams* VxApHostDialogPdfPasswordParams::cast(const VxRxObject* obj) {
  if (!obj) return nullptr;
  VxRxClass* cls = desc();
  if (!cls || !obj->isA() || !obj->isA()->isDerivedFrom(cls)) return nullptr;
  return static_cast<VxApHostDialogPdfPasswordParams*>(const_cast<VxRxObject*>(obj));
}

void VxApHostDialogPdfPasswordParams::rxInit() {
  if (gpDesc) {
    VxRxClass* found = vxrxFindVxRxClass(className());
    if (found && found != gpDesc) vxrx_abort(u"Class mismatch");
    if (found) return;
  }
  gpDesc = newVxRxClass(className(), u"VxApHostDialogParams", 0, nullptr, nullptr, nullptr);
}

void VxApHostDialogPdfPasswordParams::rxUninit() {
  VxRxClass* cls = gpDesc ? gpDesc : vxrxFindVxRxClass(className());
  if (cls) deleteVxRxClass(cls);
  gpDesc = nullptr;
}

Vexo::ErrorStatus VxApHostDialogPdfPwdBase::showDialog(VxApHostDialogPdfPasswordParams& params) {
  auto findBody = [this] { return dynamic_cast<VxPdfPasswordDialogBody*>(vxrxSysRegistry()->at(m_bodyKey)); };
  VxPdfPasswordDialogBody* body = findBody();
  if (!body) {
    // The user-interface module registers its dialog bodies when it is loaded.
    getMarkupUiServices();
    body = findBody();
  }
  if (!body) return Vexo::eMissingPrerequisite;
  return body->run(params);
}

VxApHostDialogPdfDocPwd& VxApHostDialogPdfDocPwd::instance() {
  static VxApHostDialogPdfDocPwd dialog;
  return dialog;
}

VxApHostDialogPdfPermsPwd& VxApHostDialogPdfPermsPwd::instance() {
  static VxApHostDialogPdfPermsPwd dialog;
  return dialog;
}
