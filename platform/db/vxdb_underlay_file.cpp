// The passworded-file protocol of the host's underlay framework: the given password first,
// then the host's own password list.
#include "db/vxdb_underlay_file.h"

#include <string>
#include <vector>

#include "rx/vxrx_password_list.h"

Vexo::ErrorStatus VxDbPasswordedFile::open(const char16_t* password, int /*options*/) {
  Vexo::ErrorStatus status = Vexo::eWrongPassword;
  std::u16string given = password ? std::u16string(password) : std::u16string();
  if (!given.empty()) {
    status = attemptPassword(given.c_str());
    if (status == Vexo::eOk) {
      vxdbWipePassword(given);
      return status;
    }
  }
  // A copy: an attempt may add to the list.
  std::vector<std::u16string> known = vxdbHostPasswordList()->passwords();
  for (std::u16string& candidate : known) {
    if (candidate == given) continue;
    status = attemptPassword(candidate.c_str());
    if (status == Vexo::eOk) break;
  }
  for (std::u16string& candidate : known) vxdbWipePassword(candidate);
  vxdbWipePassword(given);
  return status;
}
