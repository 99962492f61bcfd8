// ZT_Pending_Slot: the drawable a file holds back so that the next one of its class may merge
// into it, with the guard that keeps its dump from dumping it again while it writes itself. The
// copies it makes keep their storage after their dump for the next copy of the same class, so
// a run of drawables that do not merge allocates nothing per drawable.
#pragma once

#include <memory>
#include <utility>

#include "core/zt_object.h"
#include "core/zt_object_store.h"
#include "core/zt_result.h"

class ZT_File;

class ZT_Pending_Slot {
public:
  ZT_Drawable* get() const { return m_drawable.get(); }
  // True while the held drawable writes itself (a dump then has nothing to do).
  bool dumping() const { return m_dumping; }
  void set(std::unique_ptr<ZT_Drawable> drawable) { m_drawable = std::move(drawable); }
  // Holds a copy of `drawable`'s points (with spare slots for merges) as the pending drawable,
  // replacing what was held; Out_Of_Memory (nothing held then) when memory runs out.
  template <class T>
  ZT_Result hold_copy(const T& drawable) {
    std::unique_ptr<ZT_Object> made = m_store.make<T>(drawable.object_id());
    if (!made) return ZT_Result::Out_Of_Memory;
    try {
      static_cast<T&>(*made).set(drawable.count(), drawable.points(), true);
    } catch (const ZT_Result& failure) {
      m_store.recycle(made);
      return failure;
    }
    m_drawable.reset(static_cast<T*>(made.release()));
    return ZT_Result::Ok;
  }
  // Forgets the drawable (deleting it) and the guard.
  void reset() {
    m_drawable.reset();
    m_dumping = false;
  }
  // Writes the drawable out and deletes it; Ok with nothing held or while it is being written.
  // A dump that failed may have written part of the opcode and moved the current point; the
  // drawable cannot be written again correctly, so it is dropped all the same and the failure
  // returned (the guard is cleared too, so later writes are not silently dropped).
  ZT_Result dump(ZT_File& file) {
    if (!m_drawable || m_dumping) return ZT_Result::Ok;
    m_dumping = true;
    const ZT_Result r = m_drawable->dump(file);
    m_dumping = false;
    std::unique_ptr<ZT_Object> done(m_drawable.release());
    m_store.recycle(done);
    return r;
  }

private:
  std::unique_ptr<ZT_Drawable> m_drawable;
  bool m_dumping = false;
  ZT_Object_Store m_store;
};
