// The file's dash-pattern list: adding definitions and looking them up by number.
#include "opcodes/zt_dash_pattern_list.h"

#include <memory>
#include <new>

// Keeps pattern definitions in a singly linked list as private copies, so later changes to the
// caller's pattern do not reach them.
ZT_Dash_Pattern* ZT_Dash_Pattern_List::add_pattern(const ZT_Dash_Pattern& pattern) {
  std::unique_ptr<ZT_Dash_Pattern> copy(new (std::nothrow) ZT_Dash_Pattern());
  if (!copy) throw ZT_Result(ZT_Result::Out_Of_Memory);
  const ZT_Result r = copy->set(pattern.number, pattern.count, pattern.values());
  if (r != ZT_Result::Ok) throw r;
  // Linking comes after set has succeeded, so a throw leaves the list as it was and frees the
  // copy.
  copy->next = head;
  head = copy.get();
  if (!tail) tail = head;
  return copy.release();
}

const ZT_Dash_Pattern* ZT_Dash_Pattern_List::find(int32_t number) const {
  for (const ZT_Item* item = head; item; item = item->next) {
    const auto* entry = dynamic_cast<const ZT_Dash_Pattern*>(item);
    if (entry && entry->number == number) return entry;
  }
  return nullptr;
}
