// ZT_String: 8-bit or UTF-16 text with lazy views, and its stream forms (bare, single-quoted,
// UTF-16 as hex in ASCII streams or as a counted block in binary streams).
#include "core/zt_string.h"

#include <cstring>
#include <new>

#include "core/zt_file.h"
#include "core/zt_numbers.h"

namespace {

// Returns null when memory runs out instead of throwing, so each caller picks its own error path.
// The elements are left uninitialised, which is why every user writes the terminator itself.
template <class T>
std::unique_ptr<T[]> allocate(int32_t count) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[static_cast<size_t>(count)]);
}

int hex_value(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

// Folds just A-Z, for example 'A' (65) to 'a' (97). Accented and other letters pass unchanged, so
// a case-insensitive comparison still tells them apart.
char16_t fold(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

}  // namespace

// The members have their default values by now, so the assignment copies into an empty string. A
// constructor cannot return the failure, hence the throw.
ZT_String::ZT_String(const ZT_String& other) {
  ZT_Result r = (*this = other);
  if (r != ZT_Result::Ok) throw r;
}

// Leaves m_stage, m_look_ahead and m_pending_length alone, because read calls this in the middle
// of its own stages.
void ZT_String::clear() {
  m_encoding = Empty;
  m_length = 0;
  m_wide.reset();
  m_narrow.reset();
  m_in_small = false;
}

ZT_Result ZT_String::operator=(const ZT_String& other) {
  if (&other == this) return ZT_Result::Ok;
  Encoding encoding = other.m_encoding;
  int32_t length = other.m_length;
  // A value of the same encoding and length takes the place of this one in its own buffer.
  if (length > 0 && encoding == m_encoding && length == m_length) {
    // Equal lengths mean the buffer already has room for the text and its terminator: replacing
    // "abc" by "xyz" copies 4 bytes. Encoding and length are right as they stand, but a cached
    // UTF-16 view would still show the old text and has to go.
    if (encoding == Ascii && (m_in_small || m_narrow)) {
      std::memcpy(m_in_small ? m_small : m_narrow.get(), other.ascii(), static_cast<size_t>(length) + 1);
      m_wide.reset();
      return ZT_Result::Ok;
    }
    if (encoding == Unicode && m_wide) {
      std::memcpy(m_wide.get(), other.unicode(), (static_cast<size_t>(length) + 1) * sizeof(char16_t));
      m_narrow.reset();
      m_in_small = false;
      return ZT_Result::Ok;
    }
  }
  // From here the old value is gone. Encoding and length are set last, so a failed allocation
  // leaves a valid empty string.
  clear();
  if (length == 0) return ZT_Result::Ok;
  if (encoding == Ascii) {
    std::unique_ptr<char[]> heap;
    char* const narrow = narrow_room(length, heap);
    if (!narrow) return ZT_Result::Out_Of_Memory;
    std::memcpy(narrow, other.ascii(), static_cast<size_t>(length) + 1);
    // A null heap tells keep_narrow that the text went into m_small.
    keep_narrow(std::move(heap));
  } else {
    auto copy = allocate<char16_t>(length + 1);
    if (!copy) return ZT_Result::Out_Of_Memory;
    std::memcpy(copy.get(), other.unicode(), (static_cast<size_t>(length) + 1) * sizeof(char16_t));
    m_wide = std::move(copy);
  }
  m_encoding = encoding;
  m_length = length;
  return ZT_Result::Ok;
}

// The text must not come from this string's own views, since clear releases them before the copy
// is made.
ZT_Result ZT_String::set_from_ascii(int32_t length, const char* text) {
  clear();
  if (text == nullptr || length <= 0) return ZT_Result::Ok;
  bool high = false;
  for (int32_t i = 0; i < length; ++i) high |= static_cast<uint8_t>(text[i]) >= 0x80;
  if (high) {
    auto wide = allocate<char16_t>(length + 1);
    if (!wide) return ZT_Result::Out_Of_Memory;
    // The cast keeps a signed char from being sign-extended: byte 0xE9 becomes unit 0x00E9, not
    // 0xFFE9.
    for (int32_t i = 0; i < length; ++i) wide[i] = static_cast<uint8_t>(text[i]);
    wide[length] = 0;
    m_wide = std::move(wide);
    m_encoding = Unicode;
  } else {
    std::unique_ptr<char[]> heap;
    char* const narrow = narrow_room(length, heap);
    if (!narrow) return ZT_Result::Out_Of_Memory;
    std::memcpy(narrow, text, static_cast<size_t>(length));
    narrow[length] = 0;
    keep_narrow(std::move(heap));
    m_encoding = Ascii;
  }
  m_length = length;
  return ZT_Result::Ok;
}

ZT_Result ZT_String::set_from_unicode(int32_t length, const char16_t* units) {
  clear();
  if (units == nullptr || length <= 0) return ZT_Result::Ok;
  bool high = false;
  for (int32_t i = 0; i < length; ++i) high |= units[i] > 127;
  if (!high) {
    std::unique_ptr<char[]> heap;
    char* const narrow = narrow_room(length, heap);
    if (!narrow) return ZT_Result::Out_Of_Memory;
    // No unit exceeds 127 on this branch, so the narrowing loses nothing.
    for (int32_t i = 0; i < length; ++i) narrow[i] = static_cast<char>(units[i] & 0xFF);
    narrow[length] = 0;
    keep_narrow(std::move(heap));
    m_encoding = Ascii;
  } else {
    auto wide = allocate<char16_t>(length + 1);
    if (!wide) return ZT_Result::Out_Of_Memory;
    std::memcpy(wide.get(), units, static_cast<size_t>(length) * sizeof(char16_t));
    wide[length] = 0;
    m_wide = std::move(wide);
    m_encoding = Unicode;
  }
  m_length = length;
  return ZT_Result::Ok;
}

// Up to 30 characters fit in m_small (30 + 2 = 32); 31 get a heap buffer of 32 bytes. In-place
// room leaves `heap` as it was, so callers pass it in null, and a null return means that memory
// ran out.
char* ZT_String::narrow_room(int32_t length, std::unique_ptr<char[]>& heap) {
  // The string reader writes two terminators into the room in place.
  if (length + 2 <= small_size) return m_small;
  heap = allocate<char>(length + 1);
  return heap.get();
}

// A UTF-16 string gives null rather than a narrowed copy, as to_ascii would drop the high byte of
// each unit.
const char* ZT_String::ascii() const {
  if (m_encoding != Ascii) return nullptr;
  if (m_in_small) return m_small;
  // Both views stay once made: a pointer from either one lives as long as the value.
  if (!m_narrow && m_wide) m_narrow = to_ascii(m_length, m_wide.get());
  return m_narrow.get();
}

// The first call on an 8-bit string allocates the wide view, so it can throw Out_Of_Memory. It
// also writes m_wide although the method is const, so threads sharing a string must synchronise
// even these reads.
const char16_t* ZT_String::unicode() const {
  if (m_encoding == Empty) return nullptr;
  if (m_encoding == Ascii && !m_wide && narrow()) m_wide = to_unicode(m_length, narrow());
  return m_wide.get();
}

bool ZT_String::equals(const ZT_String& other, bool exact) const {
  // Strings of different encodings are unequal whatever their characters, so the comparisons below
  // can work on one kind of view.
  if (m_encoding != other.m_encoding || m_length != other.m_length) return false;
  if (m_length == 0) return true;
  if (m_encoding == Ascii) {
    const char* a = m_narrow ? m_narrow.get() : ascii();
    const char* b = other.m_narrow ? other.m_narrow.get() : other.ascii();
    if (exact) return std::memcmp(a, b, static_cast<size_t>(m_length)) == 0;
    for (int32_t i = 0; i < m_length; ++i) {
      char16_t x = static_cast<uint8_t>(a[i]), y = static_cast<uint8_t>(b[i]);
      if (exact ? x != y : fold(x) != fold(y)) return false;
    }
    return true;
  }
  const char16_t* a = unicode();
  const char16_t* b = other.unicode();
  if (exact) return std::memcmp(a, b, static_cast<size_t>(m_length) * sizeof(char16_t)) == 0;
  for (int32_t i = 0; i < m_length; ++i)
    if (exact ? a[i] != b[i] : fold(a[i]) != fold(b[i])) return false;
  return true;
}

// The text goes through set_from_ascii so that it gets its encoding by the setters' rule before
// equals compares encodings. A null pointer counts as the empty string.
bool ZT_String::operator==(const char* text) const {
  ZT_String temporary;
  ZT_Result r = temporary.set_from_ascii(text ? static_cast<int32_t>(std::strlen(text)) : 0, text);
  if (r != ZT_Result::Ok) throw r;
  return equals(temporary, false);
}

std::unique_ptr<char[]> ZT_String::to_ascii(int32_t length, const char16_t* units) {
  if (length <= 0 || units == nullptr) return nullptr;
  auto out = allocate<char>(length + 1);
  if (!out) throw ZT_Result(ZT_Result::Out_Of_Memory);
  // Keeps the low byte of each unit: 0x0141 becomes 0x41.
  for (int32_t i = 0; i < length; ++i) out[i] = static_cast<char>(units[i] & 0xFF);
  out[length] = 0;
  return out;
}

std::unique_ptr<char16_t[]> ZT_String::to_unicode(int32_t length, const char* text) {
  if (length <= 0 || text == nullptr) return nullptr;
  auto out = allocate<char16_t>(length + 1);
  if (!out) throw ZT_Result(ZT_Result::Out_Of_Memory);
  for (int32_t i = 0; i < length; ++i) out[i] = static_cast<uint8_t>(text[i]);
  out[length] = 0;
  return out;
}

ZT_Result ZT_String::write(ZT_File& file, bool force_quotes) const {
  if (m_encoding == Ascii) return file.write_quoted_string(ascii(), force_quotes);
  if (m_encoding == Unicode) return file.write_unicode_string(unicode());
  // An empty string still needs an operand of its own; with nothing written, a reader would take
  // the next token in its place.
  return file.write_text("''");
}

// m_stage records the last finished step, so a call that stopped for lack of bytes continues
// there: 1 blanks skipped, 2 first byte known, 3 brace taken, 4 count read, 5 units read.
// m_look_ahead survives between calls because it selects the form.
ZT_Result ZT_String::read(ZT_File& file) {
  uint8_t byte = 0;
  switch (m_stage) {
    case 0:
      // Reading replaces the whole previous value; a string being read is empty until complete.
      clear();
      ZT_TRY(file.skip_blanks());
      m_stage = 1;
      [[fallthrough]];
    case 1:
      // A look at the next byte: in place when it is held, else read and put back.
      if (!file.next_held(m_look_ahead)) {
        ZT_TRY(file.read(1, &m_look_ahead));
        ZT_TRY(file.unread(m_look_ahead));
      }
      m_stage = 2;
      break;
    default:
      break;
  }
  if (m_look_ahead == '{') {
    switch (m_stage) {
      case 2:
        ZT_TRY(file.read(1, &byte));
        m_stage = 3;
        [[fallthrough]];
      case 3: {
        ZT_TRY(file.read_int32(m_pending_length));
        // Checking the count before allocating also keeps length * 2 within 131,072, far from
        // integer overflow.
        if (m_pending_length < 0 || m_pending_length > max_length) {
          m_stage = 0;
          return ZT_Result::Corrupt_Data;
        }
        m_stage = 4;
      }
        [[fallthrough]];
      case 4: {
        const int32_t length = m_pending_length;
        auto wide = allocate<char16_t>(length + 1);
        // Short strings are read through a buffer on the stack.
        uint8_t small[256];
        std::unique_ptr<uint8_t[]> large;
        // The stack buffer holds 128 units; 129 need 258 bytes and go to the heap.
        if (length * 2 > static_cast<int32_t>(sizeof small))
          large.reset(new (std::nothrow) uint8_t[static_cast<size_t>(length) * 2]);
        uint8_t* const raw = large ? large.get() : small;
        if (!wide || (length * 2 > static_cast<int32_t>(sizeof small) && !large))
          return ZT_Result::Out_Of_Memory;
        // Both buffers are local and made anew on a resumed call, so this step relies on the read
        // delivering all its bytes in one call.
        ZT_TRY(file.read(length * 2, raw));
        for (int32_t i = 0; i < length; ++i) wide[i] = static_cast<char16_t>(zt_get_u16(raw + 2 * i));
        wide[length] = 0;
        m_narrow.reset();
        m_in_small = false;
        m_wide = std::move(wide);
        m_stage = 5;
      }
        [[fallthrough]];
      case 5:
        ZT_TRY(file.read(1, &byte));
        // Reset before the brace is checked, so the next read starts afresh after success and
        // after damage alike.
        m_stage = 0;
        if (byte != '}') {
          clear();
          return ZT_Result::Corrupt_Data;
        }
        // A count of zero must end as Empty, not as Unicode of length 0, because write and unicode
        // choose by encoding.
        if (m_pending_length == 0) {
          clear();
        } else {
          m_length = m_pending_length;
          m_encoding = Unicode;
        }
        return ZT_Result::Ok;
      default:
        return ZT_Result::Internal_Error;
    }
  }
  if (m_stage != 2) return ZT_Result::Internal_Error;
  std::unique_ptr<char[]> heap;
  char* text = nullptr;
  ZT_TRY(file.read_string(max_length, m_small, small_size, heap, text));
  m_stage = 0;
  const int32_t length = static_cast<int32_t>(std::strlen(text));
  // Stage 0 has already cleared the value, so an empty operand needs no more work.
  if (length == 0) return ZT_Result::Ok;
  // The first byte decides the form: after a double quote the text is hex digits for UTF-16 units,
  // otherwise it is the value itself.
  if (m_look_ahead != '"') {
    m_wide.reset();
    keep_narrow(std::move(heap));
    m_length = length;
    // Bytes of 0x80 and above stay 8-bit here, unlike in set_from_ascii.
    m_encoding = Ascii;
    return ZT_Result::Ok;
  }
  // Each unit takes four digits, so "00410042" gives two units, 0x0041 and 0x0042.
  if (length % 4 != 0) return ZT_Result::Corrupt_Data;
  const int32_t units = length / 4;
  auto wide = allocate<char16_t>(units + 1);
  if (!wide) return ZT_Result::Out_Of_Memory;
  for (int32_t i = 0; i < units; ++i) {
    const char* group = text + 4 * i;
    int unit = 0;
    // The most significant digit comes first: "00E9" runs 0, 0, 14, then 14 * 16 + 9 = 233.
    for (int k = 0; k < 4; ++k) unit = unit * 16 + hex_value(static_cast<uint8_t>(group[k]));
    wide[i] = static_cast<char16_t>(unit);
  }
  wide[units] = 0;
  m_narrow.reset();
  m_in_small = false;
  m_wide = std::move(wide);
  m_length = units;
  m_encoding = Unicode;
  return ZT_Result::Ok;
}
