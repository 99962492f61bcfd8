// The timestamp opcodes and the embed opcode: their text writers, resumable readers and the
// default actions that keep timestamps in the current rendition's drawing information.
#include "core/zt_timestamp.h"

#include <algorithm>
#include <new>
#include <string>

#include "core/zt_drawing_info.h"
#include "core/zt_file.h"

namespace {

// A text operand whose form follows its encoding: bare or quoted 8-bit, UTF-16, else "''".
ZT_Result write_text_operand(ZT_File& file, const ZT_String& text, bool force_quotes) {
  return text.write(file, force_quotes);
}

}  // namespace

// The opening parenthesis is left for the caller to close: with the token "Created" the stream
// gets "(Created ", and write_timestamp adds ")" after its operands.
ZT_Result zt_write_metadata_opening(ZT_File& file, const char* token) {
  ZT_TRY(file.write_prologue());
  ZT_TRY(file.write_line_start());
  ZT_TRY(file.write_text("("));
  ZT_TRY(file.write_text(token));
  return file.write_text(" ");
}

// Takes over the two texts and the time and nothing else: read_complete and m_read_stage of the
// target stay as they are. A failed text copy leaves as an exception, because an assignment has no
// result to return it in.
ZT_Timestamp& ZT_Timestamp::operator=(const ZT_Timestamp& other) {
  if (&other == this) return *this;
  ZT_Result r = (first_text = other.first_text);
  if (r != ZT_Result::Ok) throw r;
  time = other.time;
  r = (second_text = other.second_text);
  if (r != ZT_Result::Ok) throw r;
  return *this;
}

// The operand order here must match the stages of read: the time at stage 1, the first text at 3,
// the second at 5, with the blanks between them skipped at 2 and 4. Quotes are not forced, so each
// text picks its own form.
ZT_Result ZT_Timestamp::write_timestamp(ZT_File& file, const char* token) {
  ZT_TRY(zt_write_metadata_opening(file, token));
  ZT_TRY(file.write_ascii_int(time));
  ZT_TRY(file.write_text(" "));
  ZT_TRY(write_text_operand(file, first_text, false));
  ZT_TRY(file.write_text(" "));
  ZT_TRY(write_text_operand(file, second_text, false));
  return file.write_text(")");
}

ZT_Result ZT_Timestamp::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  // The stage names the step to run next. A read that runs out of data at the second text enters
  // again at stage 5, with time and first_text already held, so the object must be kept between
  // the calls.
  switch (m_read_stage) {
    ZT_STAGE(m_read_stage, 0, file.skip_blanks())
    ZT_STAGE(m_read_stage, 1, file.read_ascii_int32(time))
    ZT_STAGE(m_read_stage, 2, file.skip_blanks())
    ZT_STAGE(m_read_stage, 3, first_text.read(file))
    ZT_STAGE(m_read_stage, 4, file.skip_blanks())
    ZT_STAGE(m_read_stage, 5, second_text.read(file))
    case 6:
      ZT_TRY(opcode.skip_to_closing_paren(file));
      // Cleared once the closing parenthesis has been consumed, so the same object can read
      // another opcode from its first operand.
      m_read_stage = 0;
      [[fallthrough]];
    // Reached by falling through from case 6; a stage outside 0 to 6 also lands here and counts as
    // complete.
    default:
      read_complete = true;
      return ZT_Result::Ok;
  }
}

ZT_Result ZT_Timestamp::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  return opcode.skip_to_closing_paren(file);
}

// Each expansion marks its own bit in the drawing information and copies the whole object into its
// own member. For ZT_Creation_Time that is bit 0x10 and creation_time, for ZT_Source_Creation_Time
// 0x80 and source_creation_time, so a reader of changed can tell the four apart.
#define ZT_DEFINE_TIMESTAMP_ACTION(name, token, member, bit)    \
  ZT_Result name::default_action(name& object, ZT_File& file) { \
    ZT_Drawing_Info& info = file.rendition().drawing_info();    \
    info.changed |= (bit);                                      \
    info.member = object;                                       \
    return ZT_Result::Ok;                                       \
  }
ZT_TIMESTAMP_CLASSES(ZT_DEFINE_TIMESTAMP_ACTION)
#undef ZT_DEFINE_TIMESTAMP_ACTION

// ---- embed ----

ZT_Result ZT_Embed::set_mime_type(const char* text, ZT_File& file) {
  // Runs once for each of the three parts and takes a stamp every time, so one set_mime_type uses
  // three stamps and the member keeps the last. A throw on a later part leaves the earlier ones
  // already set.
  auto set_part = [this, &file](ZT_String& part, const std::string& value) {
    stamp = file.take_stamp();
    const ZT_Result r = part.set_from_ascii(static_cast<int32_t>(value.size()), value.c_str());
    if (r != ZT_Result::Ok) throw r;
  };
  std::string whole, type, subtype, options;
  if (text != nullptr) {
    try {
      whole = text;
    } catch (const std::bad_alloc&) {
      return ZT_Result::Out_Of_Memory;
    }
    // Each part runs to the next separator that was found; a missing separator leaves its part
    // empty.
    const size_t slash = whole.find('/');
    // Just the first slash and the first semicolon separate. "image/png;q=1" has them at 5 and 9,
    // which gives "image", "png" and "q=1"; in "a/b/c" the second slash stays inside the subtype
    // "b/c".
    const size_t semicolon = whole.find(';');
    auto end_after = [&](size_t start) {
      size_t end = whole.size();
      // A separator before start has already been used and must not end this part: for the subtype
      // of "image/png;q=1" start is 6, so the slash at 5 is ignored and the semicolon at 9 ends
      // it.
      if (slash != std::string::npos && slash >= start) end = std::min(end, slash);
      if (semicolon != std::string::npos && semicolon >= start) end = std::min(end, semicolon);
      return whole.substr(start, end - start);
    };
    type = end_after(0);
    if (slash != std::string::npos) subtype = end_after(slash + 1);
    if (semicolon != std::string::npos) options = end_after(semicolon + 1);
  }
  // All parts are cut from the copy before the first member changes, so the caller's text may
  // point into mime_type itself.
  set_part(mime_type, type);
  set_part(mime_subtype, subtype);
  set_part(mime_options, options);
  return ZT_Result::Ok;
}

