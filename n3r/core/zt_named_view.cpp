// Named views (their text writer, resumable reader and the drawing information's list) and
// plot information (writer, reader by stream version, and the old-producer unit repair).
#include "core/zt_named_view.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/zt_drawing_info.h"
#include "core/zt_file.h"

namespace {

// The prologue of definitions that do not flush the pending drawable.
ZT_Result sync_block_reference(ZT_File& file) {
  (void)file.target_rendition().blockref();
  return file.target_rendition().sync(file, 0x40000u);
}

}  // namespace

// ---- named view ----

ZT_Named_View::ZT_Named_View(const ZT_Logical_Box& view_box, const ZT_String& view_name)
    : box(new ZT_Logical_Box(view_box)) {
  // String assignment hands back a ZT_Result, and a constructor has no return value, so a failed
  // copy has to be thrown; the box already made is freed as the exception unwinds.
  const ZT_Result r = (name = view_name);
  if (r != ZT_Result::Ok) throw r;
}

// ZT_Item() is built fresh rather than copied, so the new view has null links and does not point
// into the list that holds `other`. The read stage also starts again at 0.
ZT_Named_View::ZT_Named_View(const ZT_Named_View& other) : ZT_Item(), ZT_Object_Of(other) {
  read_complete = other.read_complete;
  if (other.box) box = std::make_unique<ZT_Logical_Box>(*other.box);
  const ZT_Result r = (name = other.name);
  if (r != ZT_Result::Ok) throw r;
}

std::unique_ptr<ZT_Named_View> ZT_Named_View::clone() const {
  // Both std::bad_alloc from the allocations and the ZT_Result thrown by the name copy end up
  // here, so callers have only null to test for.
  try {
    return std::make_unique<ZT_Named_View>(*this);
  } catch (...) {
    return nullptr;
  }
}

void ZT_Named_View::set_box(const ZT_Logical_Box& new_box) {
  box = std::make_unique<ZT_Logical_Box>(new_box);
  // Without this reset, write would return at its first test and the new box would not reach the
  // stream.
  written = false;
}

ZT_Result ZT_Named_View::write(ZT_File& file) {
  if (written) return ZT_Result::Ok;
  if (!box) return ZT_Result::Not_Supported;
  ZT_TRY(file.write_prologue());
  ZT_TRY(file.write_line_start());
  ZT_TRY(file.write_text("(NamedView "));
  // The transform works on copies, so the view keeps its own coordinates and can be written again
  // under another transform.
  ZT_Logical_Point a = box->min, b = box->max;
  if (file.heuristics().apply_transform) {
    a = ZT_Logical_Point::transform(a, file.heuristics().transform);
    b = ZT_Logical_Point::transform(b, file.heuristics().transform);
  }
  // The corners are sorted again because a rotation can reverse an axis. At 90 degrees with scale
  // 1 and no offset, (0,10) and (5,20) become (2147483637,0) and (2147483627,5), so the smaller x
  // now comes from the old maximum.
  const ZT_Logical_Point corners[2] = {{std::min(a.x, b.x), std::min(a.y, b.y)},
                                       {std::max(a.x, b.x), std::max(a.y, b.y)}};
  ZT_TRY(file.write_ascii_points(2, corners));
  ZT_TRY(file.write_text(" "));
  ZT_TRY(name.write(file, false));
  ZT_TRY(file.write_text(")"));
  // Set only once the closing parenthesis is out; after an earlier failure the view still counts
  // as unwritten.
  written = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Named_View::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  switch (m_read_stage) {
    ZT_STAGE(m_read_stage, 0, file.skip_blanks())
    case 1: {
      ZT_TRY(file.read_ascii_box(m_read_box));
      // The mapping is applied to a local copy and the stage moves on right after it, so a wait in
      // a later operand cannot transform the box twice.
      ZT_Logical_Box read_box = m_read_box;
      if (file.heuristics().apply_transform) {
        // Offset first (in int32), then the scale in double precision; no rotation.
        const ZT_Transform& t = file.heuristics().transform;
        // The sum is made in uint32 because it may wrap, which signed addition must not do; the
        // clamp comes before the cast because converting an out-of-range double is undefined. With
        // c 100, offset -20 and scale 0.5 this gives 40, whereas ZT_Logical_Point::transform,
        // which scales first, would give 30.
        auto map = [](int32_t c, int32_t offset, double scale) {
          const double v = std::trunc(static_cast<double>(static_cast<int32_t>(
                                          static_cast<uint32_t>(c) + static_cast<uint32_t>(offset))) *
                                      scale);
          return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
        };
        for (ZT_Logical_Point* p : {&read_box.min, &read_box.max}) {
          p->x = map(p->x, t.x_offset, t.x_scale);
          p->y = map(p->y, t.y_offset, t.y_scale);
        }
      }
      set_box(read_box);
      m_read_stage = 2;
    }
      [[fallthrough]];
      ZT_STAGE(m_read_stage, 2, file.skip_blanks())
      ZT_STAGE(m_read_stage, 3, name.read(file))
    case 4:
      ZT_TRY(opcode.skip_to_closing_paren(file));
      read_complete = true;
      return ZT_Result::Ok;
    default:
      return ZT_Result::Internal_Error;
  }
}

