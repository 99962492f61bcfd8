// The resource loader: message tables read as data, counted loads, and string loading by
// number.
#include "pal/pal_resource.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "pal/pal_package.h"

namespace {

// Loads message tables from disk, shares each by its canonical path and looks texts up by number.
// loadDll resolves a name, then either raises the count of a module already held or reads and
// parses the file; freeDll lowers the count and destroys the module at zero. loadString reads from
// the module it is given, or else from the current handle. The module list and the current handle
// share one static state.
constexpr uintmax_t kMaxResourceBytes = 16u << 20;

struct LoadedModules {
  // Handles are raw pointers to these objects, which stay in place when the vector grows.
  std::vector<std::unique_ptr<VxResourceModule>> modules;
  VxResourceModule* current = nullptr;
};

LoadedModules& loaded() {
  static LoadedModules state;
  return state;
}

// The text of a line after its tab, with its escapes resolved.
VxString unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Both characters are consumed, so a doubled backslash followed by n gives a backslash and an
    // n, not a line break. An unknown escape or a backslash at the end is kept as written.
    if (c == '\\' && i + 1 < text.size()) {
      char n = text[i + 1];
      if (n == 'n' || n == 't' || n == '\\') {
        out += n == 'n' ? '\n' : n == 't' ? '\t' : '\\';
        ++i;
        continue;
      }
    }
    out += c;
  }
  return VxString::fromUtf8(out);
}

}  // namespace

std::unique_ptr<VxResourceModule> VxResourceModule::parse(std::string_view bytes, std::string path) {
  size_t pos = 0;
  auto nextLine = [&](std::string_view& line) {
    if (pos >= bytes.size()) return false;
    size_t end = bytes.find('\n', pos);
    // A last line without a line feed still counts; pos then passes the end and the next call
    // returns false.
    if (end == std::string_view::npos) end = bytes.size();
    line = bytes.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = end + 1;
    return true;
  };
  std::string_view line;
  if (!nextLine(line) || line != "VXRES 1") return nullptr;
  auto module = std::unique_ptr<VxResourceModule>(new VxResourceModule());
  module->m_path = std::move(path);
  while (nextLine(line)) {
    size_t tab = line.find('\t');
    // One to ten characters before the tab are enough for 4294967295 and too few to overflow the
    // 64-bit id, so the range check after the loop is reliable.
    if (tab == 0 || tab == std::string_view::npos || tab > 10) continue;
    uint64_t id = 0;
    bool digits = true;
    for (size_t i = 0; i < tab && digits; ++i) {
      if (line[i] < '0' || line[i] > '9')
        digits = false;
      else
        id = id * 10 + uint64_t(line[i] - '0');
    }
    if (!digits || id > UINT32_MAX) continue;
    // A tab at the end of the line gives an empty text, which still counts as present.
    module->m_texts.emplace(static_cast<uint32_t>(id), unescape(line.substr(tab + 1)));
  }
  return module;
}

const VxString* VxResourceModule::text(uint32_t id) const {
  auto it = m_texts.find(id);
  return it == m_texts.end() ? nullptr : &it->second;
}

VxResourceModule* VxUtResource::loadDll(const char16_t* name, int, int) {
  if (!name || !*name) return nullptr;
  std::string utf8 = VxString(name).toUtf8();
  // Done before the folder test, so a name with backslashes also counts as a path.
  for (auto& c : utf8)
    if (c == '\\') c = '/';
  std::filesystem::path path(utf8);
  if (!path.has_parent_path())
    path = std::filesystem::path(Brenmoor::Quarnix::PAL::PackageUtils::resDir().toUtf8()) / path;
  std::error_code ec;
  // Different spellings of a path, and links to the same file, come down to one string, so the
  // search below finds the module already loaded.
  std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
  if (ec || !std::filesystem::is_regular_file(canonical, ec)) return nullptr;
  for (auto& m : loaded().modules) {
    if (m->m_path == canonical.string()) {
      ++m->m_loads;
      return m.get();
    }
  }
  uintmax_t size = std::filesystem::file_size(canonical, ec);
  if (ec || size > kMaxResourceBytes) return nullptr;
  std::ifstream in(canonical, std::ios::binary);
  if (!in) return nullptr;
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  // Keeps only the bytes really read, in case the file became shorter after its size was taken.
  bytes.resize(static_cast<size_t>(in.gcount()));
  auto module = VxResourceModule::parse(bytes, canonical.string());
  if (!module) return nullptr;
  module->m_loads = 1;
  loaded().modules.push_back(std::move(module));
  return loaded().modules.back().get();
}

bool VxUtResource::freeDll(VxResourceModule* handle, int) {
  auto& modules = loaded().modules;
  for (auto it = modules.begin(); it != modules.end(); ++it) {
    if (it->get() != handle) continue;
    // After two loads, the first free leaves the count at 1 and the handle valid; the second
    // destroys the module.
    if (--(*it)->m_loads == 0) {
      // Cleared before the erase, so string loads do not fall back to a destroyed module.
      if (loaded().current == handle) loaded().current = nullptr;
      modules.erase(it);
    }
    return true;
  }
  return false;
}

VxResourceModule* VxUtResource::currentHandle() {
  return loaded().current;
}
void VxUtResource::setCurrentHandle(VxResourceModule* handle) {
  loaded().current = handle;
}

bool VxString::loadString(const VxRxResourceInstance& resource, unsigned id) {
  VxResourceModule* module = resource.handle() ? resource.handle() : VxUtResource::currentHandle();
  if (!module) return false;
  // Only a handle that is loaded is read.
  bool known = false;
  for (auto& m : loaded().modules) known = known || m.get() == module;
  if (!known) return false;
  const VxString* text = module->text(id);
  // An unknown number leaves the string's earlier content unchanged.
  if (!text) return false;
  *this = *text;
  return true;
}
