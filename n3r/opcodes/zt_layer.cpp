// Layers: the long form with the name on first use, the short forms after it, and the file's
// layer list that remembers which numbers the stream has defined.
#include "opcodes/zt_layer.h"

#include <memory>
#include <new>

#include "core/zt_file.h"

namespace {

// A constructor or assignment operator cannot return a ZT_Result, so a failed string copy leaves
// here as an exception; write and default_action catch it and turn it back into a return value.
void copy_name(ZT_String& to, const ZT_String& from) {
  const ZT_Result r = (to = from);
  if (r != ZT_Result::Ok) throw r;
}

// Counts the char16_t units up to the terminator. A null name counts as length 0, so the loop
// never reads through the pointer.
void set_name(ZT_String& to, const char16_t* name) {
  int32_t length = 0;
  while (name && name[length]) ++length;
  const ZT_Result r = to.set_from_unicode(length, name);
  if (r != ZT_Result::Ok) throw r;
}

}  // namespace

ZT_Layer::ZT_Layer(ZT_File& file) : layer_number(1), stamp(file.take_stamp()) {
  // 13 is the length of the literal without its terminator; the two must change together.
  const ZT_Result r = name.set_from_ascii(13, "__SelectLayer");
  if (r != ZT_Result::Ok) throw r;
}

ZT_Layer::ZT_Layer(int32_t number, const char16_t* layer_name, ZT_File& file)
    : layer_number(number), stamp(file.take_stamp()) {
  set_name(name, layer_name);
}

// ZT_Item is default-constructed instead of copied, so the copy belongs to no list even when the
// original does. The read stage is not carried over either.
ZT_Layer::ZT_Layer(const ZT_Layer& other)
    : ZT_Item(), ZT_Object_Of(other), layer_number(other.layer_number), stamp(other.stamp) {
  copy_name(name, other.name);
}

// The list links stay as they are, which lets add_layer overwrite an item in place while it is
// linked.
ZT_Layer& ZT_Layer::operator=(const ZT_Layer& other) {
  if (&other == this) return *this;
  stamp = other.stamp;
  layer_number = other.layer_number;
  copy_name(name, other.name);
  return *this;
}

void ZT_Layer::set(const char16_t* layer_name, ZT_File& file) {
  stamp = file.take_stamp();
  set_name(name, layer_name);
}

ZT_Result ZT_Layer::write(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  const bool binary = file.heuristics().allow_binary_data;
  // The layer list decides between long and short form: a number found there has already had its
  // name recorded for this file.
  if (file.layer_list().find(layer_number)) {
    // A zero byte would read as the start of the three-byte count, so numbers outside the
    // count coding take the text form.
    if (binary && layer_number >= 1 && layer_number <= 65791) {
      ZT_TRY(file.write_byte(0xAC));
      return file.write_count(layer_number);
    }
    ZT_TRY(file.write_line_start());
    ZT_TRY(file.write_text("(Layer "));
    ZT_TRY(file.write_ascii_int(layer_number));
    return file.write_text(" )");
  }
  ZT_TRY(file.write_line_start());
  ZT_TRY(file.write_text("(Layer "));
  ZT_TRY(file.write_ascii_int(layer_number));
  ZT_TRY(file.write_text(" "));
  ZT_TRY(name.write(file));
  ZT_TRY(file.write_text(")"));
  // The number is recorded only after the closing parenthesis is out. If an earlier step fails,
  // the list does not know the layer and the next write gives the name again.
  try {
    file.layer_list().add_layer(*this);
  } catch (const ZT_Result& failure) {
    return failure;
  }
  return ZT_Result::Ok;
}

ZT_Result ZT_Layer::read(ZT_Opcode& opcode, ZT_File& file) {
  stamp = file.take_stamp();
  if (opcode.form() == ZT_Opcode::Single_Byte && opcode.token()[0] == 0xAC) {
    ZT_TRY(file.read_count(layer_number));
  } else if (opcode.form() == ZT_Opcode::Extended_ASCII && opcode.is("(Layer")) {
    switch (read_stage) {
      ZT_STAGE(read_stage, 0, file.read_ascii_int32(layer_number))
      ZT_STAGE(read_stage, 1, name.read(file))
      ZT_STAGE(read_stage, 2, opcode.skip_to_closing_paren(file))
      default:
        break;
    }
    // The stage is 3 once number, name and closing parenthesis are done. An interrupted read
    // returns earlier and keeps its stage for the next call; a stray stage value ends up here.
    if (read_stage != 3) return ZT_Result::Internal_Error;
    read_stage = 0;
  } else {
    return ZT_Result::Wrong_Opcode_Form;
  }
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Layer::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() == ZT_Opcode::Single_Byte && opcode.token()[0] == 0xAC) {
    // The number goes to a local because the count must be decoded to get past it, while
    // layer_number must not change.
    int32_t number = 0;
    ZT_TRY(file.read_count(number));
  } else if (opcode.form() == ZT_Opcode::Extended_ASCII) {
    ZT_TRY(opcode.skip_to_closing_paren(file));
  } else {
    return ZT_Result::Wrong_Opcode_Form;
  }
  read_complete = true;
  return ZT_Result::Ok;
}

bool ZT_Layer::compare(const ZT_Attribute& other_attribute) const {
  if (other_attribute.object_id() != ZT_Id::ZT_Layer) return false;
  const auto& other = static_cast<const ZT_Layer&>(other_attribute);
  // The stamp is left out, so two layers that differ in nothing but their stamp count as equal.
  return layer_number == other.layer_number && name.equals(other.name, true);
}

ZT_Result ZT_Layer::sync(ZT_File& file) {
  return zt_sync_attribute(*this, file.rendition().layer(), file);
}

ZT_Result ZT_Layer::default_action(ZT_Layer& layer, ZT_File& file) {
  // Both the assignment and add_layer copy the name and may throw.
  try {
    file.rendition().layer() = layer;
    file.layer_list().add_layer(layer);
  } catch (const ZT_Result& failure) {
    return failure;
  }
  return ZT_Result::Ok;
}

// ---- ZT_Layer_List ----

ZT_Result ZT_Layer_List::write(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  return ZT_Result::Internal_Error;
}

void ZT_Layer_List::add_layer(const ZT_Layer& layer) {
  if (const auto held = m_by_number.find(layer.layer_number); held != m_by_number.end()) {
    *held->second = layer;
    return;
  }
  std::unique_ptr<ZT_Layer> item(new (std::nothrow) ZT_Layer());
  if (!item) return;
  *item = layer;
  // The map entry comes before the linking: if it cannot be made, the unique_ptr frees the item
  // and the list is unchanged.
  try {
    m_by_number[item->layer_number] = item.get();
  } catch (const std::bad_alloc&) {
    return;  // nothing added, as when the layer itself cannot be made
  }
  item->next = head;
  item->previous = nullptr;
  // From here the list owns the item; the map only points to it.
  head = item.release();
  if (tail == nullptr) tail = head;
}

const ZT_Layer* ZT_Layer_List::find(int32_t number) const {
  const auto found = m_by_number.find(number);
  return found == m_by_number.end() ? nullptr : found->second;
}

void ZT_Layer_List::remove_all() {
  // The map is emptied first because its pointers refer to items that the next call deletes.
  m_by_number.clear();
  ZT_Item_List::remove_all();
}
