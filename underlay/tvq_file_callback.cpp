// One password attempt on a TVQ package.
#include "tvq_file_callback.h"

#include <cstdio>

#include "common/vx_string.h"
#include "printer/ky_printer_toolkit.h"

namespace {

bool readable(const char16_t* path) {
  std::FILE* f = std::fopen(VxString(path).toUtf8().c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

}  // namespace

// A stream that fails does not settle the attempt: the path, when there is one, is tried next and
// its answer replaces the stream's. Without a path, the stream's failure decides the result.
Vexo::ErrorStatus TvqFileCallback::attemptPassword(const char16_t* password) {
  if (!m_toolkit) return m_result = Vexo::eNoToolkit;
  int answer = RNZ::kKyFailed;
  if (m_stream) {
    answer = m_toolkit->openPackageStream(m_stream, password);
    if (answer >= 0) return m_result = Vexo::eOk;
  }
  if (m_path && *m_path) {
    // Checked first, so an unreadable path never reaches the toolkit.
    if (!readable(m_path)) return m_result = Vexo::eCannotOpenFile;
    answer = m_toolkit->openPackage(m_path, password);
  }
  if (answer == RNZ::kKyWrongPassword) return m_result = Vexo::eWrongPassword;
  return m_result = answer < 0 ? Vexo::eCannotOpenFile : Vexo::eOk;
}
