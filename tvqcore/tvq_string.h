// TVQString: the core library's wide string (16-bit units), built from UTF-8 or wide text.
// Appended text waits in a list of pieces and is joined into the buffer when the string is
// read. A string never given text has no buffer: its wide text is null, not "".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "tvq_core_memory.h"

namespace TVQCore {

class TVQString : public virtual TVQCoreMemory {
public:
  // Every constructor and the destructor are the core library's, so the string's tables (its
  // virtual base) are made there alone and the type exists once in the process.
  TVQString();
  // UTF-8 text; null or empty gives an empty string. A truncated sequence at the end ends the
  // text; nothing past the terminator is read.
  TVQString(const char* utf8);
  // Wide text; null or empty gives an empty string.
  TVQString(const char16_t* text);
  TVQString(const TVQString& other);
  TVQString& operator=(const TVQString& other);
  ~TVQString();

  // The text (pieces joined first); null when the string never held text. Throws
  // TVQNotImplementedException for a fixed-ASCII string.
  operator const char16_t*();
  // Equality with wide text: a null argument equals exactly an empty string; a non-null one
  // never equals an empty or fixed-ASCII string; otherwise the whole texts must match.
  bool operator==(const char16_t* text);

  // Appends wide text (kept as a piece until the string is read).
  void append(const char16_t* text);

  // Stores bytes as the string's text: UTF-8 decoded into units (decode), 8-bit characters
  // (fixedAscii), or UTF-16 units as they stand. Throws TVQInvalidArgumentException when both
  // flags are set.
  void _store(const void* data, uint64_t byteCount, bool decode, bool fixedAscii);
  // Decodes UTF-8 into units written low byte first, followed by a 0 unit; returns the bytes
  // written before the 0. Throws TVQOverflowException when the destination (its size in
  // bytes) is too small. Never reads past sourceBytes.
  static uint64_t DecodeUTF8(const uint8_t* source, uint64_t sourceBytes, char16_t* destination,
                             uint64_t destinationBytes);
  void _joinChunks();
  void _reset();

  uint64_t length() const { return m_length + m_piecesLength; }
  uint64_t capacity() const { return m_capacity; }
  bool isFixedAscii() const { return m_fixedAscii; }
  // Keep the buffer when the string is emptied (for reuse); cleared by the destructor.
  void setKeepBuffer(bool keep) { m_keepBuffer = keep; }

private:
  struct TVQStringPiece {
    std::unique_ptr<TVQStringPiece> next;
    std::unique_ptr<char16_t[]> text;
    uint64_t length = 0;
  };

  void releasePieces();

  std::unique_ptr<char16_t[]> m_buffer;
  uint64_t m_capacity = 0;
  uint64_t m_length = 0;
  bool m_fixedAscii = false;
  bool m_keepBuffer = false;
  std::unique_ptr<TVQStringPiece> m_head;
  TVQStringPiece* m_tail = nullptr;
  uint64_t m_piecesLength = 0;
};

}  // namespace TVQCore
