// ZT_File lifecycle: construction, open and close in every mode, the stream tail check, the
// pending-drawable slot, the writer prologue, and the action callbacks generated from the class
// table.
#include "core/zt_file.h"

#include <cstring>
#include <new>
#include <typeinfo>

#include "core/zt_numbers.h"
#include "opcodes/zt_all_classes.h"

#define ZT_DEFINE_DISPATCH(name, id, type)                    \
  ZT_Result zt_dispatch_action(name& object, ZT_File& file) { \
    return file.call_action(object);                          \
  }
ZT_ACTION_CLASSES(ZT_DEFINE_DISPATCH)
#undef ZT_DEFINE_DISPATCH

namespace {

template <class T>
std::unique_ptr<T> make_or_throw() {
  std::unique_ptr<T> p(new (std::nothrow) T());
  if (!p) throw ZT_Result(ZT_Result::Out_Of_Memory);
  return p;
}

}  // namespace

ZT_Uncompressed_Section::ZT_Uncompressed_Section(ZT_File& file)
    : m_file(file), m_saved(file.heuristics().allow_compression) {
  file.heuristics().allow_compression = false;
}

ZT_Uncompressed_Section::~ZT_Uncompressed_Section() {
  m_file.heuristics().allow_compression = m_saved;
}

ZT_File::ZT_File()
    :
#define ZT_INIT_ACTION(name, id, type) m_action_##name(&name::default_action),
      ZT_ACTION_CLASSES(ZT_INIT_ACTION)
#undef ZT_INIT_ACTION
          m_close(&default_close),
      m_end_seek(&default_end_seek),
      m_open(&default_open),
      m_read(&default_read),
      m_seek(&default_seek),
      m_tell(&default_tell),
      m_write(&default_write) {
  m_heuristics.target_version = major_version() * 100 + minor_version();
  m_rendition = make_or_throw<ZT_Rendition>();
  m_layer_list = make_or_throw<ZT_Layer_List>();
  m_object_node_list = make_or_throw<ZT_Object_Node_List>();
  m_dash_pattern_list = make_or_throw<ZT_Dash_Pattern_List>();
  m_directory = make_or_throw<ZT_Directory>();
}

ZT_File::~ZT_File() {
  if (close() == ZT_Result::Version_Too_Old) {
    // The stream is closed all the same: a written one is finished as Write finishes it.
    m_mode = m_mode == Read_Through_Directory ? Read : Write;
    static_cast<void>(close());  // a destructor has no one to tell
  }
  if (m_heuristics.caller_owns_objects) (void)m_current_object.release();
}

void ZT_File::set_filename(const char16_t* name) {
  int32_t length = 0;
  while (name && name[length]) ++length;
  ZT_Result r = m_filename.set_from_unicode(length, name);
  if (r != ZT_Result::Ok) throw r;
}

ZT_Result ZT_File::set_number_format(const char* format) {
  if (!zt_is_double_format(format) || std::strlen(format) >= sizeof m_number_format)
    return ZT_Result::Not_Supported;
  std::strcpy(m_number_format, format);
  return ZT_Result::Ok;
}

void ZT_File::set_stream_callbacks(ZT_Stream_Action open, ZT_Stream_Action close, ZT_Stream_Read read,
                                   ZT_Stream_Write write, ZT_Stream_Seek seek, ZT_Stream_Action end_seek,
                                   ZT_Stream_Tell tell) {
  m_open = open;
  m_close = close;
  m_read = read;
  m_write = write;
  m_seek = seek;
  m_end_seek = end_seek;
  m_tell = tell;
}

void ZT_File::set_current_object(ZT_Object* object) {
  (void)m_current_object.release();
  m_current_object.reset(object);
}

void ZT_File::reset_read_state() {
  m_count_stage = m_integer_stage = m_double_stage = m_point_stage = m_box_stage = m_color_stage = 0;
  m_hex_index = m_hex_whitespace = 0;
  m_brace_stage = m_brace_size = 0;
  m_member_list_depth = 0;
  m_last_node_number = -1;
  m_shared_loop_counter = 0;
  m_integer_value = 0;
  m_integer_sign = 1;
}