ZT_Result ZT_Named_View::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  return opcode.skip_to_closing_paren(file);
}

ZT_Result ZT_Named_View::default_action(ZT_Named_View& view, ZT_File& file) {
  ZT_Drawing_Info& info = file.rendition().drawing_info();
  info.changed |= 0x0200u;
  // The list deletes its items, so it gets a copy of its own while the caller keeps `view`. The
  // copy starts as unwritten, so the next write of the list emits it.
  if (std::unique_ptr<ZT_Named_View> copy = view.clone()) info.named_views.append(std::move(copy));
  return ZT_Result::Ok;
}

// ---- named view list ----

ZT_Result ZT_Named_View_List::write(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  // The cast relies on each item being a ZT_Named_View. append ensures that by its parameter type,
  // but the inherited add_item takes any ZT_Item and must not be used here for another class.
  for (ZT_Item* item = head; item; item = item->next) ZT_TRY(static_cast<ZT_Named_View*>(item)->write(file));
  return ZT_Result::Ok;
}

void ZT_Named_View_List::append(std::unique_ptr<ZT_Named_View> view) {
  if (!view) return;
  ZT_Item* item = view.release();
  // Must come before add_item, which moves tail to the new item; afterwards the item would name
  // itself as its predecessor. In an empty list tail is null, and so is the link.
  item->previous = tail;
  add_item(item);
}

// append does not check for duplicate names, so of two views with the same name the one added
// earlier is found. The list still owns the result.
ZT_Named_View* ZT_Named_View_List::find_named_view(const ZT_String& wanted) const {
  for (ZT_Item* item = head; item; item = item->next) {
    auto* view = static_cast<ZT_Named_View*>(item);
    if (view->name.equals(wanted, true)) return view;
  }
  return nullptr;
}

// ---- plot information ----

ZT_Plot_Info::ZT_Plot_Info() {
  // Together with the default paper of 8.5 by 11 inches this leaves a margin of 0.25 on all four
  // sides: 8.5 - 0.25 = 8.25 and 11 - 0.25 = 10.75.
  lower_left.x = lower_left.y = 0.25;
  upper_right.x = 8.25;
  upper_right.y = 10.75;
}

ZT_Plot_Info& ZT_Plot_Info::operator=(const ZT_Plot_Info& other) {
  if (&other == this) return *this;
  read_complete = other.read_complete;
  paper_height = other.paper_height;
  paper_width = other.paper_width;
  lower_left = other.lower_left;
  upper_right = other.upper_right;
  transform = other.transform;
  units = other.units;
  visible = other.visible;
  // The one step here that can fail. If it throws, the members above already hold the new values,
  // while rotation and the read stage keep the old ones.
  const ZT_Result r = (m_word = other.m_word);
  if (r != ZT_Result::Ok) throw r;
  rotation = other.rotation;
  m_read_stage = other.m_read_stage;
  return *this;
}

ZT_Result ZT_Plot_Info::write(ZT_File& file) {
  ZT_TRY(sync_block_reference(file));
  ZT_TRY(file.write_line_start());
  ZT_TRY(file.write_text("(PlotInfo "));
  ZT_TRY(file.write_text(visible ? "show " : "hide "));
  const int32_t target = file.target_version();
  // read skips its stage 2 for the same range of versions, so the two tests must change together.
  if (target < 37 || target > 39) {
    ZT_TRY(file.write_ascii_int(file.heuristics().transform.rotation));
    ZT_TRY(file.write_text(" "));
  }
  if (units != 0 && units != 1) return ZT_Result::Internal_Error;
  ZT_TRY(file.write_text(units == 0 ? "mm " : "in "));
  for (double v : {paper_width, paper_height, lower_left.x, lower_left.y, upper_right.x, upper_right.y}) {
    ZT_TRY(file.write_ascii_double(v));
    ZT_TRY(file.write_text(" "));
  }
  ZT_Matrix2D_IO matrix;
  std::copy(std::begin(transform.values), std::end(transform.values), matrix.values);
  ZT_TRY(matrix.write(file));
  return file.write_text(")");
}

