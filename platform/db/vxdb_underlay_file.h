// The host's underlay framework, as far as a module's underlay host sees it: the host
// (VxDbUnderlayHost) opens underlay files (VxDbUnderlayFile), which list their sheets or pages
// (VxDbUnderlayItem); a protected file is opened through a VxDbPasswordedFile whose open drives
// the module's attemptPassword with the given password and then the host's own password list.
#pragma once

#include <memory>

#include "common/vx_status.h"
#include "common/vx_string.h"

class VxDbUnderlayFile;

// One sheet or page of an underlay file. The framework owns the items a file hands out.
class VxDbUnderlayItem {
public:
  virtual ~VxDbUnderlayItem() = default;
  // The item's name as the user sees it in the underlay's sheet list.
  virtual VxString sheetName() const = 0;
};

// One opened underlay file: its sheets by position or name.
class VxDbUnderlayFile {
public:
  virtual ~VxDbUnderlayFile() = default;
  virtual int sheetCount() const = 0;
  // The sheet of that name into item; eOk, or the reason it is not there.
  virtual Vexo::ErrorStatus sheetByName(const char16_t* name, std::unique_ptr<VxDbUnderlayItem>& item) const = 0;
  // The sheet at a 0-based index into item; eIndexOutOfRange outside 0..sheetCount() - 1.
  virtual Vexo::ErrorStatus sheetAt(int index, std::unique_ptr<VxDbUnderlayItem>& item) const = 0;
};

// A host read stream an underlay can be opened from (the framework's own stream object).
class VxDbUnderlayReadStream;

// The module's underlay host, installed as the host's current TVQ host.
class VxDbUnderlayHost {
public:
  virtual ~VxDbUnderlayHost() = default;
  virtual Vexo::ErrorStatus openFileFromStream(VxDbUnderlayReadStream* stream, const char16_t* password,
                                               std::unique_ptr<VxDbUnderlayFile>& file) = 0;
  virtual Vexo::ErrorStatus openFileByPath(const char16_t* path, const char16_t* password,
                                           std::unique_ptr<VxDbUnderlayFile>& file) = 0;
};

// The passworded-file protocol: the module says how to try one password; the host decides
// which passwords to try.
class VxDbPasswordedFile {
public:
  virtual ~VxDbPasswordedFile() = default;
  // Tries one password; eOk when it opened the file.
  virtual Vexo::ErrorStatus attemptPassword(const char16_t* password) = 0;
  // The file being opened (may be null for a stream).
  virtual const char16_t* filePath() const = 0;

  // Tries the given password (when not null or empty), then each password of the host's list
  // that differs from it, most recent first, and stops at the first attempt that answers eOk.
  // eOk when one did; else the status of the last attempt, or eWrongPassword when none was
  // made. The options are accepted as the host takes them (0) and not used.
  Vexo::ErrorStatus open(const char16_t* password, int options = 0);
};
