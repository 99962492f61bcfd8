// ZT_String: the toolkit's string, holding 8-bit text (every character below 0x80, or read from
// an 8-bit stream form) or UTF-16 text, converted lazily between the two views. It writes itself
// into a stream and reads itself back, resumably, in the bare, quoted and UTF-16 forms.
#pragma once

#include <cstdint>
#include <memory>

#include "core/zt_result.h"

class ZT_File;

class ZT_String {
public:
  enum Encoding : uint32_t { Empty = 0, Ascii = 1, Unicode = 2 };

  ZT_String() = default;
  // Throws ZT_Result::Out_Of_Memory when the copy cannot be allocated.
  ZT_String(const ZT_String& other);
  ~ZT_String() = default;

  // Copies the other's value (not its read stage); Out_Of_Memory when it cannot.
  ZT_Result operator=(const ZT_String& other);
  // Sets 8-bit text; bytes of 0x80 and above make it UTF-16 by zero extension.
  ZT_Result set_from_ascii(int32_t length, const char* text);
  // Sets UTF-16 text; stored 8-bit when every unit is 127 or less.
  ZT_Result set_from_unicode(int32_t length, const char16_t* units);
  void clear();

  Encoding encoding() const { return m_encoding; }
  int32_t length() const { return m_length; }
  // The 8-bit view (null for empty and UTF-16 strings) and the UTF-16 view (null when empty).
  // They change only the cached representation, never the value.
  const char* ascii() const;
  const char16_t* unicode() const;

  bool equals(const ZT_String& other, bool exact) const;
  // Compares with a C string, ignoring the case of A-Z. Throws ZT_Result::Out_Of_Memory.
  bool operator==(const char* text) const;

  // New caller-owned buffers of length + 1 with a terminator; null for length 0 or no input.
  // Throw ZT_Result::Out_Of_Memory when they cannot allocate.
  static std::unique_ptr<char[]> to_ascii(int32_t length, const char16_t* units);
  static std::unique_ptr<char16_t[]> to_unicode(int32_t length, const char* text);

  // Writes the string in the stream's form: quoted or bare 8-bit, UTF-16, or "''" when empty.
  ZT_Result write(ZT_File& file, bool force_quotes = false) const;
  // Reads a string operand; resumable. Corrupt_Data for malformed forms or a UTF-16 count beyond
  // the 65,536-unit bound.
  ZT_Result read(ZT_File& file);

  // Largest string operand a stream may carry, in bytes or units.
  static constexpr int32_t max_length = 65536;

private:
  // 8-bit text of up to small_size - 2 characters is held in place, without a heap buffer.
  static constexpr int32_t small_size = 32;
  // Room for 8-bit text of `length` characters and a terminator: in place, else a new buffer
  // put in `heap` (null when memory runs out).
  char* narrow_room(int32_t length, std::unique_ptr<char[]>& heap);
  // Makes the text written into narrow_room's room the 8-bit view.
  void keep_narrow(std::unique_ptr<char[]> heap) {
    m_in_small = !heap;
    m_narrow = std::move(heap);
  }
  const char* narrow() const { return m_in_small ? m_small : m_narrow.get(); }

  uint32_t m_stage = 0;
  Encoding m_encoding = Empty;
  int32_t m_length = 0;
  mutable std::unique_ptr<char16_t[]> m_wide;
  mutable std::unique_ptr<char[]> m_narrow;
  bool m_in_small = false;  // the 8-bit view is m_small
  char m_small[small_size] = {};
  uint8_t m_look_ahead = 0;
  int32_t m_pending_length = 0;  // unit count of a binary UTF-16 form being read
};
