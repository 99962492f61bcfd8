// The N3R preset dictionary: the constant block that primes the LZ history and the zlib
// dictionary of every compressed block. Made by tools/n3rdict; streams compressed with another
// dictionary cannot be read by this toolkit.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t zt_preset_dictionary_size = 13523;
// The part that zlib uses: through the second "{" and the 8 bytes after it.
inline constexpr size_t zt_zlib_dictionary_size = 11476;
extern const uint8_t zt_preset_dictionary[zt_preset_dictionary_size];
