// Reading and writing TVQ packages with libzip and nlohmann-json. The manifest is read and
// checked whole when the package opens; streams and thumbnails are read when a sheet needs them.
#include "printer/ky_package.h"

#include <zip.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <utility>

#include "common/vx_string.h"

namespace RNZ {

namespace {

using nlohmann::json;

// The N3R header's first bytes: a package that starts with them is a bare stream.
bool isBareStream(const std::uint8_t* bytes, std::size_t size) {
  // The length test comes first because memcmp reads six bytes: a five-byte file or an empty
  // vector with no data pointer is turned down before it is touched. Two spellings of the header
  // count as bare.
  return size >= 6 && (std::memcmp(bytes, "(N3R V", 6) == 0 || std::memcmp(bytes, "(TVQ V", 6) == 0);
}

// A null and an empty password both give an empty string, which finishZip takes as no password at
// all.
std::string utf8Password(const char16_t* password) {
  return password && *password ? VxString(password).toUtf8() : std::string();
}

class ZipPackage : public CKyPrinterToolkit::Package {
public:
  // Takes over the archive; the destructor discards it. When the archive was opened from memory,
  // its source still points into the vector's buffer, so the vector must live as long as the
  // archive. Moving a vector keeps its buffer where it is, so that pointer stays valid.
  ZipPackage(zip_t* archive, std::vector<std::uint8_t> bytes)
      : m_archive(archive), m_bytes(std::move(bytes)) {}
  ~ZipPackage() override {
    // Discarding closes the archive without writing anything. It runs in the destructor's body, so
    // m_bytes is still alive while libzip lets go of it.
    if (m_archive) zip_discard(m_archive);
  }

  int readEntry(const std::string& name, std::vector<std::uint8_t>& bytes, std::string& error) override {
    return read(name, kKyMaxEntryBytes, bytes, error);
  }

  // Reads one whole entry or nothing: bytes is cleared first and again when the data turns out
  // damaged. The limit is a parameter because finishZip holds the manifest to its own limit, while
  // readEntry uses the one for ordinary entries.
  int read(const std::string& name, std::uint64_t limit, std::vector<std::uint8_t>& bytes,
           std::string& error) {
    bytes.clear();
    if (!kyIsSafeEntryName(name)) {
      error = "entry name \"" + name + "\" points outside the package";
      return kKyFailed;
    }
    const zip_int64_t index = zip_name_locate(m_archive, name.c_str(), 0);
    if (index < 0) {
      error = "the package has no entry \"" + name + "\"";
      return kKyFailed;
    }
    // The size is only meaningful when libzip marks it as valid, so the flag is tested along with
    // the call's result.
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE)) {
      error = "entry \"" + name + "\" cannot be examined: " + zip_strerror(m_archive);
      return kKyFailed;
    }
    // The declared size is checked before the buffer is allocated, so a small compressed entry
    // that claims a huge size costs no memory.
    if (stat.size > limit) {
      error = "entry \"" + name + "\" declares " + std::to_string(stat.size) +
              " bytes, more than the limit of " + std::to_string(limit);
      return kKyTooLarge;
    }
    zip_file_t* file = zip_fopen_index(m_archive, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
      // A missing and a wrong password share one result code and differ only in the message. The
      // archive's error is cleared after its text has been used, so that it does not linger into
      // the next call.
      const int code = zip_error_code_zip(zip_get_error(m_archive));
      if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD) {
        error = code == ZIP_ER_NOPASSWD ? "the package is protected by a password" : "wrong password";
        zip_error_clear(m_archive);
        return kKyWrongPassword;
      }
      error = "entry \"" + name + "\" cannot be opened: " + zip_strerror(m_archive);
      zip_error_clear(m_archive);
      return kKyFailed;
    }
    bytes.resize(static_cast<std::size_t>(stat.size));
    std::uint64_t got = 0;
    // zip_fread may deliver less than was asked for, so the loop continues from the bytes already
    // received. It ends early at the end of the data or on an error, which leaves got below
    // stat.size.
    while (got < stat.size) {
      const zip_int64_t n = zip_fread(file, bytes.data() + got, stat.size - got);
      if (n <= 0) break;
      got += static_cast<std::uint64_t>(n);
    }
    std::uint8_t extra = 0;
    // Asks for one byte beyond the declared size. A byte that arrives means the entry is longer
    // than it claims; reaching the end instead lets libzip finish its checksum test. The error
    // code is therefore read only after this call.
    const bool longer = got == stat.size && zip_fread(file, &extra, 1) > 0;
    const int code = zip_error_code_zip(zip_file_get_error(file));
    // The text belongs to the open entry, so it is copied before zip_fclose releases it.
    const std::string reason = code != ZIP_ER_OK ? zip_error_strerror(zip_file_get_error(file)) : "";
    zip_fclose(file);
    if (got != stat.size || longer || code != ZIP_ER_OK) {
      bytes.clear();
      error = "entry \"" + name + "\" is damaged or truncated" + (reason.empty() ? "" : " (" + reason + ")");
      // A wrong password can also show up only while the data is read, so it is told apart from
      // damage here as well.
      if (code == ZIP_ER_WRONGPASSWD) {
        error = "wrong password";
        return kKyWrongPassword;
      }
      return kKyFailed;
    }
    return kKyOk;
  }

