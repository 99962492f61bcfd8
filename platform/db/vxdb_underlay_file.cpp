// The passworded-file protocol of the host's underlay framework: the given password first,
// then the host's own password list.
#include "db/vxdb_underlay_file.h"

#include <cstdio>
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

namespace {

class FileReadStream : public VxDbUnderlayReadStream {
public:
  explicit FileReadStream(std::FILE* f) : m_file(f) {}
  ~FileReadStream() override { std::fclose(m_file); }
  FileReadStream(const FileReadStream&) = delete;
  FileReadStream& operator=(const FileReadStream&) = delete;

  Vexo::ErrorStatus seek(std::int64_t offset, int origin) override {
    if (origin < 0 || origin > 2) return Vexo::eInvalidInput;
    int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    std::int64_t before = position();
    if (std::fseek(m_file, static_cast<long>(offset), whence) != 0 || position() < 0) {
      std::fseek(m_file, static_cast<long>(before), SEEK_SET);
      return Vexo::eInvalidInput;
    }
    return Vexo::eOk;
  }
  std::int64_t position() const override { return std::ftell(m_file); }
  Vexo::ErrorStatus read(void* buffer, std::int64_t count, std::int64_t& bytesRead) override {
    bytesRead = 0;
    if (count < 0 || (count > 0 && !buffer)) return Vexo::eInvalidInput;
    bytesRead = static_cast<std::int64_t>(std::fread(buffer, 1, static_cast<size_t>(count), m_file));
    return std::ferror(m_file) ? Vexo::eCannotOpenFile : Vexo::eOk;
  }
  Vexo::ErrorStatus write(const void*, std::int64_t, std::int64_t& bytesWritten) override {
    bytesWritten = 0;
    return Vexo::eFileNotWritten;
  }

private:
  std::FILE* m_file;
};

}  // namespace

std::unique_ptr<VxDbUnderlayReadStream> vxdbOpenUnderlayFileStream(const VxString& path) {
  std::FILE* f = path.isEmpty() ? nullptr : std::fopen(path.toUtf8().c_str(), "rb");
  if (!f) return nullptr;
  return std::make_unique<FileReadStream>(f);
}
