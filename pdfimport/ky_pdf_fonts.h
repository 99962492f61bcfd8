// The installed font families the text conversion matches PDF font names against. The host's
// font provider is not part of this platform yet, so the import asks fontconfig itself (loaded
// when first needed, so the module needs no link to it); tests put a list of their own in place.
#pragma once

#include <optional>
#include <vector>

#include "common/vx_string.h"

// The family names of the installed fonts, each once, sorted; empty when fontconfig is missing.
// The system's list is read once per process.
std::vector<VxString> installedFontFamilies();
// Replaces the installed list with the given families (nullopt: the system's list again).
void setInstalledFontFamilies(std::optional<std::vector<VxString>> families);