ZT_Result ZT_File::open() {
  m_objects_read = 0;
  m_pending.reset();  // normally empty already: close deletes it
  m_current_point = ZT_Logical_Point{};
  m_header_seen = false;
  m_opcode.reset();
  reset_read_state();
  m_own_steps = typeid(*this) == typeid(ZT_File);
  ZT_TRY(m_open(*this));
  if (m_mode == Write || m_mode == Write_With_Directory) {
    ZT_TVQ_Header header;
    return header.write(*this);
  }
  m_statistics.reset(new (std::nothrow) ZT_File_Stats(*this));
  if (!m_statistics) return ZT_Result::Out_Of_Memory;
  if (m_mode == Read_Through_Directory) return read_directory();
  if (m_mode == Append) {
    ZT_Result r = open_for_append();
    if (r != ZT_Result::Ok) {
      // A failed append leaves the stream as it was: closed without writing an end marker.
      m_mode = Read;
      static_cast<void>(close());  // the caller hears the append's failure
    }
    return r;
  }
  return ZT_Result::Ok;
}

ZT_Result ZT_File::open_for_append() {
  // Every object is read and processed, so the renditions, the lists and the directory hold
  // the state at the end of the stream. A stream that does not end cleanly is not appended to.
  ZT_Result r = ZT_Result::Ok;
  do r = handle_next_object();
  while (r == ZT_Result::Ok);
  // Bytes a zlib block read past its end are no longer wanted: writing starts at a seek.
  restore_own_callbacks();
  m_leftover.release();
  if (r != ZT_Result::End_Of_Stream)
    return r == ZT_Result::Need_More_Data ? ZT_Result(ZT_Result::Corrupt_Data) : r;
  if (target_version() < 55) return ZT_Result::Open_Failed;
  // Without a directory the saved position is the start of the stream, where appending
  // would overwrite everything: refuse instead.
  if (m_directory->offset <= 0) return ZT_Result::Open_Failed;
  ZT_TRY(m_end_seek(*this));
  ZT_TRY(seek_to_saved_position());
  bool binary = true;
  int32_t tail = 0;
  ZT_TRY(check_end_marker(binary, tail));
  m_heuristics.allow_binary_data = binary;
  return seek_to_saved_position();
}

ZT_Result ZT_File::read_directory() {
  ZT_TRY(read_next_object());
  if (target_version() < 55) return ZT_Result::Open_Failed;
  bool binary = true;
  int32_t tail = 0;
  ZT_TRY(check_end_marker(binary, tail));
  m_heuristics.allow_binary_data = binary;
  // What follows is read from wherever the stream is positioned, not from bytes read ahead.
  auto positioned = [this] { m_read_ahead.forget_held(); };
  ZT_TRY(m_end_seek(*this));
  int32_t moved = 0;
  ZT_TRY(m_seek(*this, -tail, moved));
  if (moved != -tail) return ZT_Result::Open_Failed;
  positioned();
  uint32_t directory_offset = 0;
  if (binary) {
    uint8_t raw[4];
    ZT_TRY(read(4, raw));
    directory_offset = zt_get_u32(raw);
  } else {
    ZT_TRY(read_ascii_uint32(directory_offset));
    ZT_TRY(m_read_ahead.skip(1));  // drops the ")" the number reader put back
  }
  if (directory_offset > static_cast<uint32_t>(INT32_MAX)) return ZT_Result::Open_Failed;
  ZT_TRY(m_end_seek(*this));
  int32_t position = -1;
  ZT_TRY(m_tell(*this, position));
  if (position == -1) return ZT_Result::Open_Failed;
  const int32_t distance = static_cast<int32_t>(directory_offset) - position;
  ZT_TRY(m_seek(*this, distance, moved));
  if (moved != distance) return ZT_Result::Open_Failed;
  positioned();
  ZT_Opcode opcode;
  ZT_TRY(opcode.read_opcode(*this, false));
  const bool is_directory =
      opcode.form() == ZT_Opcode::Extended_Binary ? opcode.binary_code() == 0x0160 : opcode.is("(Directory");
  if (!is_directory) return ZT_Result::Corrupt_Data;
  m_directory->clear();
  ZT_TRY(m_directory->read(opcode, *this));
  // The directory read its own offset; the stream goes back there.
  ZT_TRY(seek_to_saved_position());
  positioned();
  // The read loop reads the directory opcode again from here, at the top level.
  m_parenthesis_depth = 0;
  m_opcode.reset();
  return ZT_Result::Ok;
}

