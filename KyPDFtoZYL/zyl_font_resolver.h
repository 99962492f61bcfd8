// Resolution of a candidate font named as a pair "font,bigfont", a bare font name or a path to
// a ZYL file: the files are found through the host's file search, the names taken and the
// cache drawing's path formed. Also the checks a font file must pass before it is admitted,
// and the splitting and trimming of typed font texts.
#pragma once

#include <vector>

#include "rx/vxdb_host_services.h"
#include "zyl_font_candidate.h"

// Removes leading and trailing white space (iswspace) in place.
void trimWhitespace(VxString& text);
// Splits at ";", trimming the pieces and dropping empty ones.
std::vector<VxString> splitFontFileList(const VxString& text);
// True only for a text with exactly one ","; the two sides trimmed.
bool splitFontPair(const VxString& text, VxString& first, VxString& second);

// Searches the host's font folders for the name, with the extension "zyl" added unless it has
// it. VXED_NORMAL (found, path set) or VXED_ERROR.
int lookUpFontFile(VxString& path, const VxString& name, VxDbHostApplicationServices* services);
// As lookUpFontFile; when that fails, also searches for the name's base name as it stands.
int findFontFile(VxString& path, const VxString& name, VxDbHostApplicationServices* services);

// The cache drawing's file name for a font in a folder: "pdfFontCache-font[$-$bigfont].krt".
// 4 (nothing assigned) when the font name is empty, else 0.
int makeFontCacheFileName(VxString& path, const VxString& folder, const VxString& fontName,
                          const VxString& bigFontName);

// The folder where font cache drawings live: $XDG_CACHE_HOME/vexo, else $HOME/.cache/vexo.
// False when neither variable is set.
bool zylFontCacheFolder(VxString& folder);

// One resolution: fills names and paths, then makes the candidate.
class ZylFontResolver {
public:
  explicit ZylFontResolver(VxDbHostApplicationServices* services = vxdbHostApplicationServices());

  // Empty text empties name and path; a path with a folder (or an absolute one) is taken as it
  // stands; a bare name is looked up (path left empty when not found).
  bool setFontComponent(VxString& name, VxString& path, const VxString& text);
  // Empty for two empty names; otherwise the cache folder's pdfFontCache file, as a full path.
  bool formCacheDrawingPath();
  bool resolveFromNames(const VxString& fontText, const VxString& bigFontText);
  // The file must exist. A big font pairs with the font "txt"; anything else is the font.
  bool resolveFromPath(const VxString& path);
  // A bare name or a path (a pair is refused).
  bool resolveFromText(const VxString& text);
  ZylFontCandidate makeCandidate() const;

  VxString bigFontName;
  VxString bigFontPath;
  VxString cacheDrawingPath;
  VxDbHostApplicationServices* services;
  VxString fontName;
  VxString fontPath;
};

// A typed or stored font text (pair, path or name) into a candidate. False when it does not
// resolve.
bool validateFontEntry(ZylFontCandidate& candidate, const VxString& text);
bool resolveFontKey(ZylFontCandidate& candidate, const VxString& fontName, const VxString& bigFontName);
bool resolveFontPath(ZylFontCandidate& candidate, const VxString& path);

// Checks the font file at path and stores its ZylFontFileFlags. Throws GenericFailure
// (pdfzylfonttools 421 empty path, 425 missing file, 429 no full path, 432 not readable as a
// ZYL font) or AddFontUnsupportedFailure for a plain shape file.
void checkFontFile(uint32_t& flags, const ZylFontCandidate& candidate, const VxString& path);
