// The host's in-memory password list: distinct passwords, most recent first, wiped when
// forgotten.
#include "rx/vxrx_password_list.h"

#include <algorithm>

void vxdbWipePassword(std::u16string& password) {
  // Through a volatile pointer, so the stores are not dropped as dead.
  volatile char16_t* p = password.data();
  for (std::size_t i = 0; i < password.size(); ++i) p[i] = 0;
  password.clear();
}

bool VxDbHostPasswordList::addFront(const char16_t* password) {
  if (!password || !*password || contains(password)) return false;
  m_passwords.insert(m_passwords.begin(), std::u16string(password));
  return true;
}

bool VxDbHostPasswordList::contains(const char16_t* password) const {
  if (!password) return false;
  const std::u16string_view text(password);
  return std::any_of(m_passwords.begin(), m_passwords.end(),
                     [&](const std::u16string& p) { return p == text; });
}

void VxDbHostPasswordList::clear() {
  for (std::u16string& p : m_passwords) vxdbWipePassword(p);
  m_passwords.clear();
}

VxDbHostPasswordList* vxdbHostPasswordList() {
  static VxDbHostPasswordList list;
  return &list;
}