ZT_Result ZT_File::check_end_marker(bool& binary, int32_t& tail_length) {
  binary = true;
  int32_t start = -1;
  ZT_TRY(m_tell(*this, start));
  if (start == -1) return ZT_Result::Open_Failed;
  static const char* const tails[6] = {
      ")\r\n(EndOfTVQ)\r\n",     "}\r\n(EndOfTVQ)\r\n", ")\r\r\n(EndOfTVQ)\r\r\n",
      "}\r\r\n(EndOfTVQ)\r\r\n", ")(EndOfTVQ)\r\n",     "}(EndOfTVQ)\r\n",
  };
  for (int pair = 0; pair < 3; ++pair) {
    const int32_t length = static_cast<int32_t>(std::strlen(tails[2 * pair]));
    ZT_TRY(m_end_seek(*this));
    int32_t moved = 0;
    ZT_TRY(m_seek(*this, -length, moved));
    if (moved != -length) return ZT_Result::Open_Failed;
    char tail[24];
    int32_t got = 0;
    ZT_TRY(m_read(*this, length, got, tail));
    if (got != length) return ZT_Result::Open_Failed;
    if (std::memcmp(tail, tails[2 * pair], static_cast<size_t>(length)) == 0) {
      binary = false;
      tail_length = length + 11;
      break;
    }
    if (std::memcmp(tail, tails[2 * pair + 1], static_cast<size_t>(length)) == 0) {
      binary = true;
      tail_length = length + 4;
      break;
    }
  }
  int32_t position = -1;
  ZT_TRY(m_tell(*this, position));
  if (position == -1) return ZT_Result::Open_Failed;
  int32_t moved = 0;
  ZT_TRY(m_seek(*this, start - position, moved));
  if (moved != start - position) return ZT_Result::Open_Failed;
  return ZT_Result::Ok;
}

ZT_Result ZT_File::seek_to_saved_position() {
  ZT_TRY(m_end_seek(*this));
  int32_t position = -1;
  ZT_TRY(m_tell(*this, position));
  if (position == -1) return ZT_Result::Internal_Error;
  const int32_t saved = m_directory->offset;
  int32_t moved = 0;
  ZT_TRY(m_seek(*this, saved - position, moved));
  if (moved != saved - position) return ZT_Result::Internal_Error;
  ZT_TRY(m_tell(*this, position));
  return position == saved ? ZT_Result::Ok : ZT_Result::Internal_Error;
}

ZT_Result ZT_File::close() {
  if (m_stream_handle == nullptr || m_mode == Closed) return ZT_Result::Ok;
  const bool saved_compression = m_heuristics.allow_compression;
  const bool directory_mode =
      m_mode == Write_With_Directory || m_mode == Read_Through_Directory || m_mode == Append;
  if (directory_mode && target_version() < 55) return ZT_Result::Version_Too_Old;
  ZT_Result first = ZT_Result::Ok;
  // Keeps the first failure for the caller; true when this step succeeded.
  auto note = [&first](ZT_Result r) {
    if (first == ZT_Result::Ok && r != ZT_Result::Ok) first = r;
    return r.ok();
  };
  if (m_mode == Write || m_mode == Write_With_Directory || m_mode == Append) {
    note(flush_pending_drawable());
    if (target_version() >= 55 && target_version() < 600) note(m_directory->write(*this));
    m_heuristics.allow_compression = false;
    if (m_compressor) note(end_compressed_block());
    if (note(flush_pending_drawable())) {
      ZT_End_Of_TVQ end;
      note(end.write(*this));
    }
    note(flush_output());
    note(m_directory->patch_block_refs(*this));
  }
  note(m_close(*this));
  m_mode = Closed;
  m_read_ahead.reset();
  m_bytes_read_at_object_start = 0;
  m_parenthesis_depth = 0;
  if (m_heuristics.caller_owns_objects) (void)m_current_object.release();
  m_current_object.reset();
  // Nothing of this stream survives into the next one: the pending drawable (also one whose
  // dump failed), the buffers, and the attributes the stream had reached.
  m_pending.reset();
  m_gathering.release();
  m_decompressor.reset();
  m_statistics.reset();
  m_rendition.reset(new (std::nothrow) ZT_Rendition());
  if (!m_rendition) {
    note(ZT_Result::Out_Of_Memory);
    m_rendition = make_or_throw<ZT_Rendition>();
  }
  m_target_rendition.changed = ~0u;
  m_blockref_settled = false;
  m_target_rendition.rendering_options().changed = 0x1Fu;
  m_heuristics.allow_compression = saved_compression;
  m_compression_opcode = 0;
  m_in_quote = m_escape = false;
  m_quote_character = 0;
  m_directory->clear();
  restore_own_callbacks();
  m_leftover.release();
  m_layer_list->remove_all();
  m_object_node_list->remove_all();
  m_dash_pattern_list->remove_all();
  m_header_seen = false;
  m_opcode.reset();
  reset_read_state();
  return first;
}

