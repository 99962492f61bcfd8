// The profile store behind the registry access classes: a bounded text file parsed whole,
// edited in memory and written back through a temporary file and a rename.
#include "ed/vxed_registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "ed/vxed_output.h"

namespace {

constexpr const char* kHeader = "VXREG 1";
constexpr size_t kMaxFileBytes = 8u << 20;  // a profile is small; anything bigger is refused
constexpr size_t kMaxValues = 200000;
size_t g_crashAfterBytes = 0;

struct Value {
  VxRegistryType type = REG_NONE;
  VxString text;
  uint32_t number = 0;
};

// Keys and names are compared without regard to case; the stored spelling is the first one.
std::u16string foldKey(const VxString& s) {
  std::u16string out = s.lower().str();
  while (!out.empty() && out.back() == u'\\') out.pop_back();
  return out;
}

struct Key {
  VxString path;
  std::map<std::u16string, std::pair<VxString, Value>> values;  // folded name -> (name, value)
};

struct Profile {
  std::map<std::u16string, Key> keys;  // folded path -> key
};

std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

bool unescape(const std::string& s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (++i == s.size()) return false;
    switch (s[i]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      default:
        return false;
    }
  }
  return true;
}

enum class [[nodiscard]] LoadResult{ok, missing, unreadable};

void reportUnreadable(const std::string& path, const std::string& why) {
  static bool reported = false;
  if (reported) return;
  reported = true;
  vxutPuts(VxString::fromUtf8("The profile " + path + " cannot be read (" + why +
                              "); it is left unchanged and settings are not saved.\n"));
}

LoadResult parseProfile(const std::string& bytes, Profile& profile, std::string& why) {
  std::istringstream in(bytes);
  std::string line;
  if (!std::getline(in, line) || line != kHeader) {
    why = "not a profile file";
    return LoadResult::unreadable;
  }
  Key* current = nullptr;
  size_t count = 0, lineNumber = 1;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (line.empty()) continue;
    std::string text;
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      if (!unescape(line.substr(1, line.size() - 2), text)) break;
      VxString path = VxString::fromUtf8(text);
      Key& key = profile.keys[foldKey(path)];
      if (key.path.isEmpty()) key.path = path;
      current = &key;
      continue;
    }
    size_t t1 = line.find('\t');
    size_t t2 = t1 == std::string::npos ? std::string::npos : line.find('\t', t1 + 1);
    if (!current || t1 != 1 || t2 == std::string::npos || ++count > kMaxValues) break;
    std::string name, value;
    if (!unescape(line.substr(2, t2 - 2), name) || !unescape(line.substr(t2 + 1), value)) break;
    Value v;
    if (line[0] == 's') {
      v.type = REG_SZ;
      v.text = VxString::fromUtf8(value);
    } else if (line[0] == 'd') {
      char* end = nullptr;
      errno = 0;
      unsigned long long n = std::strtoull(value.c_str(), &end, 10);
      if (value.empty() || *end || errno || n > UINT32_MAX) break;
      v.type = REG_DWORD;
      v.number = static_cast<uint32_t>(n);
    } else {
      break;
    }
    VxString vname = VxString::fromUtf8(name);
    current->values[foldKey(vname)] = {vname, v};
    continue;
  }
  if (!in.eof()) {
    why = "line " + std::to_string(lineNumber) + " is malformed";
    return LoadResult::unreadable;
  }
  return LoadResult::ok;
}

LoadResult loadProfile(Profile& profile) {
  std::string path = vxedProfileFilePath();
  if (path.empty()) return LoadResult::unreadable;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return LoadResult::missing;
  // Opened without waiting (a FIFO would block an open for reading) and taken only when it is
  // a regular file; at most one byte more than a profile may hold is read.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    reportUnreadable(path, "it cannot be opened");
    return LoadResult::unreadable;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    reportUnreadable(path, "it is not a regular file");
    return LoadResult::unreadable;
  }
  std::string bytes;
  bytes.resize(kMaxFileBytes + 1);
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  std::string why = "larger than 8 MB";
  LoadResult result =
      bytes.size() > kMaxFileBytes ? LoadResult::unreadable : parseProfile(bytes, profile, why);
  if (result == LoadResult::unreadable) {
    profile = Profile();
    reportUnreadable(path, why);
  }
  return result;
}

