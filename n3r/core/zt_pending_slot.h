// ZT_Pending_Slot: the drawable a file holds back so that the next one of its class may merge
// into it, with the guard that keeps its dump from dumping it again while it writes itself.
#pragma once

#include <memory>
#include <utility>

#include "core/zt_object.h"
#include "core/zt_result.h"

class ZT_File;

class ZT_Pending_Slot {
public:
  ZT_Drawable* get() const { return m_drawable.get(); }
  void set(std::unique_ptr<ZT_Drawable> drawable) { m_drawable = std::move(drawable); }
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
    m_drawable.reset();
    return r;
  }

private:
  std::unique_ptr<ZT_Drawable> m_drawable;
  bool m_dumping = false;
};