private:
  zip_t* m_archive;
  std::vector<std::uint8_t> m_bytes;  // the archive's bytes when it was opened from memory
};

// A bare N3R stream: one sheet, named "1", whose stream is the whole file.
class BarePackage : public CKyPrinterToolkit::Package {
public:
  // The stream name is only a key that readEntry compares against; no entry of that name exists in
  // the file. It lets callers handle a bare stream and a zip package in the same way.
  explicit BarePackage(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {
    KyPackageSheet sheet;
    sheet.name = u"1";
    sheet.stream = "stream.n3r";
    sheets.push_back(sheet);
  }
  int readEntry(const std::string& name, std::vector<std::uint8_t>& bytes, std::string& error) override {
    if (name != sheets[0].stream) {
      error = "the package has no entry \"" + name + "\"";
      return kKyFailed;
    }
    // Hands out a copy, so the same stream can be read again later.
    bytes = m_bytes;
    return kKyOk;
  }

private:
  std::vector<std::uint8_t> m_bytes;
};

// Takes ownership of the archive at once by wrapping it in a ZipPackage, so every early return
// below also discards it. The out parameter is set only at the very end; on failure it keeps the
// null that both callers gave it.
int finishZip(zip_t* archive, std::vector<std::uint8_t> bytes, const char16_t* password,
              std::unique_ptr<CKyPrinterToolkit::Package>& out, std::string& error) {
  auto package = std::make_unique<ZipPackage>(archive, std::move(bytes));
  const std::string secret = utf8Password(password);
  // The password has to be set before the first read, since the manifest itself may be encrypted.
  if (!secret.empty() && zip_set_default_password(archive, secret.c_str()) != 0) {
    error = "the password cannot be used";
    return kKyFailed;
  }
  std::vector<std::uint8_t> manifest;
  int result = package->read(kKyManifestEntry, kKyMaxManifestBytes, manifest, error);
  if (result != kKyOk) {
    // An absent manifest gets a clearer message than the general one for a missing entry. A
    // password failure keeps its own message and code.
    if (result != kKyWrongPassword && zip_name_locate(archive, kKyManifestEntry, 0) < 0)
      error = "not a TVQ package: no manifest.json";
    return result;
  }
  if (!kyParseManifest(std::string(manifest.begin(), manifest.end()), package->sheets, error))
    return kKyFailed;
  // Finds dangling names when the package opens instead of when a sheet is first used. Only
  // presence is tested, not content. An empty thumbnail means the sheet has none and is skipped.
  for (const KyPackageSheet& sheet : package->sheets)
    for (const std::string* entry : {&sheet.stream, &sheet.thumbnail})
      if (!entry->empty() && zip_name_locate(archive, entry->c_str(), 0) < 0) {
        error = "the manifest names the entry \"" + *entry + "\", which the package does not hold";
        return kKyFailed;
      }
  out = std::move(package);
  return kKyOk;
}

// Turns the plain error number that zip_open returns into text. The text is owned by the temporary
// error object, so it is copied before zip_error_fini.
std::string zipOpenError(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  std::string text = zip_error_strerror(&e);
  zip_error_fini(&e);
  return text;
}

// Text of at most kKyMaxNameUnits units, as UTF-16.
bool readName(const json& value, std::u16string& out) {
  if (!value.is_string()) return false;
  // The length is counted after conversion, in UTF-16 units: a character outside the basic plane
  // takes four bytes in UTF-8 but counts as two here. The out parameter is already overwritten
  // when an overlong text is refused.
  out = VxString::fromUtf8(value.get<std::string>()).str();
  return out.size() <= kKyMaxNameUnits;
}

bool readNumber(const json& value, double& out) {
  // Whole numbers are accepted and converted; a number in quotes is not.
  if (!value.is_number()) return false;
  out = value.get<double>();
  return std::isfinite(out);
}

// Reads "#RRGGBB" in either letter case and makes the colour opaque. Each digit shifts the value
// by four bits: "#1A2B3C" grows through 0x1, 0x1A, 0x1A2 to 0x1A2B3C and gives 0xFF1A2B3C. On
// failure out is left alone.
bool readColor(const json& value, std::uint32_t& out) {
  if (!value.is_string()) return false;
  const std::string text = value.get<std::string>();
  if (text.size() != 7 || text[0] != '#') return false;
  std::uint32_t rgb = 0;
  for (std::size_t i = 1; i < 7; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return false;
    rgb = rgb << 4 | static_cast<std::uint32_t>(digit);
  }
  out = 0xFF000000u | rgb;
  return true;
}

// With `files`, stream and thumbnail are paths of files (a package description), not entries.
bool parseSheet(const json& item, std::size_t index, bool files, KyPackageSheet& sheet, std::string& error) {
  // The type is tested first because get would throw on a value that is not a string. File paths
  // need only be non-empty, while entry names must pass kyIsSafeEntryName.
  auto entryName = [files](const json& value) {
    return value.is_string() &&
           (files ? !value.get<std::string>().empty() : kyIsSafeEntryName(value.get<std::string>()));
  };
  // Sheets are counted from 1 in messages, so index 0 reads "sheet 1: ".
  const std::string where = "sheet " + std::to_string(index + 1) + ": ";
  if (!item.is_object()) {
    error = where + "not an object";
    return false;
  }
  // Each key is looked up with contains before it is indexed, because indexing a constant json
  // object with a missing key is undefined. Name and stream are required; everything further down
  // is optional and keeps the sheet's initial value when absent.
  if (!item.contains("name") || !readName(item["name"], sheet.name)) {
    error = where + "\"name\" must be a text of at most 1024 characters";
    return false;
  }
  if (!item.contains("stream") || !entryName(item["stream"])) {
    error = where + "\"stream\" must name an entry inside the package";
    return false;
  }
  sheet.stream = item["stream"].get<std::string>();
  if (item.contains("thumbnail")) {
    if (!entryName(item["thumbnail"])) {
      error = where + "\"thumbnail\" must name an entry inside the package";
      return false;
    }
    sheet.thumbnail = item["thumbnail"].get<std::string>();
  }
  if (item.contains("paper")) {
    const json& paper = item["paper"];
    // The conditions run left to right and each one guards the next: object, key, array, length of
    // two, then the numbers. A paper that is not an object fails here, so the colour test further
    // down can rely on it being one.
    auto corner = [&](const char* key, double(&out)[2]) {
      return paper.is_object() && paper.contains(key) && paper[key].is_array() && paper[key].size() == 2 &&
             readNumber(paper[key][0], out[0]) && readNumber(paper[key][1], out[1]);
    };
    if (!corner("min", sheet.paper[0]) || !corner("max", sheet.paper[1])) {
      error = where + "\"paper\" needs \"min\" and \"max\" corners of two numbers";
      return false;
    }
    sheet.hasPaper = true;
    if (paper.contains("color") && !readColor(paper["color"], sheet.paperColor)) {
      error = where + "paper \"color\" must be \"#RRGGBB\"";
      return false;
    }
  }
  if (item.contains("units")) {
    // This length is counted in UTF-8 bytes, unlike that of the names, which is counted in UTF-16
    // units.
    if (!item["units"].is_string() || item["units"].get<std::string>().size() > kKyMaxNameUnits) {
      error = where + "\"units\" must be a short text";
      return false;
    }
    sheet.units = item["units"].get<std::string>();
  }
  if (item.contains("transform")) {
    const json& t = item["transform"];
    bool ok = t.is_array() && t.size() == 16;
    // Stops at the first element that is not a number. The transform may then be partly filled,
    // but parseSheets drops the whole sheet.
    for (std::size_t i = 0; ok && i < 16; ++i) ok = readNumber(t[i], sheet.transform[i]);
    if (!ok) {
      error = where + "\"transform\" must be 16 numbers";
      return false;
    }
  }
  if (item.contains("layers")) {
    const json& layers = item["layers"];
    if (!layers.is_array() || layers.size() > kKyMaxLayers) {
      error = where + "\"layers\" must be a list of at most 4096 names";
      return false;
    }
    for (const json& layer : layers) {
      std::u16string name;
      // Unlike a sheet's name, a layer's name may not be empty. Layers keep the order of the list,
      // and repeated names are kept too.
      if (!readName(layer, name) || name.empty()) {
        error = where + "every layer needs a name of 1 to 1024 characters";
        return false;
      }
      sheet.layers.push_back(std::move(name));
    }
  }
  return true;
}

}  // namespace

