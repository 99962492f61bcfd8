// The host's password list: passwords that opened protected files during this session, most
// recent first, which the host tries again when a passworded file is opened. Held in memory
// only (never written, printed or logged), each distinct password once; used on the
// user-interface thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class VxDbHostPasswordList {
public:
  VxDbHostPasswordList() = default;
  VxDbHostPasswordList(const VxDbHostPasswordList&) = delete;
  VxDbHostPasswordList& operator=(const VxDbHostPasswordList&) = delete;
  ~VxDbHostPasswordList() { clear(); }

  // Puts a copy of the password at the front. Null, empty and already listed passwords
  // (compared by value) change nothing; true when the list grew.
  bool addFront(const char16_t* password);
  bool contains(const char16_t* password) const;
  std::size_t size() const { return m_passwords.size(); }
  // The passwords, most recent first.
  const std::vector<std::u16string>& passwords() const { return m_passwords; }
  // Forgets every password, overwriting its text first.
  void clear();

private:
  std::vector<std::u16string> m_passwords;
};

// The host application's list; never null.
VxDbHostPasswordList* vxdbHostPasswordList();

// Overwrites a password's text before it is released, so it does not linger in freed memory.
void vxdbWipePassword(std::u16string& password);
