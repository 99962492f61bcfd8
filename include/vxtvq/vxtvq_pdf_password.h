// The PDF password dialogs shared by the module and its user-interface module: the parameters
// the module hands a password dialog (VxApHostDialogPdfPasswordParams: the file, the deny flag,
// and the password the user typed), and the dialog body the user-interface module supplies for
// each of the two dialogs. Passwords stay in memory: nothing here prints, logs or stores them.
#pragma once

#include "common/vx_status.h"
#include "common/vx_string.h"
#include "rx/vxrx_object.h"

// Input and result of one PDF password dialog. The dialog fills the password and sets the
// return code to 1 when the user confirmed.
class VxApHostDialogPdfPasswordParams : public VxRxObject {
public:
  VxApHostDialogPdfPasswordParams() = default;
  VxApHostDialogPdfPasswordParams(const VxApHostDialogPdfPasswordParams& other);
  VxApHostDialogPdfPasswordParams(VxApHostDialogPdfPasswordParams&& other) noexcept;
  VxApHostDialogPdfPasswordParams& operator=(const VxApHostDialogPdfPasswordParams& other);
  VxApHostDialogPdfPasswordParams& operator=(VxApHostDialogPdfPasswordParams&& other) noexcept;
  // Overwrites the password before releasing it.
  ~VxApHostDialogPdfPasswordParams() override;

  // obj when its class derives from this class, else null (null stays null).
  static VxApHostDialogPdfPasswordParams* cast(const VxRxObject* obj);
  static const char16_t* className() { return u"VxApHostDialogPdfPasswordParams"; }
  // The class, looked up by name and kept when gpDesc is empty.
  static VxRxClass* desc();
  VxRxClass* isA() const override { return desc(); }
  // Registers the class (parent "VxApHostDialogParams") unless it is registered; a different
  // class already registered under the name stops the host with "Class mismatch".
  static void rxInit();
  // Deletes the class registered by rxInit (or found under the name) and forgets it.
  static void rxUninit();

  const VxString& getPdfPwd() const { return m_password; }
  void setPdfPwd(const VxString& password) { m_password = password; }
  const char16_t* getPath() const { return m_path; }
  void setPath(const char16_t* path) { m_path = path; }
  bool denyPwd() const { return m_deny; }
  void denyPwd(bool deny) { m_deny = deny; }
  // 1 when the user confirmed the dialog; anything else means cancelled.
  int returnCode() const { return m_returnCode; }
  void setReturnCode(int code) { m_returnCode = code; }

  static VxRxClass* gpDesc;

private:
  int m_returnCode = 0;
  VxString m_password;
  const char16_t* m_path = nullptr;  // not owned
  bool m_deny = false;
};

// The body of a PDF password dialog, supplied by the user-interface module: it shows the
// dialog for the parameters, fills in the password and the return code, and answers eOk when
// the dialog ran. The user-interface module puts one object of each kind into the system
// registry under the names below while it is loaded.
class VxPdfPasswordDialogBody : public VxRxObject {
public:
  virtual Vexo::ErrorStatus run(VxApHostDialogPdfPasswordParams& params) = 0;
};

inline constexpr const char16_t* kPdfDocPwdDialogKey = u"VxTvqMarkupUi.tlm:VxApHostDialogPdfDocPwd";
inline constexpr const char16_t* kPdfPermsPwdDialogKey = u"VxTvqMarkupUi.tlm:VxApHostDialogPdfPermsPwd";
