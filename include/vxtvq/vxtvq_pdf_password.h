// VxApHostDialogPdfPasswordParams: what the module hands the two PDF password dialogs (the
// file, the deny flag) and what they hand back (the password typed, the return code). The
// dialogs are hosted dialogs that the user-interface module implements under the names below.
// Header-only, so both modules use the one definition. Passwords stay in memory: nothing here
// prints, logs or stores them, and the text is overwritten when the parameters go.
#pragma once

#include <utility>

#include "common/vx_string.h"
#include "ed/vxap_host_dialog.h"
#include "rx/vxrx_object.h"
#include "rx/vxrx_password_list.h"

class VxApHostDialogPdfPasswordParams : public VxApHostDialogParams {
public:
  VxApHostDialogPdfPasswordParams() = default;
  VxApHostDialogPdfPasswordParams(const VxApHostDialogPdfPasswordParams& other) = default;
  VxApHostDialogPdfPasswordParams(VxApHostDialogPdfPasswordParams&& other) noexcept
      : VxApHostDialogParams(other),
        m_password(std::move(other.m_password)),
        m_path(other.m_path),
        m_deny(other.m_deny) {}
  VxApHostDialogPdfPasswordParams& operator=(const VxApHostDialogPdfPasswordParams& other) {
    if (this != &other) {
      VxApHostDialogParams::operator=(other);
      vxdbWipePassword(m_password.str());
      m_password = other.m_password;
      m_path = other.m_path;
      m_deny = other.m_deny;
    }
    return *this;
  }
  VxApHostDialogPdfPasswordParams& operator=(VxApHostDialogPdfPasswordParams&& other) noexcept {
    if (this != &other) {
      VxApHostDialogParams::operator=(other);
      vxdbWipePassword(m_password.str());
      m_password = std::move(other.m_password);
      m_path = other.m_path;
      m_deny = other.m_deny;
    }
    return *this;
  }
  ~VxApHostDialogPdfPasswordParams() override { vxdbWipePassword(m_password.str()); }

  static const char16_t* className() { return u"VxApHostDialogPdfPasswordParams"; }
  // The class, looked up by name and kept when gpDesc is empty (null before rxInit).
  static VxRxClass* desc() {
    if (!gpDesc) gpDesc = vxrxFindVxRxClass(className());
    return gpDesc;
  }
  VxRxClass* isA() const override { return desc(); }
  // obj when its class derives from this class, else null (null stays null).
  static VxApHostDialogPdfPasswordParams* cast(const VxRxObject* obj) {
    VxRxClass* cls = obj ? desc() : nullptr;
    if (!cls || !obj->isA() || !obj->isA()->isDerivedFrom(cls)) return nullptr;
    return static_cast<VxApHostDialogPdfPasswordParams*>(const_cast<VxRxObject*>(obj));
  }
  // Registers the class (parent "VxApHostDialogParams") unless it is registered; another
  // class already registered under the name stops the host with "Class mismatch".
  static void rxInit() {
    if (gpDesc) {
      VxRxClass* found = vxrxFindVxRxClass(className());
      if (found && found != gpDesc) vxrx_abort(u"Class mismatch");
      if (found) return;
    }
    VxApHostDialogParams::desc();  // the parent, so that the class links to it at once
    gpDesc = newVxRxClass(className(), u"VxApHostDialogParams", 0, nullptr, nullptr, nullptr);
  }
  // Deletes the class (the one held, else the one found under the name) and forgets it.
  static void rxUninit() {
    VxRxClass* cls = gpDesc ? gpDesc : vxrxFindVxRxClass(className());
    if (cls) deleteVxRxClass(cls);
    gpDesc = nullptr;
  }

  const VxString& getPdfPwd() const { return m_password; }
  void setPdfPwd(const VxString& password) {
    vxdbWipePassword(m_password.str());
    m_password = password;
  }
  const char16_t* getPath() const { return m_path; }
  void setPath(const char16_t* path) { m_path = path; }
  bool denyPwd() const { return m_deny; }
  void denyPwd(bool deny) { m_deny = deny; }

  static inline VxRxClass* gpDesc = nullptr;

private:
  VxString m_password;
  const char16_t* m_path = nullptr;  // not owned
  bool m_deny = false;
};

// The hosted dialogs: implemented by this module, asked for by these names.
inline constexpr const char16_t* kPdfPasswordDialogModule = u"VxTvqMarkupUi.tlm";
inline constexpr const char16_t* kPdfDocPwdDialogName = u"VxApHostDialogPdfDocPwd";
inline constexpr const char16_t* kPdfPermsPwdDialogName = u"VxApHostDialogPdfPermsPwd";
