// POSIX forms of the host's temporary-file, file, mapping and memory calls (mkstemp(s),
// rename, fsync, mmap, /proc/meminfo and sysinfo).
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
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Brenmoor::Quarnix::PAL {

namespace {

// Turns VxString paths into UTF-8 and hands them to POSIX calls or std::filesystem, reporting
// failure through the return value: false, an empty string or zero. Reading and replacing whole
// files can also explain a refusal in words, built by the shared helpers systemName and refuse.
// Path works on the text of names without touching the disk, while MappedFile owns one mapping at
// a time and releases it on close or destruction. The folder lookups depend on the process
// environment at the time of the call.
bool isFolderName(const char* path) {
  struct stat st;
  return path && *path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The size check keeps the root: "/tmp//" becomes "/tmp", but "/" stays.
std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

VxString FileSystem::tempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // TMPDIR counts only if it names an existing folder; unset, empty or stale values fall back to
  // /tmp.
  if (isFolderName(tmp)) return VxString::fromUtf8(withoutTrailingSlash(tmp));
  return u"/tmp";
}

// The file is created, empty, before its name is returned, so the name is already taken when the
// caller gets it. Removing it is the caller's task.
VxString FileSystem::createTempFile(const VxString& folder, const VxString& prefix) {
  std::string dir = folder.isEmpty() ? tempFolder().toUtf8() : withoutTrailingSlash(folder.toUtf8());
  std::string name = prefix.toUtf8();
  if (name.find('/') != std::string::npos) return VxString();  // a prefix never names a folder
  std::string pattern = dir + "/" + name + "XXXXXX.tmp";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // The 4 is the length of ".tmp", which tells mkstemps where the six X characters end. It
  // overwrites them in place, hence the writable, NUL-terminated buffer.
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
  // A file that is already gone counts as removed.
  return ::unlink(p.c_str()) == 0 || errno == ENOENT;
}

bool FileSystem::exists(const VxString& path, std::error_code& error) {
  error.clear();
  if (path.isEmpty()) {
    error = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  bool found = std::filesystem::exists(std::filesystem::path(path.toUtf8()), error);
  // std::filesystem reports a missing file without an error; setting one here means a false result
  // comes with a reason.
  if (!found && !error) error = std::make_error_code(std::errc::no_such_file_or_directory);
  return found;
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool FileSystem::isFolder(const VxString& path) {
  struct stat st;
  const std::string p = path.toUtf8();
  return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileSystem::isRegularFile(const VxString& path) {
  struct stat st;
  const std::string p = path.toUtf8();
  return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileSystem::createFolders(const VxString& path) {
  if (path.isEmpty()) return false;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path.toUtf8()), error);
  // The final state decides, not the error code: a folder that existed before, or that another
  // process made meanwhile, is a success.
  return isFolder(path);
}

bool FileSystem::isWritableFolder(const VxString& folder) {
  const std::string p = folder.toUtf8();
  return !p.empty() && ::access(p.c_str(), W_OK) == 0;
}

VxString FileSystem::absolutePath(const VxString& path) {
  if (path.isEmpty()) return VxString();
  std::error_code error;
  // Relative names are taken from the current directory. Links are not resolved and the path need
  // not exist.
  const std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(path.toUtf8()), error);
  return error ? VxString() : VxString::fromUtf8(full.string());
}

VxString FileSystem::userCacheFolder() {
  std::string folder;
  // A variable that is set but empty is passed over like an unset one. The folder returned is not
  // created here.
  if (Process::environment("XDG_CACHE_HOME", folder) && !folder.empty()) return VxString::fromUtf8(folder);
  if (Process::environment("HOME", folder) && !folder.empty())
    return Path::join(VxString::fromUtf8(folder), u".cache");
  return VxString();
}

bool FileSystem::renameFile(const VxString& from, const VxString& to) {
  const std::string a = from.toUtf8(), b = to.toUtf8();
  // rename replaces an existing target file in one step, and fails when the two names are on
  // different file systems.
  return !a.empty() && !b.empty() && std::rename(a.c_str(), b.c_str()) == 0;
}

// Entries come back as the folder joined with their names, in no defined order and without "." and
// "..". An error ends the listing, so an unreadable folder gives an empty one.
std::vector<VxString> FileSystem::folderEntries(const VxString& folder) {
  std::vector<VxString> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(std::filesystem::path(folder.toUtf8()), ec), end;
       !ec && it != end; it.increment(ec))
    found.push_back(VxString::fromUtf8(it->path().string()));
  return found;
}

namespace {

std::filesystem::path asPath(const VxString& path) {
  return std::filesystem::path(path.toUtf8());
}
VxString fromPath(const std::filesystem::path& path) {
  return VxString::fromUtf8(path.string());
}

}  // namespace

VxString Path::join(const VxString& folder, const VxString& name) {
  // An absolute name replaces the folder: "/a" with "b" gives "/a/b", but "/a" with "/b" gives
  // "/b".
  return fromPath(asPath(folder) / asPath(name));
}
VxString Path::parentFolder(const VxString& path) {
  return fromPath(asPath(path).parent_path());
}
VxString Path::fileName(const VxString& path) {
  return fromPath(asPath(path).filename());
}
VxString Path::stem(const VxString& path) {
  // Only the last extension is dropped: "a.tar.gz" gives "a.tar". A name such as ".profile" is all
  // stem.
  return fromPath(asPath(path).stem());
}
VxString Path::extension(const VxString& path) {
  // The dot is part of the result, as in ".gz"; a name without an extension gives an empty string.
  return fromPath(asPath(path).extension());
}
bool Path::isAbsolute(const VxString& path) {
  return asPath(path).is_absolute();
}
VxString Path::normal(const VxString& path) {
  // Works on the text alone: "a/../b" becomes "b" even if "a" is a symbolic link leading
  // elsewhere.
  return fromPath(asPath(path).lexically_normal());
}

bool Process::environment(const char* name, std::string& value) {
  const char* v = name ? std::getenv(name) : nullptr;
  // An unset variable leaves value untouched. One set to nothing returns true with an empty value,
  // so callers test for both.
  if (!v) return false;
  value = v;
  return true;
}

namespace {

// Returns false in every case, so a caller can store the reason and fail in one expression. The
// reason pointer may be null.
bool refuse(VxString* reason, const std::string& why) {
  if (reason) *reason = VxString::fromUtf8(why);
  return false;
}

std::string systemReason(int error) {
  return std::strerror(error);
}

// The name as bytes for the system; false for an empty name or one holding a NUL.
bool systemName(const VxString& path, std::string& out, VxString* reason) {
  if (path.isEmpty()) return refuse(reason, "no file name was given");
  // The system calls take C strings and would silently cut the name at the NUL, acting on a
  // different file.
  if (path.str().find(u'\0') != std::u16string::npos)
    return refuse(reason, "the file name holds a NUL character");
  out = path.toUtf8();
  return true;
}

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  // "a" gives ".", "/a" gives "/" and "/x/a" gives "/x".
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// write may take part of the data, so the loop continues with the rest. A result of zero counts as
// failure, which prevents endless looping.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

mode_t processUmask() {
  // The mask can be read only by setting it, so the old one is put back at once.
  mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

}  // namespace

// On failure out is empty, even if part of the file had been read. A file of exactly maxBytes is
// accepted.
bool FileSystem::readRegularFile(const VxString& path, uint64_t maxBytes, std::string& out,
                                 VxString* reason) {
  out.clear();
  std::string name;
  if (!systemName(path, name, reason)) return false;
  // Non-blocking, so that opening a FIFO returns at once and can be refused.
  int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return refuse(reason, systemReason(errno));
  struct stat st;
  bool ok = true;
  // The checks use the open descriptor, so they apply to the very file that is read, even if the
  // name is changed meanwhile.
  if (::fstat(fd, &st) != 0)
    ok = refuse(reason, systemReason(errno));
  else if (S_ISDIR(st.st_mode))
    ok = refuse(reason, "it is a folder");
  else if (!S_ISREG(st.st_mode))
    ok = refuse(reason, "it is not a regular file");
  else if (static_cast<uint64_t>(st.st_size) > maxBytes)
    ok = refuse(reason, "it is larger than " + std::to_string(maxBytes) + " bytes");
  if (ok) {
    // The reported size is just a reservation; reading goes on to the end of the file, whatever
    // its length turns out to be.
    out.reserve(static_cast<size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ok = refuse(reason, systemReason(errno));
        break;
      }
      if (n == 0) break;
      // The file may grow while it is read: the limit holds for what is taken.
      if (out.size() + static_cast<size_t>(n) > maxBytes) {
        ok = refuse(reason, "it is larger than " + std::to_string(maxBytes) + " bytes");
        break;
      }
      out.append(buffer, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  if (!ok) out.clear();
  return ok;
}

// The bytes go to a temporary file that is then renamed over the target, so readers find either
// the old content or the new, whole. A failure before the rename leaves the old file as it was.
bool FileSystem::replaceFile(const VxString& path, std::string_view bytes, VxString* reason) {
  std::string target;
  if (!systemName(path, target, reason)) return false;
  // Follow symbolic links to the file they name (which need not exist yet).
  struct stat st;
  bool exists = false;
  for (int hops = 0;; ++hops) {
    // Ends a loop of links that point at each other.
    if (hops > 40) return refuse(reason, "it is a chain of too many symbolic links");
    if (::lstat(target.c_str(), &st) != 0) {
      // A missing name is fine: the file will be created there. Other errors, such as a folder
      // that may not be searched, refuse.
      if (errno != ENOENT) return refuse(reason, systemReason(errno));
      break;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      break;
    }
    // Some links, such as those under /proc, report size 0, hence the 255. The extra byte exposes
    // truncation: a result that fills the buffer may have been cut and is refused.
    std::vector<char> link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
    if (n < 0 || static_cast<size_t>(n) >= link.size())
      return refuse(reason, "its symbolic link cannot be read");
    std::string next(link.data(), static_cast<size_t>(n));
    // A relative link is resolved from the link's own folder: "/x/link" naming "b" leads to
    // "/x/b".
    target = next.starts_with('/') ? next : folderOf(target) + "/" + next;
  }
  if (exists) {
    if (S_ISDIR(st.st_mode)) return refuse(reason, "it is a folder");
    // The rename would otherwise put a plain file in place of a device or FIFO.
    if (!S_ISREG(st.st_mode)) return refuse(reason, "it exists and is not a regular file");
    // Read-only for everyone is the owner's word, which holds for the superuser too.
    if ((st.st_mode & 0222) == 0) return refuse(reason, "the file is read-only");
    // rename needs write permission on the folder, not on the file, so the file's own permission
    // has to be asked for here.
    if (::access(target.c_str(), W_OK) != 0)
      return refuse(reason, "the file is read-only (" + systemReason(errno) + ")");
  }
  std::string folder = folderOf(target);
  size_t slash = target.rfind('/');
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  // The temporary file sits in the target's folder so that both are on one file system, as rename
  // requires.
  std::string pattern = folder + "/." + base + ".XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  int fd = ::mkstemp(temp.data());  // exclusive: never follows a planted name
  if (fd < 0) return refuse(reason, "cannot create a file in " + folder + " (" + systemReason(errno) + ")");
  // mkstemp creates the file with mode 0600, so the mode is set explicitly: the old file's bits,
  // or for a new one 0666 less the umask, such as 0644 for 022.
  mode_t mode = exists ? (st.st_mode & 07777) : (0666 & ~processUmask());
  // fsync comes before the rename, so that after a crash the name does not lead to data that had
  // not reached the disk.
  bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
  // Saved at once, because the close and unlink that follow may change errno.
  int error = errno;
  // close can be the call that reports a delayed write error, so its failure also stops the
  // rename.
  if (::close(fd) != 0 && ok) ok = false, error = errno;
  if (ok && ::rename(temp.data(), target.c_str()) != 0) ok = false, error = errno;
  if (!ok) {
    ::unlink(temp.data());
    return refuse(reason, "cannot write " + target + " (" + systemReason(error) + ")");
  }
  // The rename itself reaches the disk with the folder.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failing to open or sync the folder is not reported, since the new file is already in place.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

MappedFile::~MappedFile() {
  close();
}

bool MappedFile::create(const VxString& path, uint64_t size) {
  close();
  // mmap rejects a length of zero, and a size beyond SIZE_MAX would not fit its length argument.
  if (size == 0 || size > static_cast<uint64_t>(SIZE_MAX)) return false;
  int fd = ::open(path.toUtf8().c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // Sets the length before mapping; the new file's bytes read as zero.
  bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
  void* view = ok ? ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
  ::close(fd);
  // The view stays valid after the descriptor is closed. On failure the object is left closed, as
  // the earlier mapping was released at the start.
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
  // Size 0 asks for the whole file. A larger size than the file is refused, because touching pages
  // past its end raises SIGBUS.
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

// Resetting the fields makes a second call do nothing, which create, openRead and the destructor
// rely on.
void MappedFile::close() {
  if (m_data) ::munmap(m_data, m_size);
  m_data = nullptr;
  m_size = 0;
  m_writable = false;
}

void MappedFile::unlock() {
  // Undoes a page lock and leaves the mapping in place.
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
    // Takes the rest of the line, unit included, so the next key is read from the start of a line.
    // Keys keep their colon, so the name passed in must end with one.
    std::getline(in, unit);
    if (key == name) return value * 1024;
  }
  return 0;
}

}  // namespace

uint64_t Memory::availablePhysical() {
  // Zero stands for a missing line, in which case free plus buffer memory is the estimate.
  if (uint64_t available = meminfoValue("MemAvailable:")) return available;
  struct sysinfo info;
  if (::sysinfo(&info) != 0) return 0;
  // sysinfo counts in blocks of mem_unit bytes; widening first keeps the product in 64 bits.
  return (static_cast<uint64_t>(info.freeram) + info.bufferram) * info.mem_unit;
}

uint64_t Memory::totalPhysical() {
  struct sysinfo info;
  if (::sysinfo(&info) != 0) return 0;
  return static_cast<uint64_t>(info.totalram) * info.mem_unit;
}

}  // namespace Brenmoor::Quarnix::PAL
