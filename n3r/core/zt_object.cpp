// Shared operations of the object model: drawable bounds, owning lists, the base option skip
// and the point transform.
#include "core/zt_object.h"

#include "core/zt_file.h"
#include "core/zt_numbers.h"

namespace {

// The four tests are independent, not else-if pairs, so a single point can set both ends of an
// axis when a box starts with min above max.
void widen(ZT_Logical_Box& box, int32_t x, int32_t y) {
  if (x < box.min.x) box.min.x = x;
  if (x > box.max.x) box.max.x = x;
  if (y < box.min.y) box.min.y = y;
  if (y > box.max.y) box.max.y = y;
}

}  // namespace

void ZT_Drawable::add_point_to_bounds(ZT_Drawable& drawable, const ZT_Logical_Point& point, ZT_File* file) {
  int32_t weight = file ? file->rendition().line_weight().value() : 0;
  if (weight <= 0) {
    widen(drawable.bounds, point.x, point.y);
    return;
  }
  // The half is an integer division, so weight 5 pads by 2. Holding it as a double keeps the sums
  // below from overflowing near the int32 limits, where the conversion then clamps.
  const double pad = weight / 2;
  widen(drawable.bounds, zt_trunc_to_int32(point.x + pad), zt_trunc_to_int32(point.y + pad));
  widen(drawable.bounds, zt_trunc_to_int32(point.x - pad), zt_trunc_to_int32(point.y - pad));
}

void ZT_Drawable::add_points_to_bounds(ZT_Drawable& drawable, const ZT_Logical_Point* points, int32_t count,
                                       ZT_File* file) {
  for (int32_t i = 0; i < count; ++i) add_point_to_bounds(drawable, points[i], file);
}

ZT_Result ZT_Option::skip_option(ZT_Optioncode& optioncode, ZT_File& file) {
  if (optioncode.token()[0] == '(') return optioncode.skip_to_closing_paren(file);
  return ZT_Result::Ok;
}

void ZT_Item_List::add_item(ZT_Item* item) {
  if (item == nullptr) return;
  item->next = nullptr;
  if (tail)
    tail->next = item;
  else
    head = item;
  tail = item;
}

int32_t ZT_Item_List::count() const {
  int32_t n = 0;
  for (const ZT_Item* item = head; item; item = item->next) ++n;
  return n;
}

void ZT_Item_List::remove_all() {
  ZT_Item* item = head;
  // The list is already empty before the first item is deleted.
  head = tail = nullptr;
  while (item) {
    ZT_Item* next = item->next;
    // ZT_Item's own delete_item does nothing, so a listed class must override it to be freed. The
    // next link is fetched beforehand because the item is gone after this call.
    item->delete_item(item);
    item = next;
  }
}

ZT_Logical_Point ZT_Logical_Point::transform(const ZT_Logical_Point& point, const ZT_Transform& t) {
  const int32_t x = zt_trunc_to_int32(point.x * t.x_scale + t.x_offset);
  const int32_t y = zt_trunc_to_int32(point.y * t.y_scale + t.y_offset);
  // Rotation turns within the positive int32 square, not about the origin: at 90 degrees (10,20)
  // becomes (2147483627,10). The subtraction runs in int64 because a negative coordinate takes it
  // past int32.
  constexpr int32_t corner = 2147483647;
  switch (t.rotation) {
    case 0:
      return {x, y};
    case 90:
      return {static_cast<int32_t>(static_cast<int64_t>(corner) - y), x};
    case 180:
      return {static_cast<int32_t>(static_cast<int64_t>(corner) - x),
              static_cast<int32_t>(static_cast<int64_t>(corner) - y)};
    case 270:
      return {y, static_cast<int32_t>(static_cast<int64_t>(corner) - x)};
    default:
      // The return type has no room for a failure, so it is thrown. Only the four exact angles are
      // accepted; 360 or -90 ends here.
      throw ZT_Result(ZT_Result::Internal_Error);
  }
}
