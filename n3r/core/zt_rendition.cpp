// Rendition sync: the changed attributes a writer needs reach the stream just before it, each
// only when it differs from what the stream already has.
#include "core/zt_rendition.h"

#include <bit>
#include <type_traits>

#include "core/zt_file.h"

template <class T, bool Own>
T& ZT_Rendition::member_of() {
#define ZT_PICK_MEMBER(member_name, cls, bit) \
  if constexpr (std::is_same_v<T, cls>) {     \
    if constexpr (Own) {                      \
      changed |= (bit);                       \
      return m_##member_name;                 \
    } else {                                  \
      return member_name();                   \
    }                                         \
  } else
#define ZT_PICK_OPTION(member_name, cls, bit) \
  if constexpr (std::is_same_v<T, cls>)       \
    return m_rendering_options.member_name;   \
  else
  ZT_RENDITION_MEMBERS(ZT_PICK_MEMBER)
  ZT_RENDERING_OPTION_MEMBERS(ZT_PICK_OPTION)
  static_assert(!sizeof(T), "not a member of the rendition");
#undef ZT_PICK_MEMBER
#undef ZT_PICK_OPTION
}

template <class T>
T& ZT_Rendition::mutable_member() {
  return member_of<T, false>();
}

template <class T>
T& ZT_Rendition::own_member() {
  return member_of<T, true>();
}

template <class T>
T& zt_current_member(ZT_File& file) {
  // A ZT_File itself holds a ZT_Rendition it made as its current rendition.
  if (ZT_Rendition* own = file.own_rendition()) return own->own_member<T>();
  return file.rendition().mutable_member<T>();
}

// The arguments name a type and a member, which parentheses would not leave one.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define ZT_INSTANTIATE_MEMBER(member_name, cls, bit) \
  template cls& ZT_Rendition::mutable_member<cls>(); \
  template cls& ZT_Rendition::own_member<cls>();     \
  template cls& zt_current_member<cls>(ZT_File & file);
ZT_RENDITION_MEMBERS(ZT_INSTANTIATE_MEMBER)
ZT_RENDERING_OPTION_MEMBERS(ZT_INSTANTIATE_MEMBER)
#undef ZT_INSTANTIATE_MEMBER
// NOLINTEND(bugprone-macro-parentheses)

ZT_Result ZT_Rendering_Options::sync(ZT_File& file) {
  const uint32_t bits = changed;
  if (bits == 0) return ZT_Result::Ok;
  changed = 0;
// NOLINTBEGIN(bugprone-macro-parentheses)
#define ZT_SYNC_OPTION(member_name, cls, bit) \
  if (bits & (bit)) ZT_TRY(member_name.sync(file));
  ZT_RENDERING_OPTION_MEMBERS(ZT_SYNC_OPTION)
#undef ZT_SYNC_OPTION
  // NOLINTEND(bugprone-macro-parentheses)
  return ZT_Result::Ok;
}

ZT_Result ZT_Rendition::sync(ZT_File& file, uint32_t mask) {
  if (settled(mask)) return ZT_Result::Ok;
  const uint32_t bits = mask & changed;
  if (m_rendering_options.changed != 0) ZT_TRY(m_rendering_options.sync(file));
  if (bits == 0) return ZT_Result::Ok;
  changed &= ~bits;
  // The member of each change bit, by bit position (the first member of a shared bit).
  using Member_Of = ZT_Attribute* (*)(ZT_Rendition&);
  struct Members {
    Member_Of of[32] = {};
  };
  static constexpr Members members = [] {
    Members table;
#define ZT_TABLE_MEMBER(member_name, cls, member_bit)                               \
  if (!table.of[std::countr_zero(member_bit)])                                      \
    table.of[std::countr_zero(member_bit)] = [](ZT_Rendition& r) -> ZT_Attribute* { \
      return &r.m_##member_name;                                                    \
    };
    ZT_RENDITION_MEMBERS(ZT_TABLE_MEMBER)
#undef ZT_TABLE_MEMBER
    return table;
  }();
  const bool macros = file.target_version() >= 601;
  // The set bits only, lowest first.
  for (uint32_t left = bits; left != 0; left &= left - 1) {
    const uint32_t bit = left & (~left + 1);
    ZT_Attribute* member = nullptr;
    int url_target = -1;
    // Bits 0x40 and 0x80 are shared: the macro attributes from 6.01 on, the marker ones below.
    // No member is written for the projection (0x800) and the attribute URL.
    if (bit == 0x40u) {
      member = macros ? static_cast<ZT_Attribute*>(&m_macro_scale) : &m_marker_size;
      url_target = ZT_Id::ZT_Macro_Scale;
    } else if (bit == 0x80u) {
      member = macros ? static_cast<ZT_Attribute*>(&m_macro_index) : &m_marker_symbol;
      url_target = ZT_Id::ZT_Macro_Index;
    } else if (bit != 0x800u && bit != 0x20000000u) {
      if (const Member_Of of = members.of[std::countr_zero(bit)]) member = of(*this);
    }
    if (member == nullptr) continue;
    // An attribute URL attached to this member's class goes out just before it.
    if (m_attribute_url.value() >= 0 &&
        m_attribute_url.value() == (url_target < 0 ? member->object_id() : url_target)) {
      ZT_Result r = m_attribute_url.sync(file);
      m_attribute_url = ZT_Attribute_URL();
      ZT_TRY(r);
    }
    ZT_TRY(member->sync(file));
  }
  return ZT_Result::Ok;
}