ZT_Result ZT_Embed::write(ZT_File& file) {
  // An empty part passes whatever its encoding, since it adds no characters to the operand.
  for (const ZT_String* part : {&mime_type, &mime_subtype, &mime_options})
    if (part->length() > 0 && part->encoding() != ZT_String::Ascii) return ZT_Result::Not_Supported;
  // The three parts share one quoted operand: a backslash or quote in them is escaped.
  auto raw = [&file](const ZT_String& part) -> ZT_Result {
    // After the check above, a part that is not 8-bit can only be empty here, so there is nothing
    // to write for it.
    if (part.encoding() != ZT_String::Ascii) return ZT_Result::Ok;
    for (const char* c = part.ascii(); *c; ++c) {
      // A quote inside a part would otherwise end the operand early: it's goes out as it\'s.
      if (*c == '\\' || *c == '\'') ZT_TRY(file.write_byte('\\'));
      ZT_TRY(file.write_byte(static_cast<uint8_t>(*c)));
    }
    return ZT_Result::Ok;
  };
  ZT_TRY(file.write_prologue());
  ZT_TRY(file.write_line_start());
  // The slash and the semicolon are written even around empty parts. Three empty parts give '/;',
  // which set_mime_type splits into three empty parts again.
  ZT_TRY(file.write_text("(Embed '"));
  ZT_TRY(raw(mime_type));
  ZT_TRY(file.write_text("/"));
  ZT_TRY(raw(mime_subtype));
  ZT_TRY(file.write_text(";"));
  ZT_TRY(raw(mime_options));
  ZT_TRY(file.write_text("' "));
  // The description and the file name are always quoted, with escapes.
  ZT_TRY(write_text_operand(file, description, true));
  ZT_TRY(file.write_text(" "));
  ZT_TRY(write_text_operand(file, filename, true));
  ZT_TRY(file.write_text(" "));
  // The reference goes out between quotes, with escapes; an empty one has no blank after it.
  switch (reference.encoding()) {
    case ZT_String::Ascii:
      ZT_TRY(file.write_quoted_string(reference.ascii(), true));
      ZT_TRY(file.write_text(" "));
      break;
    case ZT_String::Unicode:
      ZT_TRY(file.write_unicode_string(reference.unicode()));
      ZT_TRY(file.write_text(" "));
      break;
    // The pair of quotes holds the operand's place, so that stage 7 of read still finds a text
    // there.
    default:
      ZT_TRY(file.write_text("''"));
      break;
  }
  return file.write_text(")");
}

ZT_Result ZT_Embed::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  switch (m_read_stage) {
    ZT_STAGE(m_read_stage, 0, file.skip_blanks())
    case 1: {
      // The member first serves as the buffer for the whole "type/subtype;options" operand;
      // set_mime_type below then cuts it down to the type alone.
      ZT_TRY(mime_type.read(file));
      std::unique_ptr<char[]> narrow;
      const char* text = mime_type.ascii();
      if (mime_type.encoding() == ZT_String::Unicode) {
        try {
          // The splitting works on 8-bit text, so a UTF-16 operand is narrowed first. The buffer
          // belongs to narrow, which must outlive the use of text.
          narrow = ZT_String::to_ascii(mime_type.length(), mime_type.unicode());
        } catch (...) {
          return ZT_Result::Out_Of_Memory;
        }
        text = narrow.get();
      }
      std::string whole;
      if (text) whole = text;
      try {
        // set_mime_type fails in two ways, by returning Out_Of_Memory and by throwing the result
        // of a failed set; both leave this reader as a returned result.
        ZT_TRY(set_mime_type(text ? whole.c_str() : nullptr, file));
      } catch (const ZT_Result& failure) {
        return failure;
      }
      // Moved on by hand, after the split: an early return above keeps stage 1, so the next call
      // goes back to the MIME operand.
      m_read_stage = 2;
    }
      [[fallthrough]];
      ZT_STAGE(m_read_stage, 2, file.skip_blanks())
      ZT_STAGE(m_read_stage, 3, description.read(file))
      ZT_STAGE(m_read_stage, 4, file.skip_blanks())
      ZT_STAGE(m_read_stage, 5, filename.read(file))
      ZT_STAGE(m_read_stage, 6, file.skip_blanks())
      ZT_STAGE(m_read_stage, 7, reference.read(file))
    case 8:
      ZT_TRY(opcode.skip_to_closing_paren(file));
      m_read_stage = 0;
      [[fallthrough]];
    default:
      read_complete = true;
      return ZT_Result::Ok;
  }
}

ZT_Result ZT_Embed::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  return opcode.skip_to_closing_paren(file);
}