bool makeFolders(const std::string& file) {
  for (size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1)) {
    std::string dir = file.substr(0, slash);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    size_t chunk = bytes.size() - done;
    if (g_crashAfterBytes) {
      if (done >= g_crashAfterBytes) ::_exit(70);
      chunk = std::min(chunk, g_crashAfterBytes - done);
    }
    ssize_t n = ::write(fd, bytes.data() + done, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  if (g_crashAfterBytes) ::_exit(70);
  return true;
}

bool saveProfile(const Profile& profile) {
  std::string path = vxedProfileFilePath();
  if (path.empty() || !makeFolders(path)) return false;
  std::string bytes = std::string(kHeader) + "\n";
  for (const auto& [folded, key] : profile.keys) {
    bytes += "[" + escape(key.path.toUtf8()) + "]\n";
    for (const auto& [fname, entry] : key.values) {
      const auto& [name, value] = entry;
      if (value.type == REG_SZ)
        bytes += "s\t" + escape(name.toUtf8()) + "\t" + escape(value.text.toUtf8()) + "\n";
      else
        bytes += "d\t" + escape(name.toUtf8()) + "\t" + std::to_string(value.number) + "\n";
    }
  }
  std::string temp = path + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(name.data(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(name.data());
    return false;
  }
  std::string dir = path.substr(0, path.rfind('/'));
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

const Value* findValue(const Profile& profile, const VxString& keyPath, const VxString& name) {
  auto k = profile.keys.find(foldKey(keyPath));
  if (k == profile.keys.end()) return nullptr;
  auto v = k->second.values.find(foldKey(name));
  return v == k->second.values.end() ? nullptr : &v->second.second;
}

bool validKeyPath(const VxString& keyPath) {
  return !foldKey(keyPath).empty();
}

// The profile's lock file, held for one read-modify-write so two processes writing at once do
// not lose each other's change. Within the process the lock nests: while it is held, taking
// it again only counts.
int g_lockDepth = 0;
int g_lockFd = -1;

void acquireProfileLock() {
  if (g_lockDepth++ > 0) return;
  std::string path = vxedProfileFilePath();
  if (path.empty() || !makeFolders(path)) return;
  g_lockFd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
  if (g_lockFd < 0) return;
  struct stat st;
  if (::fstat(g_lockFd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(g_lockFd);
    g_lockFd = -1;
    return;
  }
  while (::flock(g_lockFd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

void releaseProfileLock() {
  if (--g_lockDepth > 0) return;
  if (g_lockFd >= 0) ::close(g_lockFd);  // closing releases the lock
  g_lockFd = -1;
}

class ProfileLock {
public:
  ProfileLock() { acquireProfileLock(); }
  ~ProfileLock() { releaseProfileLock(); }
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;
};

// Loads, edits and saves; false when the profile cannot be read or written.
template <class Edit>
bool editProfile(Edit edit) {
  ProfileLock lock;
  Profile profile;
  if (loadProfile(profile) == LoadResult::unreadable) return false;
  if (!edit(profile)) return false;
  return saveProfile(profile);
}

bool writeValue(const VxString& keyPath, const VxString& name, const Value& value) {
  return editProfile([&](Profile& profile) {
    Key& key = profile.keys[foldKey(keyPath)];
    if (key.path.isEmpty()) key.path = keyPath;
    key.values[foldKey(name)] = {name, value};
    return true;
  });
}

}  // namespace

VxEdProfileLock::VxEdProfileLock() {
  acquireProfileLock();
}
VxEdProfileLock::~VxEdProfileLock() {
  releaseProfileLock();
}

std::string vxedProfileFilePath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config && *config == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return std::string();
    base = std::string(home) + "/.config";
  }
  return base + "/vexo/profile.reg";
}

void vxedProfileCrashAfterBytesForTest(size_t bytes) {
  g_crashAfterBytes = bytes;
}

CKyUiRegistryAccess::CKyUiRegistryAccess(VxRegistryRoot root, const VxString& keyPath) : m_key(keyPath) {
  if (root != HKEY_CURRENT_USER || !validKeyPath(keyPath)) return;
  Profile profile;
  if (loadProfile(profile) != LoadResult::ok) return;
  // A key exists once it, or a key below it, was written (as parents are made with children).
  std::u16string folded = foldKey(keyPath);
  for (const auto& [path, key] : profile.keys)
    if (path == folded || path.starts_with(folded + u"\\")) m_open = true;
}

VxRegistryType CKyUiRegistryAccess::valueType(const VxString& name) const {
  if (!m_open) return REG_NONE;
  Profile profile;
  if (loadProfile(profile) != LoadResult::ok) return REG_NONE;
  const Value* v = findValue(profile, m_key, name);
  return v ? v->type : REG_NONE;
}

bool CKyUiRegistryAccess::readString(const VxString& name, VxString& out) const {
  if (!m_open) return false;
  Profile profile;
  if (loadProfile(profile) != LoadResult::ok) return false;
  const Value* v = findValue(profile, m_key, name);
  if (!v || v->type != REG_SZ) return false;
  out = v->text;
  return true;
}

bool CKyUiRegistryAccess::readDword(const VxString& name, uint32_t& out) const {
  if (!m_open) return false;
  Profile profile;
  if (loadProfile(profile) != LoadResult::ok) return false;
  const Value* v = findValue(profile, m_key, name);
  if (!v || v->type != REG_DWORD) return false;
  out = v->number;
  return true;
}

CKyUiRegistryWriteAccess::CKyUiRegistryWriteAccess(VxRegistryRoot root, const VxString& keyPath)
    : m_key(keyPath), m_open(root == HKEY_CURRENT_USER && validKeyPath(keyPath)) {}

bool CKyUiRegistryWriteAccess::writeString(const VxString& name, const VxString& value) {
  Value v;
  v.type = REG_SZ;
  v.text = value;
  return m_open && writeValue(m_key, name, v);
}

bool CKyUiRegistryWriteAccess::writeDword(const VxString& name, uint32_t value) {
  Value v;
  v.type = REG_DWORD;
  v.number = value;
  return m_open && writeValue(m_key, name, v);
}

CKyUiRegistryDeleteAccess::CKyUiRegistryDeleteAccess(VxRegistryRoot root, const VxString& keyPath)
    : m_key(keyPath), m_open(root == HKEY_CURRENT_USER && validKeyPath(keyPath)) {}

bool CKyUiRegistryDeleteAccess::deleteValue(const VxString& name) {
  return m_open && editProfile([&](Profile& profile) {
           auto k = profile.keys.find(foldKey(m_key));
           return k != profile.keys.end() && k->second.values.erase(foldKey(name)) > 0;
         });
}

bool CKyUiRegistryDeleteAccess::deleteKey() {
  return m_open && editProfile([&](Profile& profile) {
           std::u16string folded = foldKey(m_key);
           size_t erased = 0;
           for (auto it = profile.keys.begin(); it != profile.keys.end();) {
             bool below = it->first == folded || it->first.starts_with(folded + u"\\");
             if (below) {
               it = profile.keys.erase(it);
               ++erased;
             } else {
               ++it;
             }
           }
           return erased > 0;
         });
}
