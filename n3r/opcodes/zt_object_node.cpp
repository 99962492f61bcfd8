// Object nodes: the named long form on first use, the three short forms after it, and the file's
// node list that remembers which numbers the stream has introduced.
#include "opcodes/zt_object_node.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "core/zt_file.h"

namespace {

// Constructors and the assignment operator have no result to return, so a failed string copy
// leaves them as a thrown ZT_Result. Code that copies nodes and itself returns a ZT_Result has to
// catch it, as write() and default_action() do.
void copy_name(ZT_String& to, const ZT_String& from) {
  const ZT_Result r = (to = from);
  if (r != ZT_Result::Ok) throw r;
}

}  // namespace

// A null name counts as length 0 and gives an empty name; otherwise the text up to its terminating
// zero is taken.
ZT_Object_Node::ZT_Object_Node(int32_t node_number, const char16_t* node_name, int32_t node_stamp)
    : number(node_number), stamp(node_stamp) {
  int32_t length = 0;
  while (node_name && node_name[length]) ++length;
  const ZT_Result r = name.set_from_unicode(length, node_name);
  if (r != ZT_Result::Ok) throw r;
}

// The ZT_Item base is default-built rather than copied, so the copy does not take over the
// source's links in a node list. An unfinished read is not carried over either: read_stage starts
// at 0.
ZT_Object_Node::ZT_Object_Node(const ZT_Object_Node& other)
    : ZT_Item(),
      ZT_Object_Of(other),
      number(other.number),
      last_written_number(other.last_written_number),
      stamp(other.stamp) {
  copy_name(name, other.name);
}

ZT_Object_Node& ZT_Object_Node::operator=(const ZT_Object_Node& other) {
  if (&other == this) return *this;
  stamp = other.stamp;
  number = other.number;
  copy_name(name, other.name);
  return *this;
}

ZT_Result ZT_Object_Node::write(ZT_File& file) {
  // A drawable still waiting belongs to the node in force before this one, so it must reach the
  // stream first. This happens even for targets that get no node opcode.
  ZT_TRY(file.dump_pending_drawable());
  if (file.target_version() < 600) return ZT_Result::Ok;
  // An unnamed node takes the short form even on first use and is not listed, so a later named
  // node with the same number still gets its long form.
  if (file.object_node_list().find(number) || name.length() == 0) {
    if (file.heuristics().allow_binary_data) {
      // The reader adds a step to the node it read last, so the step counts from the node this
      // stream sent last, whichever object sent it. A fresh object sends its number whole.
      const int32_t base = file.last_node_number();
      const bool relative = last_written_number >= 0 && base >= 0;
      // 64 bits are needed because the difference can leave the int32 range: number 2147483647
      // with base -1 gives 2147483648.
      const int64_t step = int64_t(number) - base;
      // With base 7, number 8 is the single byte 0x0E, number 5 is 'n' with -2, and number 40000
      // is 'N' with the whole number. A repeated number is 'n' with 0. The bounds are strict, so a
      // step of -32768 also goes out as 'N'.
      if (step == 1 && relative) {
        ZT_TRY(file.write_byte(0x0E));
      } else if (step > -32768 && step < 32768 && relative) {
        ZT_TRY(file.write_byte('n'));
        ZT_TRY(file.write_uint16(static_cast<uint16_t>(static_cast<int16_t>(step))));
      } else {
        ZT_TRY(file.write_byte('N'));
        ZT_TRY(file.write_int32(number));
      }
    } else {
      ZT_TRY(file.write_line_start());
      ZT_TRY(file.write_text("(Node "));
      ZT_TRY(file.write_ascii_int(number));
      ZT_TRY(file.write_text(")"));
    }
  } else {
    ZT_TRY(file.write_line_start());
    ZT_TRY(file.write_text("(Node "));
    ZT_TRY(file.write_ascii_int(number));
    ZT_TRY(file.write_text(" "));
    ZT_TRY(name.write(file));
    ZT_TRY(file.write_text(")"));
    try {
      // The node is listed only after its closing parenthesis is written. If an earlier write
      // fails, the number stays unlisted and the next attempt sends the name again.
      file.object_node_list().add_object_node(*this);
    } catch (const ZT_Result& failure) {
      return failure;
    }
  }
  // Reached only when the opcode went out in full. The file's value is the base for the next step,
  // while the object's own value only decides whether a step may be used at all.
  last_written_number = number;
  file.last_node_number() = number;
  return ZT_Result::Ok;
}

