// Candidate font resolution: typed texts into names and files found by the host's file search,
// the cache drawing's path, and the font-file checks.
#include "zyl_font_resolver.h"

#include <cwctype>

#include "common/vx_status.h"
#include "pal/pal_files.h"
#include "vxtvq_frame.h"
#include "zyl_file.h"

namespace PAL = Brenmoor::Quarnix::PAL;

namespace {

// Host paths: "\" is a folder separator as "/" is; texts with wildcard or control characters
// do not parse.
bool parsePath(const VxString& text, VxString& out) {
  if (text.isEmpty()) return false;
  std::u16string s = text.str();
  for (char16_t& ch : s) {
    // Control characters are those below 32; a single refused character fails the whole text and
    // leaves out untouched.
    if (ch < 32 || ch == u'*' || ch == u'?' || ch == u'<' || ch == u'>' || ch == u'|' || ch == u'"')
      return false;
    if (ch == u'\\') ch = u'/';
  }
  out = VxString::fromUtf8(VxString(s).toUtf8());
  // A text without a file name part is refused too, but out has been assigned by then, so callers
  // may use it only after a true result.
  return !PAL::Path::fileName(out).isEmpty();
}

// The name a font file goes by: its file name without the extension ".zyl" (any case), so
// that "txt", found as txt.zyl or given by path, is the one font "txt".
VxString fontNameOfFile(const VxString& p) {
  const std::string ext = PAL::Path::extension(p).toUtf8();
  // Setting bit 32 folds an ASCII letter to lower case, so ".ZYL" passes. The size test comes
  // first because the indexing needs four characters. Any other extension stays part of the name.
  const bool zyl = ext.size() == 4 && ext[0] == '.' && (ext[1] | 32) == 'z' && (ext[2] | 32) == 'y' &&
                   (ext[3] | 32) == 'l';
  return zyl ? PAL::Path::stem(p) : PAL::Path::fileName(p);
}

bool hasFolderOrIsAbsolute(const VxString& p) {
  return !PAL::Path::parentFolder(p).isEmpty() || PAL::Path::isAbsolute(p);
}

// Makes a path absolute and then normal. On failure out is left empty, so callers pass a local
// rather than the member they mean to fill.
bool fullPath(const VxString& p, VxString& out) {
  out = PAL::FileSystem::absolutePath(p);
  if (out.isEmpty()) return false;
  out = PAL::Path::normal(out);
  return true;
}

bool fileExists(const VxString& p) {
  return PAL::FileSystem::isRegularFile(p);
}

// Assigns path only after the search and the parse have both succeeded, so a failed search leaves
// the caller's value alone. services is used without a null test here; both callers test it first.
int findAndParse(VxString& path, const VxString& name, VxDbHostApplicationServices* services) {
  VxString found;
  VxString parsed;
  if (services->findFile(found, name.c_str(), nullptr, VxDbHostApplicationServices::kCompiledShapeFile) !=
          Vexo::eOk ||
      !parsePath(found, parsed))
    return VXED_ERROR;
  path = parsed;
  return VXED_NORMAL;
}

}  // namespace

void trimWhitespace(VxString& text) {
  std::u16string& s = text.str();
  auto blank = [](char16_t ch) { return std::iswspace(static_cast<wint_t>(ch)) != 0; };
  // The end is cut first, and the second loop stops there, so a text of nothing but blanks ends
  // with start and end both 0 and becomes empty.
  size_t end = s.size();
  while (end > 0 && blank(s[end - 1])) --end;
  size_t start = 0;
  while (start < end && blank(s[start])) ++start;
  s = s.substr(start, end - start);
}

std::vector<VxString> splitFontFileList(const VxString& text) {
  VxString whole = text;
  trimWhitespace(whole);
  std::vector<VxString> pieces;
  size_t start = 0;
  const std::u16string& s = whole.str();
  // The comparison includes s.size() so that the piece after the last ";" is taken as well. The
  // last round sets start to size + 1, which ends the loop. "a.zyl; ;b.zyl" gives two pieces.
  while (start <= s.size()) {
    size_t end = s.find(u';', start);
    if (end == std::u16string::npos) end = s.size();
    VxString piece(s.substr(start, end - start));
    trimWhitespace(piece);
    if (!piece.isEmpty()) pieces.push_back(piece);
    start = end + 1;
  }
  return pieces;
}

