// The informational opcodes (writer, resumable reader, default actions and the old-creator
// check) and the drawing information's sync of its changed members.
#include "core/zt_drawing_info.h"

#include <string_view>

#include "core/zt_file.h"

namespace {

// Creator texts of old releases of the host application, whose plots gave millimetre paper in
// inch numbers.
constexpr std::string_view old_creators[] = {
    "Vexo Design Review Release 1",
    "Vexo Designer Release 14.0",
    "Vexo Draft Viewer 2.0 R1",
    "Vexo Map Release 3 Beta",
};
// Pins the length of each text, so an edit that adds or drops a character stops the build.
static_assert(old_creators[0].size() == 28 && old_creators[1].size() == 26 && old_creators[2].size() == 24 &&
              old_creators[3].size() == 23);

}  // namespace

ZT_Result ZT_Informational::write_opcode(ZT_File& file, const char* token) {
  if (text.length() == 0) return ZT_Result::Ok;
  ZT_TRY(zt_write_metadata_opening(file, token));
  ZT_TRY(text.write(file, false));
  return file.write_text(")");
}

ZT_Result ZT_Informational::read(ZT_Opcode& opcode, ZT_File& file) {
  if (opcode.form() != ZT_Opcode::Extended_ASCII) return ZT_Result::Wrong_Opcode_Form;
  // The stage is kept between calls, so a read that was interrupted goes on from the same step.
  switch (m_read_stage) {
    ZT_STAGE(m_read_stage, 0, file.skip_blanks())
    ZT_STAGE(m_read_stage, 1, text.read(file))
    case 2:
      // Whatever stands between the text and the closing parenthesis is passed over.
      ZT_TRY(opcode.skip_to_closing_paren(file));
      m_read_stage = 0;
      [[fallthrough]];
    default:
      read_complete = true;
      return ZT_Result::Ok;
  }
}

ZT_Result ZT_Informational::skip_operands(ZT_Opcode& opcode, ZT_File& file) {
  return opcode.skip_to_closing_paren(file);
}

ZT_Result ZT_Informational::detect_old_creator(const ZT_Informational& object, ZT_File& file) {
  if (object.object_id() != ZT_Id::ZT_Creator || object.text.length() == 0) return ZT_Result::Ok;
  bool found = false;
  if (object.text.encoding() == ZT_String::Ascii) {
    const std::string_view creator(object.text.ascii(), static_cast<size_t>(object.text.length()));
    // A substring search, so an old text also matches with other words before or after it.
    for (std::string_view old : old_creators) found = found || creator.find(old) != std::string_view::npos;
  } else {
    const std::u16string_view creator(object.text.unicode(), static_cast<size_t>(object.text.length()));
    for (std::string_view old : old_creators) {
      // The old texts are plain ASCII, so widening each character gives its UTF-16 form.
      const std::u16string wide(old.begin(), old.end());
      found = found || creator.find(wide) != std::u16string_view::npos;
    }
  }
  // The mark is only ever set here; a later creator text that names no old release does not take
  // it back.
  if (found) file.heuristics().old_creator = true;
  return ZT_Result::Ok;
}

#define ZT_DEFINE_INFORMATIONAL_ACTION(name, token, member, bit) \
  ZT_Result name::default_action(name& object, ZT_File& file) {  \
    ZT_Drawing_Info& info = file.rendition().drawing_info();     \
    info.changed |= (bit);                                       \
    const ZT_Result r = (info.member.text = object.text);        \
    if (r != ZT_Result::Ok) throw r;                             \
    return detect_old_creator(object, file);                     \
  }
// Makes one default action for each row of the table: a title sets bit 0x2000 and copies its text
// into info.title. The bit is set before the copy, so it stays set even when the copy throws.
ZT_INFORMATIONAL_CLASSES(ZT_DEFINE_INFORMATIONAL_ACTION)
#undef ZT_DEFINE_INFORMATIONAL_ACTION

ZT_Result ZT_Drawing_Info::sync(ZT_File& file) {
  // The bits are copied first, so nothing a member's write does to `changed` can alter which
  // members are written.
  const uint32_t bits = changed;
  auto write_if = [&](uint32_t bit, ZT_Object& member) {
    if (bits & bit) (void)member.write(file);
  };
  // The order of these calls is the order in the stream, not that of the bit values: 0x2009 writes
  // the creator (0x0008), then the description (0x0001), then the title (0x2000).
  write_if(0x0002u, author);
  write_if(0x0004u, comments);
  write_if(0x0008u, creator);
  write_if(0x0010u, creation_time);
  write_if(0x0001u, description);
  write_if(0x0020u, modification_time);
  write_if(0x0040u, source_filename);
  write_if(0x0080u, source_creation_time);
  write_if(0x0100u, source_modification_time);
  write_if(0x0200u, named_views);
  write_if(0x0400u, units);
  write_if(0x0800u, copyright);
  write_if(0x1000u, keywords);
  write_if(0x2000u, title);
  write_if(0x4000u, subject);
  // Cleared whether or not the writes succeeded, so a member is written again only after its bit
  // has been set anew.
  changed = 0;
  return ZT_Result::Ok;
}
