// TVQ packages: a zip archive holding "manifest.json" (the sheets: name, N3R stream entry,
// paper, units and transform, layer names, thumbnail) and the entries it names. A password
// protects every entry with the archive's AES-256 encryption. A bare N3R stream opens as a
// package of one sheet. Every count and size read is bounded; README.md gives the format.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "printer/ky_printer_toolkit.h"

namespace RNZ {

// Limits of what a package may declare.
inline constexpr std::uint64_t kKyMaxPackageBytes = 1ull << 30;  // a package read from a stream
inline constexpr std::uint64_t kKyMaxManifestBytes = 1ull << 20;
inline constexpr std::uint64_t kKyMaxEntryBytes = 256ull << 20;  // one stream or thumbnail
inline constexpr std::size_t kKyMaxSheets = 4096;
inline constexpr std::size_t kKyMaxLayers = 4096;  // per sheet
inline constexpr std::size_t kKyMaxNameUnits = 1024;

inline constexpr const char* kKyManifestEntry = "manifest.json";
inline constexpr int kKyPackageVersion = 1;

// One sheet as the manifest describes it.
struct KyPackageSheet {
  std::u16string name;
  std::string stream;                      // entry of its N3R stream
  std::string thumbnail;                   // entry of its PNG thumbnail; empty: none
  bool hasPaper = false;                   // without paper the sheet's content bounds serve
  double paper[2][2] = {{0, 0}, {0, 0}};   // two opposite corners (x, y) in paper units
  std::uint32_t paperColor = 0xFFFFFFFFu;  // blue, green, red, alpha bytes
  std::string units;                       // units name, e.g. "millimters" as the host spells it
  // Paper units to N3R units as a row-vector matrix (row 3 holds the translation).
  double transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::vector<std::u16string> layers;
};

// An open package: its sheets and access to its entries.
struct CKyPrinterToolkit::Package {
  virtual ~Package() = default;
  // The bytes of an entry the manifest names; a KyResult with the reason in `error` when it
  // cannot be read whole (missing, protected, damaged, too large).
  virtual int readEntry(const std::string& name, std::vector<std::uint8_t>& bytes, std::string& error) = 0;

  std::vector<KyPackageSheet> sheets;
};

// Opens a package from a file or from bytes held in memory (which the package keeps). The
// password (UTF-16; null or empty: none) decrypts protected entries. A KyResult with the reason
// in `error` on failure: kKyWrongPassword when the manifest is protected and the password does
// not open it.
int kyOpenPackageFile(const std::string& path, const char16_t* password,
                      std::unique_ptr<CKyPrinterToolkit::Package>& out, std::string& error);
int kyOpenPackageBytes(std::vector<std::uint8_t> bytes, const char16_t* password,
                       std::unique_ptr<CKyPrinterToolkit::Package>& out, std::string& error);

// Reads and checks a manifest's JSON text; false with the reason in `error`.
bool kyParseManifest(const std::string& text, std::vector<KyPackageSheet>& sheets, std::string& error);
// Reads a package description (tvqpack's input): a manifest whose stream and thumbnail values
// are file paths, handed back in `streams` and `thumbnails` (empty: none) with the sheets' own
// entry names left empty.
bool kyParseDescription(const std::string& text, std::vector<KyPackageSheet>& sheets,
                        std::vector<std::string>& streams, std::vector<std::string>& thumbnails,
                        std::string& error);
// The manifest's JSON text for these sheets.
std::string kyManifestText(const std::vector<KyPackageSheet>& sheets);
// True for an entry name that stays inside the archive: relative, "/"-separated, no empty,
// "." or ".." part, no backslash or control character.
bool kyIsSafeEntryName(const std::string& name);

// Writes a package: the manifest and the entries (name, bytes) it names, every entry encrypted
// with AES-256 when the password is not empty. The sheets' entry names must be among the
// entries. False with the reason in `error`; no file is left behind then.
struct KyPackageEntry {
  std::string name;
  std::vector<std::uint8_t> bytes;
};
bool kyWritePackage(const std::string& path, const std::vector<KyPackageSheet>& sheets,
                    const std::vector<KyPackageEntry>& entries, const std::string& password,
                    std::string& error);

}  // namespace RNZ
