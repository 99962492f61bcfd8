// URL items, their lists and the two URL attributes: the item grammar that defines each item once
// per stream and refers to it by index afterwards, and the resumable element reader.
#include "opcodes/zt_url.h"

#include <memory>
#include <new>
#include <utility>

#include "core/zt_file.h"

namespace {

// Constructors and add_item cannot return a ZT_Result, so a failed string copy is thrown as one.
// Callers that report by return value wrap such calls in guarded, which turns the throw back into
// a result.
void copy_string(ZT_String& to, const ZT_String& from) {
  const ZT_Result r = (to = from);
  if (r != ZT_Result::Ok) throw r;
}

// Runs a copy that may throw and turns the throw into a result.
template <class F>
ZT_Result guarded(F&& f) {
  // Only a thrown ZT_Result is converted; an exception of another type passes through to the
  // caller.
  try {
    f();
  } catch (const ZT_Result& failure) {
    return failure;
  }
  return ZT_Result::Ok;
}

}  // namespace

// ---- items and lists ----

ZT_URL_Item::ZT_URL_Item(int32_t item_index, const ZT_String& item_address, const ZT_String& item_name)
    : index(item_index) {
  copy_string(address, item_address);
  copy_string(friendly_name, item_name);
}

void ZT_URL_List::add_item(int32_t index, const ZT_String& address, const ZT_String& friendly_name) {
  // The unique_ptr owns the item until release hands it to the list, so an early exit leaks
  // nothing. The back link is set from tail before the base class appends, while tail still names
  // the old last item.
  std::unique_ptr<ZT_URL_Item> item(new (std::nothrow) ZT_URL_Item(index, address, friendly_name));
  if (!item) throw ZT_Result(ZT_Result::Out_Of_Memory);
  item->previous = tail;
  ZT_Item_List::add_item(item.release());
}

void ZT_URL_List::assign_items(const ZT_URL_List& other) {
  // Without this test, assigning a list to itself would delete the items it is about to copy. The
  // old items go first, so a copy that throws part way leaves a shorter list, not the former one.
  if (&other == this) return;
  remove_all();
  for (const ZT_Item* i = other.head; i; i = i->next) add_item(*static_cast<const ZT_URL_Item*>(i));
}

// Index and written flag are left out of the comparison: two lists are equal when they show the
// same links, however each stream numbered them.
bool ZT_URL_List::operator==(const ZT_URL_List& other) const {
  const ZT_Item* a = head;
  const ZT_Item* b = other.head;
  for (; a && b; a = a->next, b = b->next) {
    const auto& x = *static_cast<const ZT_URL_Item*>(a);
    const auto& y = *static_cast<const ZT_URL_Item*>(b);
    if (!x.address.equals(y.address, true) || !x.friendly_name.equals(y.friendly_name, true)) return false;
  }
  // Both walks must have run out together; if one list is a prefix of the other, one pointer is
  // still set here.
  return a == nullptr && b == nullptr;
}

int32_t ZT_URL_List::count() const {
  int32_t n = 0;
  for (const ZT_Item* i = head; i; i = i->next) ++n;
  return n;
}

ZT_URL_Item* ZT_URL_List::find_index(int32_t index) const {
  for (ZT_Item* i = head; i; i = i->next)
    if (static_cast<ZT_URL_Item*>(i)->index == index) return static_cast<ZT_URL_Item*>(i);
  return nullptr;
}

const ZT_URL_Item* ZT_URL_List::find_same(const ZT_URL_Item& item) const {
  for (const ZT_Item* i = head; i; i = i->next) {
    const auto* other = static_cast<const ZT_URL_Item*>(i);
    if (other->address.equals(item.address, true) && other->friendly_name.equals(item.friendly_name, true))
      return other;
  }
  return nullptr;
}