bool splitFontPair(const VxString& text, VxString& first, VxString& second) {
  const std::u16string& s = text.str();
  const size_t comma = s.find(u',');
  // "a" and "a,b,c" are both refused, and first and second are then untouched. A side may be
  // empty: ",big" is a pair whose first name is empty.
  if (comma == std::u16string::npos || s.find(u',', comma + 1) != std::u16string::npos) return false;
  first = VxString(s.substr(0, comma));
  second = VxString(s.substr(comma + 1));
  trimWhitespace(first);
  trimWhitespace(second);
  return true;
}

int lookUpFontFile(VxString& path, const VxString& name, VxDbHostApplicationServices* services) {
  VxString parsed;
  if (!services || !parsePath(name, parsed)) return VXED_ERROR;
  // The search uses the name as it was given; the parsed form serves to read the extension. "txt"
  // is searched as "txt.zyl", and "a.b" as "a.b.zyl", since ".b" is not the font extension.
  VxString search = name;
  const VxString extension = PAL::Path::extension(parsed);
  if (compareNoCase(extension.c_str(), u".zyl") != 0) search += VxString(u".zyl");
  return findAndParse(path, search, services);
}

int findFontFile(VxString& path, const VxString& name, VxDbHostApplicationServices* services) {
  if (lookUpFontFile(path, name, services) == VXED_NORMAL) return VXED_NORMAL;
  VxString parsed;
  if (!services || !parsePath(name, parsed)) return VXED_ERROR;
  const VxString base = PAL::Path::stem(parsed);
  // With nothing to strip there is no other name to try, so "txt" ends here, while "txt.zyl" goes
  // on to a search for "txt".
  if (compareNoCase(base.c_str(), name.c_str()) == 0) return VXED_ERROR;
  return findAndParse(path, base, services);
}

int makeFontCacheFileName(VxString& path, const VxString& folder, const VxString& fontName,
                          const VxString& bigFontName) {
  if (fontName.isEmpty()) return 4;
  VxString name = VxString(u"pdfFontCache-") + fontName;
  if (!bigFontName.isEmpty()) name += VxString(u"$-$") + bigFontName;
  name += VxString(u".krt");
  path = PAL::Path::join(folder, name);
  return 0;
}

bool zylFontCacheFolder(VxString& folder) {
  const VxString cache = PAL::FileSystem::userCacheFolder();
  if (cache.isEmpty()) return false;
  folder = PAL::Path::join(cache, u"vexo");
  return true;
}

ZylFontResolver::ZylFontResolver(VxDbHostApplicationServices* services) : services(services) {}

// Every path returns true: a font that is not found is no failure here and shows as an empty path
// beside a filled name.
bool ZylFontResolver::setFontComponent(VxString& name, VxString& path, const VxString& text) {
  name.empty();
  path.empty();
  if (text.isEmpty()) return true;
  VxString parsed;
  // The file is not looked for at this point, so a path with a folder is kept even if nothing
  // exists there.
  if (parsePath(text, parsed) && hasFolderOrIsAbsolute(parsed)) {
    name = fontNameOfFile(parsed);
    path = parsed;
    return true;
  }
  // A text that does not parse is kept whole as the name; the lookup below then refuses it as
  // well, and the path stays empty.
  name = parsePath(text, parsed) ? fontNameOfFile(parsed) : text;
  VxString found;
  if (lookUpFontFile(found, name, services) == VXED_NORMAL) path = found;
  return true;
}

// Needs the names to be set already. A big font without a font name fails, because
// makeFontCacheFileName refuses an empty font name; that is why the callers put "txt" in its
// place.
bool ZylFontResolver::formCacheDrawingPath() {
  cacheDrawingPath.empty();
  if (fontName.isEmpty() && bigFontName.isEmpty()) return true;
  VxString folder, file;
  if (!services || !zylFontCacheFolder(folder) || folder.isEmpty()) return false;
  if (makeFontCacheFileName(file, folder, fontName, bigFontName) != 0) return false;
  VxString full;
  if (!fullPath(file, full)) return false;
  cacheDrawingPath = full;
  return true;
}

bool ZylFontResolver::resolveFromNames(const VxString& fontText, const VxString& bigFontText) {
  VxString font = fontText;
  trimWhitespace(font);
  if (font.isEmpty()) font = VxString(u"txt");
  // The cache path comes last because it is formed from both names set before it.
  return setFontComponent(bigFontName, bigFontPath, bigFontText) &&
         setFontComponent(fontName, fontPath, font) && formCacheDrawingPath();
}