// Accepts only relative paths with forward slashes whose parts are all real names. Used when
// parsing a manifest, when reading an entry and when writing a package, so the three agree on what
// a valid name is.
bool kyIsSafeEntryName(const std::string& name) {
  if (name.empty() || name.size() > 1024 || name.front() == '/') return false;
  std::size_t start = 0;
  // The comparison includes the end so that a trailing slash is noticed: for "a/" the first pass
  // takes "a" and sets start to 2, the size, and the second finds an empty part and refuses.
  // "a/../b" fails on its second part.
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  // The characters are taken as unsigned so that UTF-8 bytes from 0x80 up pass instead of
  // comparing as negative. Backslash and colon are refused because some systems read them as a
  // separator and a drive mark.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == '\\' || c == ':') return false;
  return true;
}

namespace {

// The one parser behind manifests and descriptions; files only changes how stream and thumbnail
// are checked. The list is empty after any failure. Unknown keys are ignored.
bool parseSheets(const std::string& text, bool files, std::vector<KyPackageSheet>& sheets,
                 std::string& error) {
  sheets.clear();
  // With exceptions switched off, a syntax error gives a discarded value, which is tested next.
  json manifest = json::parse(text, nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object()) {
    error = "manifest.json is not a JSON object";
    return false;
  }
  if (!manifest.contains("format") || manifest["format"] != "tvq-package") {
    error = "manifest.json: \"format\" must be \"tvq-package\"";
    return false;
  }
  // The version must be written as an integer: 1 is accepted, 1.0 is a floating-point value to the
  // library and is refused.
  if (!manifest.contains("version") || !manifest["version"].is_number_integer() ||
      manifest["version"].get<long long>() != kKyPackageVersion) {
    error = "manifest.json: unsupported \"version\" (this toolkit reads version 1)";
    return false;
  }
  if (!manifest.contains("sheets") || !manifest["sheets"].is_array() || manifest["sheets"].empty() ||
      manifest["sheets"].size() > kKyMaxSheets) {
    error = "manifest.json: \"sheets\" must list 1 to 4096 sheets";
    return false;
  }
  for (std::size_t i = 0; i < manifest["sheets"].size(); ++i) {
    KyPackageSheet sheet;
    // One bad sheet rejects the whole text, so the sheets already read are dropped as well.
    if (!parseSheet(manifest["sheets"][i], i, files, sheet, error)) {
      sheets.clear();
      error = "manifest.json: " + error;
      return false;
    }
    sheets.push_back(std::move(sheet));
  }
  return true;
}

}  // namespace

