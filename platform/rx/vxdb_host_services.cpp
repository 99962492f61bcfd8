// The host's file search over the drawing's folder and the support folders, and the current
// TVQ underlay host.
#include "rx/vxdb_host_services.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Resolves file names to paths that exist as regular files, and keeps the process-wide services
// object with two installable hooks beside it. A search first normalises the name, then either
// tests it as given or tries the drawing's folder before the support folders, stopping at the
// first hit. The hooks are plain pointers that stay null until something installs them.
bool isFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

}  // namespace

Vexo::ErrorStatus VxDbHostApplicationServices::findFile(VxString& out, const char16_t* name, VxDbDatabase*,
                                                        FindFileHint) {
  if (!name || !*name) return Vexo::eInvalidInput;
  std::string utf8 = VxString(name).toUtf8();
  for (auto& c : utf8)
    if (c == '\\') c = '/';
  fs::path wanted(utf8);
  if (wanted.has_parent_path()) {
    if (!isFile(wanted)) return Vexo::eCannotOpenFile;
    out = VxString::fromUtf8(wanted.string());
    return Vexo::eOk;
  }
  std::vector<fs::path> folders;
  if (!m_drawingPath.isEmpty()) folders.push_back(fs::path(m_drawingPath.toUtf8()).parent_path());
  for (const auto& f : m_support) folders.push_back(fs::path(f.toUtf8()));
  for (const auto& folder : folders) {
    // An empty folder joined to a name gives the bare name, which the system would resolve against
    // the current folder. A drawing path such as plan.dxf has an empty parent and is skipped here.
    if (folder.empty()) continue;
    fs::path candidate = folder / wanted;
    if (isFile(candidate)) {
      out = VxString::fromUtf8(candidate.string());
      return Vexo::eOk;
    }
  }
  return Vexo::eCannotOpenFile;
}

VxDbHostApplicationServices* vxdbHostApplicationServices() {
  static VxDbHostApplicationServices services;
  return &services;
}

namespace {
VxDbUnderlayHost* g_tvqHost = nullptr;
VxDbDrawingOpener g_drawingOpener = nullptr;
}  // namespace

void vxdbSetDrawingOpener(VxDbDrawingOpener opener) {
  g_drawingOpener = opener;
}
VxDbDrawingOpener vxdbDrawingOpener() {
  return g_drawingOpener;
}

VxDbUnderlayHost* vxdbSetCurrentTvqHost(VxDbUnderlayHost* host) {
  VxDbUnderlayHost* previous = g_tvqHost;
  g_tvqHost = host;
  return previous;
}

VxDbUnderlayHost* vxdbCurrentTvqHost() {
  return g_tvqHost;
}
