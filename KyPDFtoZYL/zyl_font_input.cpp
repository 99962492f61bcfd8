// The read-only file object of the ZYL font reader, over the C library's stdio (the path is
// converted to UTF-8 here, at the edge).
#include "zyl_font_input.h"

#include <cerrno>

int ZylFontInput::open(const VxString& path) {
  close();
  errno = 0;
  m_file = std::fopen(path.toUtf8().c_str(), "rb");
  if (!m_file) return errno != 0 ? errno : ENOENT;
  return 0;
}

bool ZylFontInput::seek(int64_t offset) {
  if (!m_file || offset < 0) return false;
  return std::fseek(m_file, static_cast<long>(offset), SEEK_SET) == 0;
}

size_t ZylFontInput::read(void* buffer, size_t size) {
  if (!m_file || size == 0) return 0;
  return std::fread(buffer, 1, size, m_file);
}

int64_t ZylFontInput::offset() const {
  return m_file ? static_cast<int64_t>(std::ftell(m_file)) : -1;
}

void ZylFontInput::close() {
  if (m_file) {
    std::fclose(m_file);
    m_file = nullptr;
  }
}