bool ZylFontResolver::resolveFromPath(const VxString& path) {
  VxString parsed, full;
  if (!parsePath(path, parsed) || !fileExists(parsed) || !fullPath(parsed, full)) return false;
  uint32_t flags = 0;
  const VxString fullText = full;
  // A file that cannot be classified is taken as an ordinary font, not refused; checkFontFile is
  // the place where such a file raises a failure.
  if (!classifyZylFontFile(flags, fullText) || !(flags & kZylFlagBigFont)) {
    bigFontName.empty();
    bigFontPath.empty();
    fontName = fontNameOfFile(full);
    fontPath = fullText;
  } else {
    bigFontName = fontNameOfFile(full);
    bigFontPath = fullText;
    // The result is not tested: if "txt" is not found, fontPath stays empty and the candidate is
    // still formed.
    setFontComponent(fontName, fontPath, VxString(u"txt"));
  }
  return formCacheDrawingPath();
}

bool ZylFontResolver::resolveFromText(const VxString& text) {
  VxString first, second;
  if (splitFontPair(text, first, second)) return false;
  VxString parsed;
  if (parsePath(text, parsed) && hasFolderOrIsAbsolute(parsed)) return resolveFromPath(text);
  VxString found;
  // A file that was found goes through resolveFromPath so that it is classified and a big font
  // lands in the big-font members. Taken by name alone it would become the font.
  if (lookUpFontFile(found, text, services) == VXED_NORMAL) return resolveFromPath(found);
  // A name without a file still resolves, to a candidate whose fontPath is empty.
  return resolveFromNames(text, VxString());
}

ZylFontCandidate ZylFontResolver::makeCandidate() const {
  ZylFontCandidate c;
  c.bigFontPath = bigFontPath;
  c.cacheDrawingPath = cacheDrawingPath;
  // The key takes the big font first, unlike the key text it builds.
  c.key = ZylFontKey(bigFontName, fontName);
  c.fontPath = fontPath;
  return c;
}

// Pairs are resolved by position, without classifying the files; a single text goes through the
// path or name route, which does classify what it finds. candidate is written only on success.
bool validateFontEntry(ZylFontCandidate& candidate, const VxString& text) {
  ZylFontResolver r;
  VxString first, second;
  bool ok = false;
  if (splitFontPair(text, first, second)) {
    // ",big" becomes the font "txt" with the big font "big". An empty second side needs no
    // substitute, as setFontComponent accepts it: "txt," gives the key "txt-?".
    if (first.isEmpty()) first = VxString(u"txt");
    ok = r.setFontComponent(r.fontName, r.fontPath, first) &&
         r.setFontComponent(r.bigFontName, r.bigFontPath, second) && r.formCacheDrawingPath();
  } else {
    VxString parsed;
    if (parsePath(text, parsed) && hasFolderOrIsAbsolute(parsed))
      ok = r.resolveFromPath(text);
    else
      ok = r.resolveFromText(text);
  }
  if (ok) candidate = r.makeCandidate();
  return ok;
}

bool resolveFontKey(ZylFontCandidate& candidate, const VxString& fontName, const VxString& bigFontName) {
  ZylFontResolver r;
  if (!r.resolveFromNames(fontName, bigFontName)) return false;
  candidate = r.makeCandidate();
  return true;
}

bool resolveFontPath(ZylFontCandidate& candidate, const VxString& path) {
  ZylFontResolver r;
  if (!r.resolveFromPath(path)) return false;
  candidate = r.makeCandidate();
  return true;
}

// The checks run from cheap to costly, each relying on the one before. The candidate is not
// examined; it is only carried in the failure for the caller to report.
void checkFontFile(uint32_t& flags, const ZylFontCandidate& candidate, const VxString& path) {
  using VxPdfZylText::GenericFailure;
  using VxPdfZylText::kFontToolsSource;
  VxString parsed, full;
  if (path.isEmpty()) throw GenericFailure(kFontToolsSource, 421);
  if (!parsePath(path, parsed) || !fileExists(parsed)) throw GenericFailure(kFontToolsSource, 425);
  if (!fullPath(parsed, full)) throw GenericFailure(kFontToolsSource, 429);
  if (!classifyZylFontFile(flags, full)) throw GenericFailure(kFontToolsSource, 432);
  // flags has been filled by now, so its value is still there for a caller that catches this
  // failure.
  if (flags & kZylFlagSymbolShapes) throw VxPdfZylText::AddFontUnsupportedFailure(candidate);
}