bool kyParseManifest(const std::string& text, std::vector<KyPackageSheet>& sheets, std::string& error) {
  return parseSheets(text, false, sheets, error);
}

// The three lists run in parallel: streams[i] and thumbnails[i] are the file paths of sheets[i],
// with an empty string where no thumbnail was given. All three are empty on failure.
bool kyParseDescription(const std::string& text, std::vector<KyPackageSheet>& sheets,
                        std::vector<std::string>& streams, std::vector<std::string>& thumbnails,
                        std::string& error) {
  streams.clear();
  thumbnails.clear();
  if (!parseSheets(text, true, sheets, error)) return false;
  for (KyPackageSheet& sheet : sheets) {
    // Moves the path out and leaves the field empty, so a path on disk cannot be taken for an
    // entry name later.
    streams.push_back(std::exchange(sheet.stream, std::string()));
    thumbnails.push_back(std::exchange(sheet.thumbnail, std::string()));
  }
  return true;
}

std::string kyManifestText(const std::vector<KyPackageSheet>& sheets) {
  json manifest = {{"format", "tvq-package"}, {"version", kKyPackageVersion}, {"sheets", json::array()}};
  for (const KyPackageSheet& sheet : sheets) {
    json item = {{"name", VxString(sheet.name).toUtf8()}, {"stream", sheet.stream}};
    if (!sheet.thumbnail.empty()) item["thumbnail"] = sheet.thumbnail;
    if (sheet.hasPaper) {
      char color[8];
      // Masks off the alpha byte, which the format does not carry: 0xFF1A2B3C becomes "#1A2B3C",
      // and readColor puts full alpha back. Eight characters hold the sign, six digits and the
      // terminator.
      std::snprintf(color, sizeof color, "#%06X", static_cast<unsigned>(sheet.paperColor & 0xFFFFFFu));
      item["paper"] = {{"min", {sheet.paper[0][0], sheet.paper[0][1]}},
                       {"max", {sheet.paper[1][0], sheet.paper[1][1]}},
                       {"color", color}};
    }
    if (!sheet.units.empty()) item["units"] = sheet.units;
    item["transform"] = json::array();
    for (double v : sheet.transform) item["transform"].push_back(v);
    // Starts as an explicit array so that a sheet without layers is written as an empty list; an
    // untouched value would be written as null, which parseSheet refuses.
    item["layers"] = json::array();
    for (const std::u16string& layer : sheet.layers) item["layers"].push_back(VxString(layer).toUtf8());
    manifest["sheets"].push_back(std::move(item));
  }
  return manifest.dump(2) + "\n";
}

