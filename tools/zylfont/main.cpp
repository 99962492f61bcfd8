// zylfont: writes the ZYL fixture fonts, converts one Hershey .jhf file into a ZYL font, or
// writes a hand-made font, optionally damaged for failure tests. Run without arguments for help.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hershey_jhf.h"
#include "zyl_fixture_fonts.h"
#include "zyl_font_writer.h"
#include "zyl_handmade_glyphs.h"

namespace {

// Parses the command line into an Options value and runs one of three commands. The fixtures
// command writes its set of files and returns at once, while jhf and handmade each fill one
// ZylFontDesc and share the last step, which writes it with the requested damage. A missing or
// wrongly formed command prints this text and exits with 2; a bad option or a failed read,
// conversion or write exits with 1.
const char kUsage[] =
    "usage:\n"
    "  zylfont fixtures OUTDIR [--hershey DIR]\n"
    "  zylfont jhf IN.jhf OUT.zyl [--kind shapes|big|unicode] [--encoding lists|vectors]\n"
    "                             [--name NAME] [--no-info] [damage...]\n"
    "  zylfont handmade OUT.zyl [--kind shapes|big|unicode] [damage...]\n"
    "damage:\n"
    "  --signature TEXT      header text in place of the kind's own\n"
    "  --truncate N          cut the file to N bytes\n"
    "  --first N --last N --count N --range-count N   header counts\n"
    "  --entry-length I=V    length field of index entry I (0 = font information)\n"
    "  --entry-offset I=V    offset field of big-font index entry I\n";

// Returns the exit status, so that main can report and leave in one statement.
int fail(const std::string& message) {
  std::fprintf(stderr, "zylfont: %s\n", message.c_str());
  return 1;
}

// The whole text must be a number; empty text fails because end stays at its start. Base 0 also
// takes prefixed forms: "0x20" is 32 and "010" is 8.
bool parseNumber(const char* text, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 0);
  return end && end != text && *end == '\0';
}

// Splits at the first '=', so "2=-1" gives index entry 2 the value -1. The index may not be
// negative, the value may. A later option for the same entry replaces the earlier one.
bool parseEntry(const char* text, std::map<size_t, int32_t>& into) {
  const char* eq = std::strchr(text, '=');
  if (!eq) return false;
  long index = 0, value = 0;
  if (!parseNumber(std::string(text, eq).c_str(), index) || index < 0 || !parseNumber(eq + 1, value))
    return false;
  into[static_cast<size_t>(index)] = static_cast<int32_t>(value);
  return true;
}

// Holds the defaults that apply when an option is absent. The kind is 1, 2 or 4, the numbers that
// the font writer distinguishes.
struct Options {
  int kind = 1;
  HersheyEncoding encoding = HersheyEncoding::DisplacementLists;
  std::string name;
  bool withInfo = true;
  std::string hersheyFolder = "/usr/share/hershey-fonts";
  ZylFontDamage damage;
  std::vector<std::string> positional;
};

// Starts after the command word in argv[1]. Options and paths may be mixed freely; paths keep
// their order in positional.
bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    long n = 0;
    // Takes the next argument and converts it to whatever type the field dereferences to, so
    // fields of different widths can share it. It checks for a missing value itself, which is why
    // its callers do not test hasValue.
    const auto number = [&](auto& field) {
      if (!hasValue || !parseNumber(argv[++i], n)) return false;
      field = static_cast<std::remove_reference_t<decltype(*field)>>(n);
      return true;
    };
    if (arg == "--kind" && hasValue) {
      const std::string kind = argv[++i];
      // Zero marks an unknown word and is rejected on the next line.
      o.kind = kind == "shapes" ? 1 : kind == "big" ? 2 : kind == "unicode" ? 4 : 0;
      if (!o.kind) return error = "unknown kind " + kind, false;
    } else if (arg == "--encoding" && hasValue) {
      const std::string enc = argv[++i];
      if (enc != "lists" && enc != "vectors") return error = "unknown encoding " + enc, false;
      o.encoding = enc == "lists" ? HersheyEncoding::DisplacementLists : HersheyEncoding::VectorBytes;
    } else if (arg == "--name" && hasValue) {
      o.name = argv[++i];
    } else if (arg == "--hershey" && hasValue) {
      o.hersheyFolder = argv[++i];
    } else if (arg == "--no-info") {
      o.withInfo = false;
    } else if (arg == "--signature" && hasValue) {
      o.damage.signature = argv[++i];
    } else if (arg == "--truncate") {
      if (!number(o.damage.truncateAt)) return error = "bad --truncate", false;
    } else if (arg == "--first" || arg == "--last" || arg == "--count" || arg == "--range-count") {
      // Binds to the chosen field itself, so number() writes straight into o.damage.
      auto& field = arg == "--first"   ? o.damage.first
                    : arg == "--last"  ? o.damage.last
                    : arg == "--count" ? o.damage.count
                                       : o.damage.rangeCount;
      if (!number(field)) return error = "bad " + arg, false;
    } else if ((arg == "--entry-length" || arg == "--entry-offset") && hasValue) {
      if (!parseEntry(argv[++i], arg == "--entry-length" ? o.damage.entryLength : o.damage.entryOffset))
        return error = "bad " + arg, false;
    } else if (arg.starts_with("--")) {
      // A known option that lacks its value also ends up here, because its own branch required
      // hasValue.
      return error = "unknown or incomplete option " + arg, false;
    } else {
      o.positional.push_back(arg);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string command = argv[1];
  Options o;
  std::string error;
  // Options are checked before the command, so a bad option is reported even when the command is
  // unknown.
  if (!parseOptions(argc, argv, o, error)) return fail(error);

  // With the wrong number of paths, control runs on to the usage text below.
  if (command == "fixtures" && o.positional.size() == 1) {
    if (!writeFixtureFonts(o.positional[0], o.hersheyFolder, error)) return fail(error);
    return 0;
  }
  ZylFontDesc font;
  if (command == "jhf" && o.positional.size() == 2) {
    std::vector<HersheyGlyph> glyphs;
    if (!readJhfFile(o.positional[0], glyphs, error) ||
        !hersheyFont(glyphs, o.kind, o.encoding, o.name, o.withInfo, font, error))
      return fail(error);
  } else if (command == "handmade" && o.positional.size() == 1) {
    // Of the font settings, only the kind and --no-info matter here; name and encoding are not
    // used.
    font = o.kind == 2 ? handmadeBigFont() : o.kind == 4 ? handmadeUniFont() : handmadeShapesFont();
    font.withInfo = o.withInfo;
  } else {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // The output is the last path in both forms: the second of two for jhf, the only one for
  // handmade.
  if (!saveZylFontFile(o.positional.back(), writeZylFont(font, o.damage)))
    return fail("cannot write " + o.positional.back());
  return 0;
}
