// The host application's services to modules: the file search (the drawing's folder, then the
// --support folders; never the current folder), the working database, and the current TVQ
// underlay host.
#pragma once

#include <string>
#include <vector>

#include "common/vx_status.h"
#include "common/vx_string.h"

class VxDbDatabase;
class VxDbUnderlayHost;

class VxDbHostApplicationServices {
public:
  enum FindFileHint {
    kDefault = 0,
    kFontFile = 1,
    kCompiledShapeFile = 2,
    kTrueTypeFontFile = 3,
  };

  // Finds a file: a name with a folder part is taken as it stands when it exists; a bare name
  // is looked for in the drawing's folder, then in each support folder in order. eOk and the
  // path in out when found; eInvalidInput for an empty name; eCannotOpenFile when not found.
  virtual Vexo::ErrorStatus findFile(VxString& out, const char16_t* name, VxDbDatabase* db = nullptr,
                                     FindFileHint hint = kDefault);
  virtual ~VxDbHostApplicationServices() = default;

  // The drawing whose folder is searched first (empty: none).
  void setDrawingPath(const VxString& path) { m_drawingPath = path; }
  const VxString& drawingPath() const { return m_drawingPath; }
  void setSupportFolders(std::vector<VxString> folders) { m_support = std::move(folders); }
  void addSupportFolder(const VxString& folder) { m_support.push_back(folder); }
  const std::vector<VxString>& supportFolders() const { return m_support; }

  // The database commands work on; set by whoever opens or creates it (not owned).
  VxDbDatabase* workingDatabase() const { return m_workingDb; }
  void setWorkingDatabase(VxDbDatabase* db) { m_workingDb = db; }

private:
  VxString m_drawingPath;
  std::vector<VxString> m_support;
  VxDbDatabase* m_workingDb = nullptr;
};

// Opens a drawing as the working database (the console's --open). The drawing code installs
// one; eOk when the drawing was opened.
using VxDbDrawingOpener = Vexo::ErrorStatus (*)(const VxString& path);
void vxdbSetDrawingOpener(VxDbDrawingOpener opener);
VxDbDrawingOpener vxdbDrawingOpener();

// The process's host services; never null.
VxDbHostApplicationServices* vxdbHostApplicationServices();

// Installs the current TVQ underlay host and returns the one it replaces (not owned).
VxDbUnderlayHost* vxdbSetCurrentTvqHost(VxDbUnderlayHost* host);
VxDbUnderlayHost* vxdbCurrentTvqHost();