ZT_Result ZT_Plot_Info::read(ZT_Opcode& opcode, ZT_File& file) {
  const int32_t version = file.stream_version();
  // Indexed by m_read_stage - 4, so the order is that of the stream and of write: stage 4 fills
  // the width, stage 5 the height, stage 9 the upper y. The pointers lead to members, so values
  // already read survive a wait.
  double* doubles[6] = {&paper_width,  &paper_height,  &lower_left.x,
                        &lower_left.y, &upper_right.x, &upper_right.y};
  for (;;) {
    switch (m_read_stage) {
      case 0:
        ZT_TRY(file.skip_blanks());
        m_read_stage = 1;
        break;
      case 1:
        ZT_TRY(m_word.read(file));
        // m_word serves the visibility, rotation and units operands in turn, so each must be
        // evaluated before the next read overwrites it.
        visible = m_word == "show";
        m_read_stage = version >= 37 && version <= 39 ? 3 : 2;
        break;
      case 2:
        if (version >= 41) {
          int32_t r = 0;
          ZT_TRY(file.read_ascii_int32(r));
          // Rounds to the nearest quarter turn: 100 gives 90, 135 gives 180. The result is not
          // reduced below a full turn, so 350 gives 360.
          rotation = static_cast<int32_t>(std::trunc(r / 90.0 + 0.5)) * 90;
        } else {
          ZT_TRY(m_word.read(file));
          rotation = m_word == "flipped" ? 90 : 0;
        }
        m_read_stage = 3;
        break;
      case 3:
        ZT_TRY(m_word.read(file));
        // Any word but "mm" counts as inches, so units is 0 or 1 after a read, the two values
        // write accepts.
        units = m_word == "mm" ? 0 : 1;
        m_read_stage = 4;
        break;
      case 4:
      case 5:
      case 6:
      case 7:
      case 8:
      case 9:
        ZT_TRY(file.read_ascii_double(*doubles[m_read_stage - 4]));
        ++m_read_stage;
        // Clears what an earlier read of this object may have left, since stage 11 returns to 0
        // and lets the object be used again.
        if (m_read_stage == 10) m_matrix = ZT_Matrix2D_IO();
        break;
      case 10:
        ZT_TRY(m_matrix.read(file));
        std::copy(std::begin(m_matrix.values), std::end(m_matrix.values), transform.values);
        m_read_stage = 11;
        break;
      case 11:
        ZT_TRY(opcode.skip_to_closing_paren(file));
        m_read_stage = 0;
        read_complete = true;
        return ZT_Result::Ok;
      default:
        return ZT_Result::Internal_Error;
    }
  }
}

ZT_Result ZT_Plot_Info::default_action(ZT_Plot_Info& info, ZT_File& file) {
  try {
    // The rendition takes its copy before the conversion below, so it holds the numbers as read;
    // only `info` is converted.
    file.rendition().plot_info() = info;
  } catch (const ZT_Result& failure) {
    return failure;
  }
  if (file.heuristics().old_creator && info.units != 1) {
    // Old producers wrote millimetre plots with inch numbers: scale the paper to millimetres
    // and the transform so that the printable area keeps its share of the paper.
    double* m = info.transform.values;
    const double lx = info.lower_left.x, ly = info.lower_left.y;
    const double w = info.paper_width, h = info.paper_height;
    // Larger side of the printable area per unit of scale. For paper 8.5 by 11, corners
    // (0.25,0.25) and (8.25,10.75) and m[0] 1, s is 10.5 * 1.1 = 11.55.
    const double s = std::max(info.upper_right.x - lx, info.upper_right.y - ly) * 1.1 / m[0];
    info.paper_width = w * 25.4;
    // The right margin keeps its number and lower_left stays put: 215.9 - 0.25 = 215.65. This
    // needs the old width, hence the copy in w.
    info.upper_right.x = w * 25.4 - (w - info.upper_right.x);
    info.paper_height = h * 25.4;
    info.upper_right.y = h * 25.4 - (h - info.upper_right.y);
    // The factor 1.1 cancels out, leaving the old scale times new side over old side: 278.9 /
    // 10.5, about 26.56, in the same example.
    const double t = std::max(info.upper_right.x - lx, info.upper_right.y - ly) * 1.1 / s;
    m[0] = t;
    m[4] = t;
  }
  return ZT_Result::Ok;
}
