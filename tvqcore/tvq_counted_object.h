// TVQCountedObject: base of the core library's shared objects (the N3R user fill and hatch
// patterns). The count only counts: it starts at 0, and the owner that drops the last share
// calls destroy.
#pragma once

#include <atomic>
#include <cstdint>

#include "tvq_core_memory.h"

namespace TVQCore {

class TVQCountedObject : public virtual TVQCoreMemory {
public:
  TVQCountedObject() = default;
  TVQCountedObject(const TVQCountedObject&) = delete;
  TVQCountedObject& operator=(const TVQCountedObject&) = delete;
  virtual ~TVQCountedObject() = default;

  // Adds one share; the new count. Atomic, sequentially consistent.
  virtual int increment();
  // Drops one share; the new count. Atomic, sequentially consistent; never deletes.
  virtual int decrement();
  // Deletes the object, whatever its count. Does nothing on a null object.
  static void destroy(TVQCountedObject* object);
  virtual void destroy();

  uint32_t count() const { return m_count.load(); }

private:
  std::atomic<uint32_t> m_count{0};
};

}  // namespace TVQCore
