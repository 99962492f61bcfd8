// The core library's exceptions and counted object.
#include "tvq_exception.h"

#include "tvq_counted_object.h"

namespace TVQCore {

// Fills and copies the exceptions' fields and keeps the share count of counted objects. The
// constructors and the assignment pass their text through setMessage, so an exception owns its
// message but only borrows the function and file pointers. Changing the count never deletes; the
// static destroy forwards to the virtual one, which does.
TVQException::TVQException(const char16_t* message, const char* function, const char16_t* file, uint32_t line)
    : m_function(function), m_file(file), m_line(line) {
  setMessage(message);
}

TVQException::TVQException(const TVQException& other)
    : TVQCoreMemory(), m_function(other.m_function), m_file(other.m_file), m_line(other.m_line) {
  setMessage(other.m_message);
}

TVQException& TVQException::operator=(const TVQException& other) {
  if (this != &other) {
    setMessage(other.m_message);
    m_function = other.m_function;
    m_file = other.m_file;
    m_line = other.m_line;
  }
  return *this;
}

TVQException::~TVQException() = default;
TVQInvalidArgumentException::~TVQInvalidArgumentException() = default;
TVQOverflowException::~TVQOverflowException() = default;
TVQNotImplementedException::~TVQNotImplementedException() = default;

void TVQException::setMessage(const char16_t* message) {
  unsigned n = 0;
  if (message)
    for (; n < kMessageUnits - 1 && message[n]; ++n) m_message[n] = message[n];
  // n is at most 511 here, so the terminator lands inside the 512 units.
  m_message[n] = 0;
}

int TVQCountedObject::increment() {
  // fetch_add returns the count before the change, hence the 1 added.
  return static_cast<int>(m_count.fetch_add(1, std::memory_order_seq_cst) + 1);
}

int TVQCountedObject::decrement() {
  return static_cast<int>(m_count.fetch_sub(1, std::memory_order_seq_cst) - 1);
}

void TVQCountedObject::destroy(TVQCountedObject* object) {
  if (object) object->destroy();
}

void TVQCountedObject::destroy() {
  delete this;
}

}  // namespace TVQCore
