// ZT_Object_Store: the storage of the objects the factory makes while a stream is read. When
// the read loop is done with an object the factory made, the object is destroyed and its
// storage kept for the next object of the same class, so reading a stream allocates an object's
// storage once per class instead of once per object.
#pragma once

#include <memory>
#include <new>
#include <typeinfo>
#include <utility>

#include "core/zt_object.h"

class ZT_Object_Store {
public:
  // One slot per class the factory makes.
  static constexpr int slots = 128;

  ZT_Object_Store() = default;
  ZT_Object_Store(const ZT_Object_Store&) = delete;
  ZT_Object_Store& operator=(const ZT_Object_Store&) = delete;
  ~ZT_Object_Store() {
    for (void*& storage : m_kept) ::operator delete(std::exchange(storage, nullptr));
  }

  // A new T made from `args`, in the storage kept for `slot` when there is some; null when
  // memory runs out. A constructor that throws leaves nothing behind. With `Initialized` the
  // object is default-initialized rather than value-initialized: for classes whose every member
  // has an initializer the state is the same, without first zeroing the whole storage.
  template <class T, bool Initialized = false, class... Args>
  std::unique_ptr<ZT_Object> make(int slot, Args&&... args) {
    void* storage = slot >= 0 && slot < slots ? std::exchange(m_kept[slot], nullptr) : nullptr;
    if (!storage) storage = ::operator new(sizeof(T), std::nothrow);
    if (!storage) return nullptr;
    T* object = nullptr;
    try {
      if constexpr (Initialized && sizeof...(Args) == 0)
        object = ::new (storage) T;
      else
        object = ::new (storage) T(std::forward<Args>(args)...);
    } catch (...) {
      ::operator delete(storage);
      throw;
    }
    m_made = object;
    m_made_type = &typeid(T);
    m_made_storage = storage;
    m_made_slot = slot;
    return std::unique_ptr<ZT_Object>(object);
  }

  // Ends `object`: destroyed with its storage kept when it is the one this store made last,
  // deleted otherwise (a caller's object, or one made before another).
  void recycle(std::unique_ptr<ZT_Object>& object) {
    ZT_Object* const made = std::exchange(m_made, nullptr);
    if (!object || object.get() != made || !same_type(*made) || m_made_slot < 0 || m_made_slot >= slots ||
        m_kept[m_made_slot]) {
      object.reset();
      return;
    }
    object.release()->~ZT_Object();
    m_kept[m_made_slot] = m_made_storage;
  }

private:
  bool same_type(const ZT_Object& object) const { return typeid(object) == *m_made_type; }

  void* m_kept[slots] = {};
  ZT_Object* m_made = nullptr;
  const std::type_info* m_made_type = nullptr;
  void* m_made_storage = nullptr;
  int m_made_slot = -1;
};