ZT_Result ZT_Object_Node::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() == ZT_Opcode::Extended_ASCII) {
    switch (read_stage) {
      ZT_STAGE(read_stage, 0, file.read_ascii_int32(number))
      ZT_STAGE(read_stage, 1, name.read(file))
      ZT_STAGE(read_stage, 2, opcode.skip_to_closing_paren(file))
      default:
        break;
    }
    // Stage 3 means that number, name and closing parenthesis are all behind; any other value here
    // is a stage the switch does not know.
    if (read_stage != 3) return ZT_Result::Internal_Error;
    read_stage = 0;
  } else if (opcode.form() == ZT_Opcode::Single_Byte) {
    // The steps count from the node the stream carried last, wherever it stood (a macro body
    // included); before the first, from the current node.
    const int32_t current = file.last_node_number() >= 0
                                ? file.last_node_number()
                                : std::as_const(file.rendition()).object_node().number;
    switch (opcode.token()[0]) {
      case 0x0E:
        // The sum is made unsigned so that a current number of 2147483647 wraps instead of
        // overflowing a signed integer.
        number = static_cast<int32_t>(static_cast<uint32_t>(current) + 1u);
        break;
      case 'N': {
        uint8_t b[4];
        ZT_TRY(file.read(4, b));
        number = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                                      uint32_t(b[3]) << 24);
        break;
      }
      case 'n': {
        uint8_t b[2];
        ZT_TRY(file.read(2, b));
        // The low byte comes first and the sign is kept: bytes FE FF are -2, so from current
        // number 41 the node becomes 39.
        const int16_t step = static_cast<int16_t>(uint16_t(b[0]) | uint16_t(b[1]) << 8);
        number = static_cast<int32_t>(static_cast<uint32_t>(current) + static_cast<uint32_t>(int32_t(step)));
        break;
      }
      default:
        return ZT_Result::Wrong_Opcode_Form;
    }
  } else {
    return ZT_Result::Wrong_Opcode_Form;
  }
  file.last_node_number() = number;
  read_complete = true;
  return ZT_Result::Ok;
}

// Passes over exactly the bytes read() would take for each form (none, four or two), and leaves
// number and name untouched. A new form must be added to both.
ZT_Result ZT_Object_Node::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() == ZT_Opcode::Extended_ASCII) {
    ZT_TRY(opcode.skip_to_closing_paren(file));
  } else if (opcode.form() == ZT_Opcode::Single_Byte) {
    switch (opcode.token()[0]) {
      case 0x0E:
        break;
      case 'N':
        ZT_TRY(file.skip(4));
        break;
      case 'n':
        ZT_TRY(file.skip(2));
        break;
      default:
        return ZT_Result::Wrong_Opcode_Form;
    }
  } else {
    return ZT_Result::Wrong_Opcode_Form;
  }
  read_complete = true;
  return ZT_Result::Ok;
}

// The id test must come before the cast. last_written_number is left out because it is writing
// state and not part of what the node says.
bool ZT_Object_Node::compare(const ZT_Attribute& other_attribute) const {
  if (other_attribute.object_id() != ZT_Id::ZT_Object_Node) return false;
  const auto& other = static_cast<const ZT_Object_Node&>(other_attribute);
  return stamp == other.stamp && number == other.number && name.equals(other.name, true);
}

ZT_Result ZT_Object_Node::sync(ZT_File& file) {
  return zt_sync_attribute(*this, file.rendition().object_node(), file);
}

ZT_Result ZT_Object_Node::default_action(ZT_Object_Node& node, ZT_File& file) {
  try {
    file.rendition().object_node() = node;
    file.object_node_list().add_object_node(node);
  } catch (const ZT_Result& failure) {
    return failure;
  }
  return ZT_Result::Ok;
}

// ---- ZT_Object_Node_List ----

ZT_Result ZT_Object_Node_List::write(ZT_File& file) {
  ZT_TRY(file.write_prologue());
  return ZT_Result::Internal_Error;
}

void ZT_Object_Node_List::add_object_node(const ZT_Object_Node& node) {
  // The unique_ptr owns the copy until it is linked, so a throwing name copy frees it and leaves
  // the list as it was.
  std::unique_ptr<ZT_Object_Node> item(new (std::nothrow) ZT_Object_Node());
  if (!item) throw ZT_Result(ZT_Result::Out_Of_Memory);
  *item = node;
  // Assignment deliberately skips this field, so it is copied separately.
  item->last_written_number = node.last_written_number;
  item->next = head;
  item->previous = nullptr;
  head = item.release();
  if (tail == nullptr) tail = head;
}

// The search runs from the head, so when a number was added twice the later node wins. The list
// keeps ownership of the result.
const ZT_Object_Node* ZT_Object_Node_List::find(int32_t number) const {
  for (const ZT_Item* item = head; item; item = item->next) {
    const auto* node = static_cast<const ZT_Object_Node*>(item);
    if (node->number == number) return node;
  }
  return nullptr;
}

const ZT_Object_Node* ZT_Object_Node_List::find(const ZT_String& name) const {
  for (const ZT_Item* item = head; item; item = item->next) {
    const auto* node = static_cast<const ZT_Object_Node*>(item);
    if (node->name.equals(name, true)) return node;
  }
  return nullptr;
}

// The list is in order of arrival, not of number, so it is walked to the end: 4, 9, 2 gives 9.
int32_t ZT_Object_Node_List::largest_number() const {
  int32_t largest = -1;
  for (const ZT_Item* item = head; item; item = item->next)
    largest = std::max(largest, static_cast<const ZT_Object_Node*>(item)->number);
  return largest;
}