// Looks at the first bytes to choose between a bare stream, which is loaded whole and needs no
// password, and a zip archive. The out parameter is null after any failure.
int kyOpenPackageFile(const std::string& path, const char16_t* password,
                      std::unique_ptr<CKyPrinterToolkit::Package>& out, std::string& error) {
  out.reset();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = "the file \"" + path + "\" cannot be opened";
    return kKyFailed;
  }
  std::uint8_t head[8] = {};
  const std::size_t got = std::fread(head, 1, sizeof head, file);
  if (isBareStream(head, got)) {
    std::vector<std::uint8_t> bytes;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    if (size < 0 || static_cast<std::uint64_t>(size) > kKyMaxEntryBytes) {
      std::fclose(file);
      error = "the stream \"" + path + "\" is larger than the limit of " + std::to_string(kKyMaxEntryBytes) +
              " bytes";
      return kKyTooLarge;
    }
    bytes.resize(static_cast<std::size_t>(size));
    // Goes back to the start, since reading the head and measuring the size have both moved the
    // position.
    std::fseek(file, 0, SEEK_SET);
    const bool whole = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    if (!whole) {
      error = "the stream \"" + path + "\" cannot be read";
      return kKyFailed;
    }
    out = std::make_unique<BarePackage>(std::move(bytes));
    return kKyOk;
  }
  std::fclose(file);
  int code = 0;
  // Libzip opens the path itself, so the handle used for the first look is closed by now.
  // ZIP_CHECKCONS asks for stricter consistency checks and refuses archives whose structures
  // disagree.
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!archive) {
    error = "not a TVQ package (" + zipOpenError(code) + "): " + path;
    return kKyFailed;
  }
  // The byte vector is empty because this archive keeps reading from its file.
  return finishZip(archive, {}, password, out, error);
}