ZT_Result ZT_URL_List::write(ZT_File& file) {
  // The older form has room for a single address, so further items, indexes and friendly names are
  // not written.
  if (file.target_version() < 37) {
    if (!head) return ZT_Result::Internal_Error;
    return first()->address.write(file);
  }
  ZT_URL_List& defined = file.target_rendition().url_list();
  for (ZT_Item* i = head; i; i = i->next) {
    auto& item = *static_cast<ZT_URL_Item*>(i);
    const ZT_URL_Item* same = defined.find_same(item);
    const int32_t found = same ? same->index : -1;
    // The item's own index may come from another stream, so the target list decides. An item with
    // index 0 that is missing from a target list of three entries becomes 3 and is added there; if
    // an equal entry exists with index 1, the item takes 1.
    if (item.index != found) {
      if (item.index >= 0 && found < 0) {
        item.index = defined.count();
        ZT_TRY(guarded([&] { defined.add_item(item); }));
      } else {
        item.index = found;
      }
    }
    // Looked up again after the renumbering, since the entry may just have been added and
    // find_same gives only const access, while the written flag must be changed here.
    ZT_URL_Item* known = defined.find_index(item.index);
    if (known && known->written) {
      ZT_TRY(file.write_ascii_int(item.index));
    } else {
      ZT_TRY(file.write_text("("));
      ZT_TRY(file.write_ascii_int(item.index));
      ZT_TRY(file.write_text(" "));
      ZT_TRY(item.address.write(file));
      ZT_TRY(file.write_text(" "));
      ZT_TRY(item.friendly_name.write(file));
      ZT_TRY(file.write_text(")"));
      // Marked only after the whole definition went out. From then on an equal item in this stream
      // is written as its bare index.
      if (known) known->written = true;
    }
    if (i->next) ZT_TRY(file.write_text(" "));
  }
  return ZT_Result::Ok;
}

// ---- the shared reader and writer ----

ZT_Result ZT_URL_Reader::write_items(ZT_File& file, const char* name, ZT_URL_List& items,
                                     int32_t attribute_id) {
  ZT_TRY(file.write_prologue());
  ZT_TRY(file.target_rendition().sync(file, 0x4000u));
  ZT_TRY(file.write_line_start());
  ZT_TRY(file.write_text(name));
  // ZT_URL passes -1 and gets no "<id>" part; ZT_Attribute_URL passes its attribute id, which is
  // likewise left out while negative.
  if (attribute_id >= 0) {
    ZT_TRY(file.write_text(" <"));
    ZT_TRY(file.write_ascii_int(attribute_id));
    ZT_TRY(file.write_text(">"));
  }
  if (items.head) {
    ZT_TRY(file.write_text(" "));
    ZT_TRY(items.write(file));
  }
  return file.write_text(")");
}

