// The core library's wide string: storing with or without UTF-8 decoding, pieces joined on
// read, and the buffer-reuse rule.
#include "tvq_string.h"

#include <cstring>
#include <new>

#include "tvq_exception.h"

namespace TVQCore {

namespace {

// A buffer of n units; a count whose byte size would overflow fails as an allocation.
std::unique_ptr<char16_t[]> allocUnits(uint64_t n) {
  // Tested by division, because multiplying first could wrap. The SIZE_MAX test covers platforms
  // where size_t is narrower than 64 bits and the cast below would drop high bits.
  if (n > UINT64_MAX / sizeof(char16_t) || n > SIZE_MAX / sizeof(char16_t)) throw std::bad_alloc();
  return std::unique_ptr<char16_t[]>(new char16_t[static_cast<size_t>(n)]);
}

uint64_t unitLength(const char16_t* text) {
  uint64_t n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace

TVQString::TVQString() = default;

TVQString::TVQString(const char* utf8) {
  if (utf8 && *utf8) _store(utf8, std::strlen(utf8), true, false);
}

TVQString::TVQString(const char16_t* text) {
  if (text && *text) _store(text, unitLength(text) * 2, false, false);
}

TVQString::TVQString(const TVQString& other) {
  *this = other;
}

TVQString& TVQString::operator=(const TVQString& other) {
  if (this == &other) return *this;
  _reset();
  if (other.m_buffer) {
    // m_length counts bytes in a fixed-ASCII string but two-byte units otherwise, and _store wants
    // bytes.
    uint64_t bytes = other.m_fixedAscii ? other.m_length : other.m_length * 2;
    _store(other.m_buffer.get(), bytes, false, other.m_fixedAscii);
  }
  // The source is const and cannot be joined, so its waiting pieces are copied one by one and stay
  // pieces here.
  for (const TVQStringPiece* p = other.m_head.get(); p; p = p->next.get()) append(p->text.get());
  return *this;
}

TVQString::~TVQString() {
  // With the flag still set, _reset would empty the buffer instead of freeing it.
  m_keepBuffer = false;
  _reset();
}

TVQString::operator const char16_t*() {
  // Joining widens a fixed-ASCII string that has pieces waiting, so the test below throws only
  // when none were.
  _joinChunks();
  if (m_fixedAscii)
    throw TVQNotImplementedException(u"This method is not available for fixed ASCII strings.",
                                     "TVQCore::TVQString::operator const wchar_t *", u"tvqcore\\String",
                                     __LINE__);
  return m_buffer.get();
}

bool TVQString::operator==(const char16_t* text) {
  _joinChunks();
  if (!text) return m_length == 0;
  if (m_length == 0 || m_fixedAscii || !m_buffer) return false;
  uint64_t i = 0;
  for (; text[i]; ++i)
    if (i >= m_length || m_buffer[i] != text[i]) return false;
  // The argument ended first, so the lengths must agree too: "ab" against a stored "abc" stops
  // with i at 2 while m_length is 3.
  return i == m_length;
}

void TVQString::append(const char16_t* text) {
  if (!text || !*text) return;
  auto piece = std::make_unique<TVQStringPiece>();
  piece->length = unitLength(text);
  piece->text = allocUnits(piece->length + 1);
  // The terminator is copied as well, because assignment hands p->text to append, which looks for
  // it.
  std::memcpy(piece->text.get(), text, (piece->length + 1) * sizeof(char16_t));
  // Taken before the move, which leaves piece null. The list owns the pieces; m_tail merely points
  // at the last one.
  TVQStringPiece* raw = piece.get();
  if (m_tail)
    m_tail->next = std::move(piece);
  else
    m_head = std::move(piece);
  m_tail = raw;
  m_piecesLength += raw->length;
}

void TVQString::_store(const void* data, uint64_t byteCount, bool decode, bool fixedAscii) {
  if (decode && fixedAscii)
    throw TVQInvalidArgumentException(u"Usage of these parameters cannot be combined.",
                                      "TVQCore::TVQString::_store", u"tvqcore\\ansi\\String", __LINE__);
  releasePieces();  // stored text replaces any appended pieces

  std::unique_ptr<char16_t[]> decoded;
  const void* bytes = data;
  uint64_t bytesToCopy = byteCount;
  if (decode) {
    // Each decoded unit uses up at least one source byte, so byteCount units and a terminator are
    // enough.
    decoded = allocUnits(byteCount + 1);
    bytesToCopy = DecodeUTF8(static_cast<const uint8_t*>(data), byteCount, decoded.get(), byteCount * 2 + 2);
    bytes = decoded.get();
  }
  // An odd byte count rounds up: 3 bytes of wide text make 2 units.
  uint64_t newLength = fixedAscii ? byteCount : bytesToCopy / 2 + (bytesToCopy & 1);
  // The comparison is >= because the terminator needs a unit: a capacity of 11 takes 10 units, and
  // 11 units force a new buffer. A buffer over 64 units is also replaced, even by short text,
  // unless m_keepBuffer is set.
  if (m_buffer && (newLength >= m_capacity || (m_capacity > 64 && !m_keepBuffer))) {
    m_buffer.reset();
    m_capacity = 0;
  }
  if (!m_buffer) {
    m_buffer = allocUnits(newLength + 1);
    m_capacity = newLength + 1;
  }
  // Clearing the whole capacity terminates the text and fills the missing byte of an odd last
  // unit.
  std::memset(m_buffer.get(), 0, static_cast<size_t>(m_capacity) * sizeof(char16_t));
  if (bytesToCopy) std::memcpy(m_buffer.get(), bytes, static_cast<size_t>(bytesToCopy));
  m_length = newLength;
  if (!decode) m_fixedAscii = fixedAscii;
}

uint64_t TVQString::DecodeUTF8(const uint8_t* source, uint64_t sourceBytes, char16_t* destination,
                               uint64_t destinationBytes) {
  // With a null destination, out is null too: nothing is written or checked for size, and the call
  // just measures the decoded text.
  auto* out = reinterpret_cast<uint8_t*>(destination);
  if (!source || sourceBytes == 0) {
    if (destination && destinationBytes >= 2) destination[0] = 0;
    return 0;
  }
  uint64_t written = 0;
  uint64_t i = 0;
  while (i < sourceBytes) {
    const uint8_t lead = source[i];
    const uint64_t need = lead < 0x80 ? 1 : (lead & 0xF0) == 0xE0 ? 3 : 2;
    if (need > sourceBytes - i) break;  // a truncated sequence ends the text
    written += 2;
    // Two bytes stay reserved for the closing 0 unit, so a 4-byte destination takes one unit and
    // throws on the second. Testing for less than 2 first keeps the subtraction from wrapping.
    if (destination && (destinationBytes < 2 || written > destinationBytes - 2))
      throw TVQOverflowException(u"Buffer too small.", "TVQCore::TVQString::DecodeUTF8",
                                 u"tvqcore\\ansi\\String", __LINE__);
    uint8_t high, low;
    if (need == 1) {
      high = 0;
      low = lead;
    } else if (need == 3) {
      const uint8_t second = source[i + 1], third = source[i + 2];
      // The bytes E4 B8 80 give high 0x4E and low 0x00, the unit U+4E00. The casts drop the bits
      // shifted above the byte.
      high = static_cast<uint8_t>((lead << 4) | ((second >> 2) & 0x0F));
      low = static_cast<uint8_t>((third & 0x3F) | (second << 6));
    } else {
      const uint8_t second = source[i + 1];
      // The bytes C3 A9 give high 0 and low 0xE9, the unit U+00E9.
      high = (lead >> 2) & 0x07;
      low = static_cast<uint8_t>((lead << 6) | (second & 0x3F));
    }
    if (out) {
      out[written - 2] = low;
      out[written - 1] = high;
    }
    i += need;
  }
  if (out) {
    out[written] = 0;
    out[written + 1] = 0;
  }
  return written;
}

void TVQString::_joinChunks() {
  // With no pieces waiting the buffer is untouched, so a pointer from an earlier read stays valid.
  if (!m_head) return;
  const uint64_t total = m_length + m_piecesLength;
  // Allocated before any member changes, so a failed allocation leaves the string as it was.
  std::unique_ptr<char16_t[]> joined = allocUnits(total + 1);
  uint64_t n = 0;
  if (m_buffer) {
    if (m_fixedAscii) {  // 8-bit characters widen to units
      // Read as unsigned so that a byte such as 0xE9 widens to 0x00E9 without sign extension.
      const auto* bytes = reinterpret_cast<const uint8_t*>(m_buffer.get());
      for (uint64_t k = 0; k < m_length; ++k) joined[n++] = bytes[k];
    } else {
      std::memcpy(joined.get(), m_buffer.get(), static_cast<size_t>(m_length) * sizeof(char16_t));
      n = m_length;
    }
  }
  for (const TVQStringPiece* p = m_head.get(); p; p = p->next.get()) {
    std::memcpy(joined.get() + n, p->text.get(), static_cast<size_t>(p->length) * sizeof(char16_t));
    n += p->length;
  }
  joined[n] = 0;
  releasePieces();
  m_fixedAscii = false;
  m_buffer = std::move(joined);
  m_length = total;
  m_capacity = total + 1;
}

void TVQString::_reset() {
  if (m_keepBuffer && m_capacity > 0 && m_buffer) {
    // The kept buffer now holds an empty text, so a read gives "" and not null.
    m_buffer[0] = 0;
  } else {
    m_buffer.reset();
    m_capacity = 0;
  }
  m_length = 0;
  m_fixedAscii = false;
  releasePieces();
}

void TVQString::releasePieces() {
  // One by one, so a long list does not recurse.
  while (m_head) m_head = std::move(m_head->next);
  // The piece it pointed to is gone, and append tests m_tail to choose where to link.
  m_tail = nullptr;
  m_piecesLength = 0;
}

}  // namespace TVQCore
