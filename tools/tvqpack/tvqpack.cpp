// tvqpack: makes a TVQ package from a sheet description (the manifest's form, with file paths
// for the streams and thumbnails) and the N3R streams it names.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "printer/ky_package.h"

namespace {

// Reads a JSON description, loads every stream and thumbnail it names into memory, gives them
// entry names numbered by sheet and passes the lot to kyWritePackage. All input is read before the
// package is written, so an unreadable file ends the run without touching the output. The exit
// status is 2 for a wrong command line, 1 for a failure in the work and 0 on success.
int usage() {
  std::fputs(
      "usage: tvqpack [--password-file FILE] DESCRIPTION.json OUTPUT.tvq\n"
      "  DESCRIPTION.json is a package manifest whose \"stream\" and \"thumbnail\" values are\n"
      "  paths of N3R streams and PNG files (relative to the description's folder). The\n"
      "  password, when given, is the first line of FILE; every entry is then encrypted\n"
      "  with AES-256.\n",
      stderr);
  return 2;
}

// Checks the size on disk before reading, so a file above the limit is never loaded; a size equal
// to the limit is accepted.
bool readFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes, std::uint64_t limit) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > limit) return false;
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A file whose size can be queried may still fail to open. The stream then has only its fail bit
  // set, so both tests are false.
  return in.good() || in.eof();
}

}  // namespace

int main(int argc, char** argv) {
  std::string passwordFile;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    // The option counts only when a value follows; as the last argument it falls into the next
    // branch and prints the usage. A lone "-" is taken as a path.
    if (std::strcmp(argv[i], "--password-file") == 0 && i + 1 < argc)
      passwordFile = argv[++i];
    else if (argv[i][0] == '-' && argv[i][1])
      return usage();
    else
      args.push_back(argv[i]);
  }
  if (args.size() != 2) return usage();
  std::string password;
  if (!passwordFile.empty()) {
    std::ifstream in(passwordFile);
    if (!in || !std::getline(in, password) || password.empty()) {
      std::fprintf(stderr, "tvqpack: no password in %s\n", passwordFile.c_str());
      return 1;
    }
    // getline leaves the carriage return of a CRLF file in place, and it would otherwise become
    // part of the password.
    if (!password.empty() && password.back() == '\r') password.pop_back();
  }
  const std::filesystem::path description(args[0]);
  std::vector<std::uint8_t> text;
  if (!readFile(description, text, RNZ::kKyMaxManifestBytes)) {
    std::fprintf(stderr, "tvqpack: %s cannot be read\n", args[0].c_str());
    return 1;
  }
  // The description names files; the package stores them under entry names of its own.
  const std::string json(text.begin(), text.end());
  std::vector<RNZ::KyPackageSheet> sheets;
  std::vector<RNZ::KyPackageEntry> entries;
  std::string error;
  {
    std::vector<std::string> streams, thumbnails;
    // The loop below indexes streams and thumbnails by sheet, so both lists must run parallel to
    // sheets. An empty thumbnail string marks a sheet without one.
    if (!RNZ::kyParseDescription(json, sheets, streams, thumbnails, error)) {
      std::fprintf(stderr, "tvqpack: %s: %s\n", args[0].c_str(), error.c_str());
      return 1;
    }
    const std::filesystem::path folder = description.parent_path();
    for (std::size_t i = 0; i < sheets.size(); ++i) {
      RNZ::KyPackageEntry stream;
      // Entry numbers start at 1: the sheet at index 0 becomes sheets/1.n3r, and its thumbnail
      // thumbnails/1.png.
      stream.name = "sheets/" + std::to_string(i + 1) + ".n3r";
      // The size test must precede the comparisons, which read six bytes. Either of the two
      // signatures is accepted.
      if (!readFile(folder / streams[i], stream.bytes, RNZ::kKyMaxEntryBytes) || stream.bytes.size() < 6 ||
          (std::memcmp(stream.bytes.data(), "(N3R V", 6) != 0 &&
           std::memcmp(stream.bytes.data(), "(TVQ V", 6) != 0)) {
        std::fprintf(stderr, "tvqpack: %s is not a readable N3R stream\n", (folder / streams[i]).c_str());
        return 1;
      }
      // The name is copied into the sheet before the entry is moved away, as the move may leave it
      // empty.
      sheets[i].stream = stream.name;
      entries.push_back(std::move(stream));
      if (!thumbnails[i].empty()) {
        RNZ::KyPackageEntry png;
        png.name = "thumbnails/" + std::to_string(i + 1) + ".png";
        if (!readFile(folder / thumbnails[i], png.bytes, RNZ::kKyMaxEntryBytes)) {
          std::fprintf(stderr, "tvqpack: %s cannot be read\n", (folder / thumbnails[i]).c_str());
          return 1;
        }
        sheets[i].thumbnail = png.name;
        entries.push_back(std::move(png));
      }
    }
  }
  if (!RNZ::kyWritePackage(args[1], sheets, entries, password, error)) {
    std::fprintf(stderr, "tvqpack: %s\n", error.c_str());
    return 1;
  }
  std::printf("tvqpack: wrote %s (%zu sheets%s)\n", args[1].c_str(), sheets.size(),
              password.empty() ? "" : ", protected");
  return 0;
}
