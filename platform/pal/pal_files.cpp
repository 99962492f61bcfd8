// POSIX forms of the host's temporary-file, mapping and memory calls (mkstemps, mmap,
// /proc/meminfo and sysinfo).
#include "pal/pal_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace Brenmoor::Quarnix::PAL {

namespace {

bool isFolder(const char* path) {
  struct stat st;
  return path && *path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

VxString FileSystem::tempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  if (isFolder(tmp)) return VxString::fromUtf8(withoutTrailingSlash(tmp));
  return u"/tmp";
}

VxString FileSystem::createTempFile(const VxString& folder, const VxString& prefix) {
  std::string dir = folder.isEmpty() ? tempFolder().toUtf8() : withoutTrailingSlash(folder.toUtf8());
  std::string name = prefix.toUtf8();
  if (name.find('/') != std::string::npos) return VxString();  // a prefix never names a folder
  std::string pattern = dir + "/" + name + "XXXXXX.tmp";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  int fd = ::mkstemps(buffer.data(), 4);
  if (fd < 0) return VxString();
  ::close(fd);
  return VxString::fromUtf8(buffer.data());
}

VxString FileSystem::getMyDocumentsPath() {
  const char* docs = std::getenv("XDG_DOCUMENTS_DIR");
  if (docs && *docs) return VxString::fromUtf8(withoutTrailingSlash(docs));
  const char* home = std::getenv("HOME");
  if (!home || !*home) return VxString();
  return VxString::fromUtf8(withoutTrailingSlash(home) + "/Documents");
}

bool FileSystem::removeFile(const VxString& path) {
  std::string p = path.toUtf8();
  if (p.empty()) return false;
  return ::unlink(p.c_str()) == 0 || errno == ENOENT;
}

MappedFile::~MappedFile() {
  close();
}

bool MappedFile::create(const VxString& path, uint64_t size) {
  close();
  if (size == 0 || size > static_cast<uint64_t>(SIZE_MAX)) return false;
  int fd = ::open(path.toUtf8().c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
  void* view = ok ? ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
  ::close(fd);
  if (view == MAP_FAILED) return false;
  m_data = static_cast<uint8_t*>(view);
  m_size = size;
  m_writable = true;
  return true;
}

bool MappedFile::openRead(const VxString& path, uint64_t size) {
  close();
  int fd = ::open(path.toUtf8().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && st.st_size > 0;
  uint64_t fileSize = ok ? static_cast<uint64_t>(st.st_size) : 0;
  if (size == 0) size = fileSize;
  ok = ok && size <= fileSize && size <= static_cast<uint64_t>(SIZE_MAX);
  void* view = ok ? ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
  ::close(fd);
  if (view == MAP_FAILED) return false;
  m_data = static_cast<uint8_t*>(view);
  m_size = size;
  m_writable = false;
  return true;
}

void MappedFile::close() {
  if (m_data) ::munmap(m_data, m_size);
  m_data = nullptr;
  m_size = 0;
  m_writable = false;
}

void MappedFile::unlock() {
  if (m_data) ::munlock(m_data, m_size);
}

namespace {

// A "Name:   12345 kB" line of /proc/meminfo, in bytes; 0 when missing.
uint64_t meminfoValue(const char* name) {
  std::ifstream in("/proc/meminfo");
  std::string key;
  uint64_t value = 0;
  std::string unit;
  while (in >> key >> value) {
    std::getline(in, unit);
    if (key == name) return value * 1024;
  }
  return 0;
}

}  // namespace

uint64_t Memory::availablePhysical() {
  if (uint64_t available = meminfoValue("MemAvailable:")) return available;
  struct sysinfo info;
  if (::sysinfo(&info) != 0) return 0;
  return (static_cast<uint64_t>(info.freeram) + info.bufferram) * info.mem_unit;
}

uint64_t Memory::totalPhysical() {
  struct sysinfo info;
  if (::sysinfo(&info) != 0) return 0;
  return static_cast<uint64_t>(info.totalram) * info.mem_unit;
}

}  // namespace Brenmoor::Quarnix::PAL
