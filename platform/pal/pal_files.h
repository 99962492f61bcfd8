// The platform layer's files and memory: the temporary folder and unique temporary files (the
// "PDF" page conversions and raster caches), the user's Documents folder, reading and safely
// replacing the user's files, memory-mapped files that keep large pixel stores out of the
// heap, the free physical memory, and the process facts the module asks about.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/vx_string.h"

namespace Brenmoor::Quarnix::PAL {

struct FileSystem {
  // The temporary folder: $TMPDIR when it names a folder, else "/tmp". No trailing "/".
  static VxString tempFolder();
  // Creates a new empty file with a unique name "<prefix>XXXXXX.tmp" in the folder (the
  // temporary folder when empty) and returns its path; empty when it cannot be created. The
  // caller deletes it.
  static VxString createTempFile(const VxString& folder, const VxString& prefix);
  // The user's Documents folder: $XDG_DOCUMENTS_DIR, else $HOME/Documents; empty without HOME.
  static VxString getMyDocumentsPath();
  // Deletes a file; true when it is gone afterwards.
  static bool removeFile(const VxString& path);
  // True when something exists at the path; false, with the reason in error, otherwise.
  static bool exists(const VxString& path, std::error_code& error);
  // What lies at a path (false for an empty path and whatever cannot be reached).
  static bool isFolder(const VxString& path);
  static bool isRegularFile(const VxString& path);
  // Creates the folder and any missing parents; true when it is a folder afterwards.
  static bool createFolders(const VxString& path);
  // True when the user may write into the folder.
  static bool isWritableFolder(const VxString& folder);
  // The path made absolute against the working folder; empty when that cannot be done.
  static VxString absolutePath(const VxString& path);
  // The user's cache folder: $XDG_CACHE_HOME, else $HOME/.cache; empty without either.
  static VxString userCacheFolder();
  // Renames a file over another in one step; false (nothing changed) when it cannot be done.
  static bool renameFile(const VxString& from, const VxString& to);
  // The paths of what the folder holds ("." and ".." left out), in the system's order; empty
  // when the folder cannot be read.
  static std::vector<VxString> folderEntries(const VxString& folder);

  // Reads a whole regular file of at most maxBytes into out. Anything else (a folder, a FIFO,
  // a device, a file over the limit) is refused at once, without waiting or reading: false,
  // with the reason as a phrase in reason ("it is not a regular file").
  static bool readRegularFile(const VxString& path, uint64_t maxBytes, std::string& out,
                              VxString* reason = nullptr);
  // Replaces the file at path with bytes so that a failure at any point leaves the old file
  // (or no file) and never a part-written one: the bytes go to a new temporary file made
  // exclusively beside the target, are flushed to the disk and renamed over it. A symbolic
  // link is saved through, to the file it names; an existing file keeps its permissions. An
  // empty name, a name holding a NUL character, a target that exists and is not a regular
  // file, a file the user may not write and one that nobody may write (even for the
  // superuser) are refused: false, with the reason in reason.
  static bool replaceFile(const VxString& path, std::string_view bytes, VxString* reason = nullptr);
};

// Path arithmetic on "/"-separated names, asking nothing of the disk.
struct Path {
  // The path joined with a name below it ("a" + "b" is "a/b"; an absolute name replaces it).
  static VxString join(const VxString& folder, const VxString& name);
  // The path without its last part ("a/b" is "a"; "b" is empty).
  static VxString parentFolder(const VxString& path);
  // The last part ("a/b.txt" is "b.txt"), that part without its extension ("b"), and the
  // extension with its dot (".txt"; empty when there is none).
  static VxString fileName(const VxString& path);
  static VxString stem(const VxString& path);
  static VxString extension(const VxString& path);
  static bool isAbsolute(const VxString& path);
  // The path with "." parts and "name/.." pairs taken out and repeated separators made one.
  static VxString normal(const VxString& path);
};

// One file mapped into memory. create makes (or replaces) the file at the size and maps it for
// reading and writing; openRead maps an existing file read-only. The mapping ends with close
// or the destructor; the file stays unless removed by its owner.
class MappedFile {
public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // False (nothing mapped) when the size is 0, the file cannot be made that size or mapped.
  bool create(const VxString& path, uint64_t size);
  // False when the file cannot be opened or is smaller than size (0: the whole file).
  bool openRead(const VxString& path, uint64_t size = 0);
  void close();

  bool isOpen() const { return m_data != nullptr; }
  uint8_t* data() const { return m_data; }
  uint64_t size() const { return m_size; }
  bool writable() const { return m_writable; }
  // Lets the system page the mapped bytes out (the host's unlock after rendering).
  void unlock();

private:
  uint8_t* m_data = nullptr;
  uint64_t m_size = 0;
  bool m_writable = false;
};

struct Memory {
  // Physical memory available to new allocations, in bytes (0 when unknown).
  static uint64_t availablePhysical();
  // All physical memory, in bytes (0 when unknown).
  static uint64_t totalPhysical();
};

struct Process {
  // True when the host runs as the cloud platform; this host never does.
  static bool isTrevane() { return false; }
  // The value of an environment variable as the system holds it; false when it is unset.
  static bool environment(const char* name, std::string& value);
};

struct Malloc {
  // While alive, a failed allocation throws std::bad_alloc (the host's new-handler), so large
  // pixel buffers can be refused without ending the process.
  class vxUseNewHandler {
  public:
    vxUseNewHandler() : m_previous(std::set_new_handler(nullptr)) {}
    ~vxUseNewHandler() { std::set_new_handler(m_previous); }
    vxUseNewHandler(const vxUseNewHandler&) = delete;
    vxUseNewHandler& operator=(const vxUseNewHandler&) = delete;

  private:
    std::new_handler m_previous;
  };
};

}  // namespace Brenmoor::Quarnix::PAL
