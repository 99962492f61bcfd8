// ZylFontInput: the read-only file object through which ZYL font files are read. It stands
// where the host's platform file layer would be used: open for reading, open status, seek from
// the start, read reporting the count read, current offset, close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/vx_string.h"

class ZylFontInput {
public:
  ZylFontInput() = default;
  ~ZylFontInput() { close(); }
  ZylFontInput(const ZylFontInput&) = delete;
  ZylFontInput& operator=(const ZylFontInput&) = delete;

  // Opens the file for reading; returns the open status: 0 on success, else the C library's
  // error number (never 0). A file already open is closed first.
  int open(const VxString& path);
  // True while no file is open (the null file).
  bool isNull() const { return m_file == nullptr; }
  // Moves to an absolute offset from the start; false on the null file or a negative offset.
  bool seek(int64_t offset);
  // Reads up to size bytes into buffer and returns the count actually read (0 on the null file).
  size_t read(void* buffer, size_t size);
  // Current offset from the start, -1 on the null file.
  int64_t offset() const;
  void close();

private:
  std::FILE* m_file = nullptr;
};