// Works as a state machine whose position is read_stage and whose half-read item sits in the
// pending fields, all members, so a call that ran out of input continues where it stopped. Each
// stage advances only after its read succeeded. Elements loop back to Blanks until the closing
// parenthesis, and complete is set only there.
ZT_Result ZT_URL_Reader::read_items(ZT_Opcode& opcode, ZT_File& file, ZT_URL_List& items,
                                    int32_t* attribute_id, bool& complete) {
  enum Stage {
    Blanks = 0,
    Element,
    Index,
    Address,
    Name,
    Close_Item,
    Skip_End,
    Quoted,
    Quoted_End,
    Id,
    Id_Close,
    Reference,
    Old_Blanks = 20,
    Old_Address,
    Old_End,
  };
  if (opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  // Streams below version 37 carry one address and no element grammar, so they take the separate
  // Old stages. The switch happens only from the start stage, which leaves a resumed read alone.
  if (read_stage == Blanks && file.stream_version() < 37) read_stage = Old_Blanks;
  uint8_t byte = 0;
  for (;;) {
    switch (read_stage) {
      case Blanks:
        ZT_TRY(file.skip_blanks());
        read_stage = Element;
        [[fallthrough]];
      case Element:
        ZT_TRY(file.read(1, &byte));
        if (byte == '(') {
          read_stage = Index;
        } else if (byte == ')') {
          // Put back because skip_to_closing_paren, called in Skip_End, looks for this parenthesis
          // itself.
          ZT_TRY(file.unread(byte));
          read_stage = Skip_End;
        } else if (byte == '\'') {
          ZT_TRY(file.unread(byte));
          read_stage = Quoted;
        } else if (byte == '<' && attribute_id) {
          read_stage = Id;
        } else {
          // The byte is already the first character of the number, so it is returned before
          // read_ascii_int32 runs.
          ZT_TRY(file.unread(byte));
          read_stage = Reference;
        }
        break;
      case Index:
        ZT_TRY(file.read_ascii_int32(pending_index));
        read_stage = Address;
        [[fallthrough]];
      case Address:
        ZT_TRY(pending_address.read(file));
        read_stage = Name;
        [[fallthrough]];
      case Name:
        ZT_TRY(pending_friendly_name.read(file));
        read_stage = Close_Item;
        [[fallthrough]];
      case Close_Item:
        ZT_TRY(file.read(1, &byte));
        if (byte != ')') return ZT_Result::Corrupt_Data;
        // A definition goes into two lists: this opcode's items and the rendition's list, where
        // the Reference stage of later opcodes finds it by index.
        ZT_TRY(guarded([&] {
          items.add_item(pending_index, pending_address, pending_friendly_name);
          file.rendition().url_list().add_item(pending_index, pending_address, pending_friendly_name);
        }));
        read_stage = Blanks;
        break;
      case Skip_End:
      case Quoted_End:
      case Old_End:
        ZT_TRY(opcode.skip_to_closing_paren(file));
        // The old form replaces the list with one item. It waits until the closing parenthesis is
        // behind, so a resumed call cannot add it twice. Old streams give no index, so next_index
        // supplies 0, 1, 2 for successive reads of the same object.
        if (read_stage == Old_End) {
          items.remove_all();
          ZT_TRY(guarded([&] { items.add_item(next_index, pending_address, pending_friendly_name); }));
          ++next_index;
        }
        read_stage = Blanks;
        complete = true;
        return ZT_Result::Ok;
      case Quoted:
        ZT_TRY(pending_address.read(file));
        read_stage = Quoted_End;
        break;
      case Id:
        ZT_TRY(file.read_ascii_int32(*attribute_id));
        read_stage = Id_Close;
        [[fallthrough]];
      case Id_Close:
        ZT_TRY(file.read(1, &byte));
        if (byte != '>') return ZT_Result::Corrupt_Data;
        read_stage = Blanks;
        break;
      case Reference: {
        ZT_TRY(file.read_ascii_int32(pending_index));
        read_stage = Blanks;
        const ZT_URL_Item* known = file.rendition().url_list().find_index(pending_index);
        // The known strings are copied, so the item does not depend on the rendition's entry. Its
        // index of -1 is replaced in ZT_URL_List::write when the target list holds an equal item.
        // A reference to an unknown index adds nothing and reading goes on.
        if (known) ZT_TRY(guarded([&] { items.add_item(-1, known->address, known->friendly_name); }));
        break;
      }
      case Old_Blanks:
        ZT_TRY(file.skip_blanks());
        read_stage = Old_Address;
        [[fallthrough]];
      case Old_Address:
        ZT_TRY(pending_address.read(file));
        read_stage = Old_End;
        break;
      default:
        return ZT_Result::Internal_Error;
    }
  }
}

// ---- ZT_URL ----

ZT_URL::ZT_URL(const ZT_URL& other) : ZT_Object_Of(other), ZT_URL_Reader(), stamp(other.stamp) {
  // The reader base is built fresh, not copied, so the copy has the items but not the position of
  // a read under way in the source.
  items.assign_items(other.items);
}

ZT_URL& ZT_URL::operator=(const ZT_URL& other) {
  if (&other == this) return *this;
  items.assign_items(other.items);
  stamp = other.stamp;
  return *this;
}

ZT_Result ZT_URL::read(ZT_Opcode& opcode, ZT_File& file) {
  stamp = file.take_stamp();
  // The null pointer tells read_items that this opcode has no "<id>" element.
  return read_items(opcode, file, items, nullptr, read_complete);
}

ZT_Result ZT_URL::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  ZT_TRY(opcode.skip_to_closing_paren(file));
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_URL::write(ZT_File& file) {
  return write_items(file, "(URL", items, -1);
}

bool ZT_URL::compare(const ZT_Attribute& other_attribute) const {
  if (other_attribute.object_id() != ZT_Id::ZT_URL) return false;
  const auto& other = static_cast<const ZT_URL&>(other_attribute);
  // An equal stamp with an equal count settles the matter without comparing strings. Otherwise the
  // lists decide, so links that were read separately can still be equal.
  if (stamp == other.stamp && items.count() == other.items.count()) return true;
  return items == other.items;
}

ZT_Result ZT_URL::sync(ZT_File& file) {
  if (compare(std::as_const(file.rendition()).url())) return ZT_Result::Ok;
  // The rendition is updated before the write, so a following sync with the same links finds them
  // current and writes nothing.
  ZT_TRY(guarded([&] { file.rendition().url() = *this; }));
  return write(file);
}

ZT_Result ZT_URL::default_action(ZT_URL& url, ZT_File& file) {
  return guarded([&] { file.rendition().url() = url; });
}

// ---- ZT_Attribute_URL ----

ZT_Attribute_URL::ZT_Attribute_URL(const ZT_Attribute_URL& other)
    : ZT_Object_Of(other), ZT_URL_Reader(), stamp(other.stamp), attribute_id(other.attribute_id) {
  items.assign_items(other.items);
}

ZT_Attribute_URL& ZT_Attribute_URL::operator=(const ZT_Attribute_URL& other) {
  if (&other == this) return *this;
  items.assign_items(other.items);
  stamp = other.stamp;
  attribute_id = other.attribute_id;
  return *this;
}

// Restarting next_index makes the next item read from an old-form stream number 0 again.
void ZT_Attribute_URL::clear() {
  items.remove_all();
  attribute_id = -1;
  next_index = 0;
}

ZT_Result ZT_Attribute_URL::read(ZT_Opcode& opcode, ZT_File& file) {
  stamp = file.take_stamp();
  // Passing the address of attribute_id is what enables the "<id>" element; the id is stored
  // straight into the member.
  return read_items(opcode, file, items, &attribute_id, read_complete);
}

ZT_Result ZT_Attribute_URL::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  ZT_TRY(opcode.skip_to_closing_paren(file));
  read_complete = true;
  return ZT_Result::Ok;
}

