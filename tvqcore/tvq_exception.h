// TVQException: the core library's exception: a message of at most 511 wide units held in the
// object, the throwing function, the source file and the line. Three kinds, each naming
// itself through kindName.
#pragma once

#include <cstdint>

#include "tvq_core_memory.h"

namespace TVQCore {

class TVQException : public virtual TVQCoreMemory {
public:
  static constexpr unsigned kMessageUnits = 512;

  // message: cut to its first 511 units and terminated (null gives an empty message).
  // function and file are static texts, not copied.
  TVQException(const char16_t* message, const char* function, const char16_t* file, uint32_t line);
  TVQException(const TVQException& other);
  TVQException& operator=(const TVQException& other);
  // Out of line, so the virtual tables and type information of the exceptions are the core
  // library's alone and a throw in one library is caught by its type in another.
  virtual ~TVQException();

  // The kind's class name.
  virtual const char16_t* kindName() const = 0;

  const char16_t* message() const { return m_message; }
  const char* function() const { return m_function; }
  const char16_t* file() const { return m_file; }
  uint32_t line() const { return m_line; }

private:
  void setMessage(const char16_t* message);
  char16_t m_message[kMessageUnits];
  const char* m_function;
  const char16_t* m_file;
  uint32_t m_line;
};

class TVQInvalidArgumentException : public TVQException {
public:
  using TVQException::TVQException;
  ~TVQInvalidArgumentException() override;
  const char16_t* kindName() const override { return u"TVQInvalidArgumentException"; }
};

class TVQOverflowException : public TVQException {
public:
  using TVQException::TVQException;
  ~TVQOverflowException() override;
  const char16_t* kindName() const override { return u"TVQOverflowException"; }
};

class TVQNotImplementedException : public TVQException {
public:
  using TVQException::TVQException;
  ~TVQNotImplementedException() override;
  const char16_t* kindName() const override { return u"TVQNotImplementedException"; }
};

}  // namespace TVQCore
