// Number helpers of the N3R toolkit: little-endian byte packing, bounded printf formatting and
// double-to-integer conversions whose out-of-range results are defined (plain C++ leaves them
// undefined, while the format relies on clamped values).
#pragma once

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// Formats into the caller's buffer of `size` bytes; returns the characters written or -1 when
// the formatter failed or the text did not fit.
int zt_sprintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Writes `value` in decimal ("%d") at `out` (room for 12 characters, no terminator) and returns
// the end of the digits.
inline char* zt_put_decimal(char* out, int32_t value) {
  return std::to_chars(out, out + 12, value).ptr;
}

// True when `format` is one printf conversion of a floating-point value ("%.11g", "%f", "%12.3e"
// ...), so it can be handed a double safely; the number format of a file must pass this.
bool zt_is_double_format(const char* format);

// Truncates toward zero; values beyond int32 clamp to its limits, NaN gives 0.
inline int32_t zt_trunc_to_int32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Little-endian stores: one store of the value on a little-endian machine, bytes otherwise.
inline void zt_put_u16(uint8_t* out, uint16_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &v, 2);
  } else {
    out[0] = static_cast<uint8_t>(v & 0xFF);
    out[1] = static_cast<uint8_t>(v >> 8);
  }
}

inline void zt_put_u32(uint8_t* out, uint32_t v) {
  if constexpr (std::endian::native == std::endian::little)
    std::memcpy(out, &v, 4);
  else
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

inline uint16_t zt_get_u16(const uint8_t* in) {
  return static_cast<uint16_t>(in[0] | (in[1] << 8));
}

inline uint32_t zt_get_u32(const uint8_t* in) {
  return static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
         (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[3]) << 24);
}

inline int32_t zt_get_i32(const uint8_t* in) {
  return static_cast<int32_t>(zt_get_u32(in));
}

inline int16_t zt_get_i16(const uint8_t* in) {
  return static_cast<int16_t>(zt_get_u16(in));
}