ZT_Result ZT_Attribute_URL::write(ZT_File& file) {
  return write_items(file, "(AttributeURL", items, attribute_id);
}

bool ZT_Attribute_URL::compare(const ZT_Attribute& other_attribute) const {
  if (other_attribute.object_id() != ZT_Id::ZT_Attribute_URL) return false;
  const auto& other = static_cast<const ZT_Attribute_URL&>(other_attribute);
  // Stricter than the comparison of ZT_URL: an equal stamp alone does not do, and equal links with
  // different stamps are unequal. The cheap tests come first, so the strings are compared last.
  return stamp == other.stamp && attribute_id == other.attribute_id && items.count() == other.items.count() &&
         items == other.items;
}

ZT_Result ZT_Attribute_URL::sync(ZT_File& file) {
  // The comparison is with a fresh object, whose stamp is -1 and whose list is empty, and not with
  // the rendition's current value. One that holds an item is therefore written on each sync.
  ZT_Attribute_URL fresh;
  fresh.attribute_id = ZT_Id::ZT_URL;
  if (compare(fresh)) return ZT_Result::Ok;
  ZT_TRY(guarded([&] { file.rendition().attribute_url() = *this; }));
  return write(file);
}

ZT_Result ZT_Attribute_URL::default_action(ZT_Attribute_URL& url, ZT_File& file) {
  return guarded([&] { file.rendition().attribute_url() = url; });
}
