// Reference counting of the graphics system's objects. Renderers, font engines, renditions and
// contour sets are counted objects held through GK_Ref handles: taking a handle adds one to the
// count, dropping it takes one away, and the object is deleted when the count reaches 0.
#pragma once

#include <atomic>
#include <utility>

class GK_Counted {
public:
  GK_Counted() = default;
  GK_Counted(const GK_Counted&) : m_count(0) {}
  GK_Counted& operator=(const GK_Counted&) { return *this; }
  virtual ~GK_Counted() = default;

  void retain() const { m_count.fetch_add(1, std::memory_order_relaxed); }
  // Deletes the object when this was the last reference.
  void release() const {
    if (m_count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  int reference_count() const { return m_count.load(std::memory_order_relaxed); }

private:
  mutable std::atomic<int> m_count{0};
};

// A counted handle; null by default. Copies share the object.
template <class T>
class GK_Ref {
public:
  GK_Ref() = default;
  GK_Ref(T* object) : m_object(object) {  // takes a reference
    if (m_object) m_object->retain();
  }
  GK_Ref(const GK_Ref& other) : GK_Ref(other.m_object) {}
  GK_Ref(GK_Ref&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  template <class U>
  GK_Ref(const GK_Ref<U>& other) : GK_Ref(other.get()) {}
  ~GK_Ref() { reset(); }
  GK_Ref& operator=(GK_Ref other) noexcept {
    std::swap(m_object, other.m_object);
    return *this;
  }
  void reset() {
    if (T* object = std::exchange(m_object, nullptr)) object->release();
  }
  T* get() const { return m_object; }
  T* operator->() const { return m_object; }
  T& operator*() const { return *m_object; }
  explicit operator bool() const { return m_object != nullptr; }
  bool operator==(const GK_Ref& other) const { return m_object == other.m_object; }

private:
  T* m_object = nullptr;
};