ZT_Logical_Point ZT_File::to_absolute(const ZT_Logical_Point& delta) {
  m_current_point.x =
      static_cast<int32_t>(static_cast<uint32_t>(m_current_point.x) + static_cast<uint32_t>(delta.x));
  m_current_point.y =
      static_cast<int32_t>(static_cast<uint32_t>(m_current_point.y) + static_cast<uint32_t>(delta.y));
  return m_current_point;
}

ZT_Logical_Point ZT_File::to_relative(const ZT_Logical_Point& point) {
  ZT_Logical_Point delta;
  delta.x = static_cast<int32_t>(static_cast<uint32_t>(point.x) - static_cast<uint32_t>(m_current_point.x));
  delta.y = static_cast<int32_t>(static_cast<uint32_t>(point.y) - static_cast<uint32_t>(m_current_point.y));
  m_current_point = point;
  return delta;
}

void ZT_File::points_to_absolute(int32_t count, ZT_Logical_Point* points) {
  if (!m_own_steps) {
    for (int32_t i = 0; i < count; ++i) points[i] = to_absolute(points[i]);
    return;
  }
  uint32_t x = static_cast<uint32_t>(m_current_point.x), y = static_cast<uint32_t>(m_current_point.y);
  for (int32_t i = 0; i < count; ++i) {
    x += static_cast<uint32_t>(points[i].x);
    y += static_cast<uint32_t>(points[i].y);
    points[i] = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
  }
  m_current_point = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

void ZT_File::points_to_relative(int32_t count, ZT_Logical_Point* points) {
  if (!m_own_steps) {
    for (int32_t i = 0; i < count; ++i) points[i] = to_relative(points[i]);
    return;
  }
  ZT_Logical_Point at = m_current_point;
  for (int32_t i = 0; i < count; ++i) {
    const ZT_Logical_Point point = points[i];
    points[i] = {static_cast<int32_t>(static_cast<uint32_t>(point.x) - static_cast<uint32_t>(at.x)),
                 static_cast<int32_t>(static_cast<uint32_t>(point.y) - static_cast<uint32_t>(at.y))};
    at = point;
  }
  m_current_point = at;
}

ZT_Result ZT_File::pend_drawable(ZT_Drawable& drawable) {
  if (!m_heuristics.allow_drawable_merging) return drawable.dump(*this);
  if (ZT_Drawable* pending = m_pending.get()) {
    if (pending->object_id() == drawable.object_id()) {
      try {
        if (pending->merge(drawable)) return ZT_Result::Ok;
      } catch (const ZT_Result& failure) {
        return failure;
      }
    }
    ZT_TRY(dump_pending_drawable());
  }
  return drawable.delay(*this);
}

ZT_Result ZT_File::flush_pending_drawable() {
  ZT_TRY(dump_pending_drawable());
  return flush_output();
}

ZT_Result ZT_File::write_full_prologue() {
  ZT_TRY(dump_pending_drawable());
  // Both block references change only through their renditions' mutable accessors, which set
  // the bit: with neither set since they were last found equal there is nothing to compare.
  if (m_blockref_settled && !(m_target_rendition.changed & blockref_bit) &&
      !(rendition().changed & blockref_bit))
    return m_target_rendition.sync(*this, 0);
  (void)m_target_rendition.blockref();
  const ZT_Result r = m_target_rendition.sync(*this, blockref_bit);
  rendition().changed &= ~blockref_bit;
  m_blockref_settled = r == ZT_Result::Ok;
  return r;
}