int kyOpenPackageBytes(std::vector<std::uint8_t> bytes, const char16_t* password,
                       std::unique_ptr<CKyPrinterToolkit::Package>& out, std::string& error) {
  out.reset();
  if (bytes.size() > kKyMaxPackageBytes) {
    error = "the package is larger than the limit of " + std::to_string(kKyMaxPackageBytes) + " bytes";
    return kKyTooLarge;
  }
  // A bare stream counts as a single entry, so it also has to keep to the entry limit, not just
  // the one for packages.
  if (isBareStream(bytes.data(), bytes.size())) {
    if (bytes.size() > kKyMaxEntryBytes) {
      error = "the stream is larger than the limit of " + std::to_string(kKyMaxEntryBytes) + " bytes";
      return kKyTooLarge;
    }
    out = std::make_unique<BarePackage>(std::move(bytes));
    return kKyOk;
  }
  zip_error_t zerror;
  zip_error_init(&zerror);
  // The 0 tells libzip not to free the buffer; it borrows the vector's memory without copying it.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zerror);
  if (!source) {
    error = std::string("the package cannot be read: ") + zip_error_strerror(&zerror);
    zip_error_fini(&zerror);
    return kKyFailed;
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerror);
  if (!archive) {
    error = std::string("not a TVQ package (") + zip_error_strerror(&zerror) + ")";
    // The archive takes over the source only when opening succeeds; after a failure it still has
    // to be freed here.
    zip_source_free(source);
    zip_error_fini(&zerror);
    return kKyFailed;
  }
  zip_error_fini(&zerror);
  // Hands the vector on by moving it, which keeps the buffer the source points into at the same
  // address.
  return finishZip(archive, std::move(bytes), password, out, error);
}

// Checks sheets and entries before touching the disk, so a refused call leaves an existing file as
// it was. Once writing has begun, any failure removes the file at the path.
bool kyWritePackage(const std::string& path, const std::vector<KyPackageSheet>& sheets,
                    const std::vector<KyPackageEntry>& entries, const std::string& password,
                    std::string& error) {
  if (sheets.empty() || sheets.size() > kKyMaxSheets) {
    error = "a package needs 1 to 4096 sheets";
    return false;
  }
  auto has = [&entries](const std::string& name) {
    for (const KyPackageEntry& entry : entries)
      if (entry.name == name) return true;
    return false;
  };
  // The manifest's name is reserved because its text is generated here from the sheets. A name
  // that occurs twice among the entries passes this test but makes zip_file_add fail below.
  for (const KyPackageEntry& entry : entries)
    if (!kyIsSafeEntryName(entry.name) || entry.name == kKyManifestEntry) {
      error = "\"" + entry.name + "\" cannot be an entry name";
      return false;
    }
  for (const KyPackageSheet& sheet : sheets)
    for (const std::string* entry : {&sheet.stream, &sheet.thumbnail})
      if (!entry->empty() && !has(*entry)) {
        error =
            "the sheet \"" + VxString(sheet.name).toUtf8() + "\" names the missing entry \"" + *entry + "\"";
        return false;
      }
  // ZIP_EXCL refuses an existing file, so an old package has to go first.
  std::remove(path.c_str());
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
  if (!archive) {
    error = "\"" + path + "\" cannot be written (" + zipOpenError(code) + ")";
    return false;
  }
  // Libzip only borrows this text and the entries' bytes and reads them in zip_close, so they must
  // stay alive and unchanged until then.
  const std::string manifest = kyManifestText(sheets);
  auto add = [&](const std::string& name, const void* data, std::size_t size) {
    zip_source_t* source = zip_source_buffer(archive, data, size, 0);
    if (!source) return false;
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // A source belongs to the archive only once it has been added, so a refused one is freed
      // here.
      zip_source_free(source);
      return false;
    }
    // With a password every entry is encrypted, the manifest included, which is why opening such a
    // package without it already fails at the manifest.
    return password.empty() || zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index),
                                                       ZIP_EM_AES_256, password.c_str()) == 0;
  };
  bool ok = add(kKyManifestEntry, manifest.data(), manifest.size());
  for (const KyPackageEntry& entry : entries)
    ok = ok && add(entry.name, entry.bytes.data(), entry.bytes.size());
  if (!ok) {
    // The message is owned by the archive and has to be copied before the archive is discarded.
    error = std::string("the package cannot be made: ") + zip_strerror(archive);
    zip_discard(archive);
    std::remove(path.c_str());
    return false;
  }
  // The real writing happens here, so a full disk shows up only now. A failed close leaves the
  // archive open, and it still has to be discarded.
  if (zip_close(archive) != 0) {
    error = std::string("\"") + path + "\" cannot be written: " + zip_strerror(archive);
    zip_discard(archive);
    std::remove(path.c_str());
    return false;
  }
  return true;
}

}  // namespace RNZ
