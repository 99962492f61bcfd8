// ZT_File: one N3R stream being read or written. It owns the stream handle and the seven
// stream callbacks that move its bytes, the action callbacks of the read loop (one per opcode
// class), the mode and heuristics, two renditions (what the caller asks for, what the stream has
// reached), the object being read, the lists, the pending drawable, the compression state, the
// directory and the state of every resumable operand reader. Parts of that state with a life of
// their own are collaborators with their own headers: the output pieces, the read-ahead, the
// pending drawable, the object store; the leftover source and the write measure stand below.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "core/zt_classes.h"
#include "core/zt_fifo.h"
#include "core/zt_geometry.h"
#include "core/zt_numbers.h"
#include "core/zt_object.h"
#include "core/zt_object_store.h"
#include "core/zt_opcode.h"
#include "core/zt_output_pieces.h"
#include "core/zt_pending_slot.h"
#include "core/zt_read_ahead.h"
#include "core/zt_rendition.h"
#include "core/zt_result.h"
#include "core/zt_string.h"
#include "opcodes/zt_dash_pattern_list.h"

class ZT_Compressor;
class ZT_DeCompressor;
class ZT_Font_Metrics;
class ZT_File_Stats;

// The switches that steer writing (and a few marks set while reading).
class ZT_File_Heuristics {
public:
  virtual ~ZT_File_Heuristics() = default;
  bool allow_compression = false;
  bool allow_indexed_colors = true;
  bool allow_binary_data = true;
  bool allow_drawable_merging = true;
  bool apply_transform = false;
  bool transform_units = true;
  ZT_Transform transform;
  int32_t target_version = 601;
  bool caller_owns_objects = false;
  bool old_creator = false;
  bool n3r_header = false;
};

// Switches compression off for its lifetime and puts the heuristic back after: what is written
// meanwhile ends a running compressed block and stands uncompressed in the stream.
class ZT_Uncompressed_Section {
public:
  explicit ZT_Uncompressed_Section(ZT_File& file);
  ZT_Uncompressed_Section(const ZT_Uncompressed_Section&) = delete;
  ZT_Uncompressed_Section& operator=(const ZT_Uncompressed_Section&) = delete;
  ~ZT_Uncompressed_Section();

private:
  ZT_File& m_file;
  bool m_saved;
};

// The stream callbacks; each receives the file first. A read may deliver fewer bytes than
// wanted with result Ok.
using ZT_Stream_Action = ZT_Result (*)(ZT_File& file);
using ZT_Stream_Read = ZT_Result (*)(ZT_File& file, int32_t wanted, int32_t& got, void* buffer);
using ZT_Stream_Seek = ZT_Result (*)(ZT_File& file, int32_t distance, int32_t& moved);
using ZT_Stream_Tell = ZT_Result (*)(ZT_File& file, int32_t& position);
using ZT_Stream_Write = ZT_Result (*)(ZT_File& file, int32_t count, const void* bytes);

// The bytes a zlib decompressor read past its block, served to the reader before the stream's
// own: while any are held the file's read, seek and end-seek callbacks are the leftover ones,
// and the stream's own are kept here until they are put back.
class ZT_Leftover_Source {
public:
  int32_t count() const { return m_bytes.count(); }
  // The bytes go in front of those held (they were read before them).
  ZT_Result add_front(int32_t count, const uint8_t* bytes) { return m_bytes.add_front(count, bytes); }
  void pop(int32_t count, uint8_t* out) { m_bytes.pop(count, out); }
  void remove(int32_t count) { m_bytes.remove(count); }
  void clear() { m_bytes.clear(); }
  // Forgets the bytes and gives their memory back.
  void release() { m_bytes.release(); }
  // Puts the leftover callbacks in place of the stream's own, which are kept (nothing happens
  // while they are in place already).
  void install(ZT_Stream_Read& read, ZT_Stream_Seek& seek, ZT_Stream_Action& end_seek,
               ZT_Stream_Read own_read, ZT_Stream_Seek own_seek, ZT_Stream_Action own_end_seek) {
    if (m_saved_read != nullptr) return;
    m_saved_read = std::exchange(read, own_read);
    m_saved_seek = std::exchange(seek, own_seek);
    m_saved_end_seek = std::exchange(end_seek, own_end_seek);
  }
  // Puts the stream's own callbacks back (nothing happens when they are in place).
  void restore(ZT_Stream_Read& read, ZT_Stream_Seek& seek, ZT_Stream_Action& end_seek) {
    if (m_saved_read == nullptr) return;
    read = std::exchange(m_saved_read, nullptr);
    seek = std::exchange(m_saved_seek, nullptr);
    end_seek = std::exchange(m_saved_end_seek, nullptr);
  }

private:
  ZT_FIFO<uint8_t> m_bytes;
  ZT_Stream_Read m_saved_read = nullptr;
  ZT_Stream_Seek m_saved_seek = nullptr;
  ZT_Stream_Action m_saved_end_seek = nullptr;
};

// The dry run of a file's writes: while one runs, what is written is counted, not written.
// Runs nest; each counts its own writes only.
class ZT_Write_Measure {
public:
  bool active() const { return m_active; }
  // Counts `count` bytes when a run is active; false (nothing counted) otherwise.
  bool count(int32_t count) {
    if (!m_active) return false;
    m_counted += count;
    return true;
  }
  // Runs `writes()` counted; `size` (when given) receives the count.
  template <class Writes>
  ZT_Result run(Writes&& writes, int64_t* size) {
    const bool was_active = m_active;
    const int64_t counted_before = m_counted;
    m_active = true;
    m_counted = 0;
    const ZT_Result r = writes();
    if (size) *size = m_counted;
    m_active = was_active;
    m_counted = counted_before;
    return r;
  }

private:
  bool m_active = false;
  int64_t m_counted = 0;
};

// One action callback type per class: ZT_Color_Action is ZT_Result (*)(ZT_Color&, ZT_File&).
#define ZT_DECLARE_ACTION_TYPE(name, id, type) \
  using name##_Action = ZT_Result (*)(name & object, ZT_File & file);
ZT_ACTION_CLASSES(ZT_DECLARE_ACTION_TYPE)
#undef ZT_DECLARE_ACTION_TYPE

class ZT_File {
public:
  // A closed file (mode 0) with the stdio callbacks, default heuristics (target version 601) and
  // default renditions. Throws ZT_Result::Out_Of_Memory when memory runs out.
  ZT_File();
  ZT_File(const ZT_File&) = delete;
  ZT_File& operator=(const ZT_File&) = delete;
  // Closes the stream if it is open and releases everything the file owns.
  virtual ~ZT_File();

  // Finishes a written stream (pending drawable, directory, end of compression, end marker,
  // block-reference patching), closes it and resets the file for another stream. The first
  // failure is returned; the reset happens all the same. Version_Too_Old (stream left open) for
  // the directory modes (Write_With_Directory, Read_Through_Directory, Append) with a target
  // version below 55.
  virtual ZT_Result close();
  // Opens the stream named by the file name in the file's mode; writes the header in the write
  // modes, prepares reading in the others.
  virtual ZT_Result open();
  virtual int major_version() const { return 6; }
  virtual int minor_version() const { return 1; }
  virtual ZT_Object* current_object() { return m_current_object.get(); }
  virtual ZT_Logical_Point current_point() const { return m_current_point; }
  // Replaces the current object pointer; the previous object is released, not deleted.
  virtual void set_current_object(ZT_Object* object);
  virtual ZT_Dash_Pattern_List& dash_pattern_list() { return *m_dash_pattern_list; }
  virtual ZT_Rendition& target_rendition() { return m_target_rendition; }
  virtual ZT_Layer_List& layer_list() { return *m_layer_list; }
  virtual ZT_Rendition& rendition() { return *m_rendition; }
  virtual const ZT_Object* current_object() const { return m_current_object.get(); }
  virtual ZT_Object_Node_List& object_node_list() { return *m_object_node_list; }
  virtual void set_client_data(void* handle) { m_stream_handle = handle; }
  virtual void* client_data() const { return m_stream_handle; }
  // The read loop: fetch makes the next object, read also reads its operands, handle also
  // processes it. Need_More_Data means: call again later, the work goes on where it stopped.
  virtual ZT_Result read_next_object();
  virtual ZT_Result fetch_next_object();
  virtual ZT_Result handle_next_object();
  // The one output path: through the compressor while allow_compression is on, switching
  // compressed blocks on and off as the heuristic changes.
  virtual ZT_Result write(int32_t count, const void* bytes);
  // What write does, with the common case (plain output into a piece with room, in a file
  // whose write is this class's own) served here without a call.
  ZT_Result write_bytes(int32_t count, const void* bytes) {
    if (plain_output() && m_output.take(count, bytes)) return ZT_Result::Ok;
    if (gathering_for_compressor() && m_compress_input.take(count, bytes)) return ZT_Result::Ok;
    return write(count, bytes);
  }
  // Room for `count` bytes straight in the output when writes go there and the piece has the
  // room; null otherwise (then the bytes go through write_bytes). After putting the bytes
  // there, commit_output(count).
  uint8_t* output_room(int32_t count) {
    if (plain_output()) return m_output.room(count);
    return gathering_for_compressor() ? m_compress_input.room(count) : nullptr;
  }
  void commit_output(int32_t count) { (plain_output() ? m_output : m_compress_input).commit(count); }
  // Writes the `count` bytes (at most 64) that `fill(bytes)` puts in place: straight into the
  // output where it can, else from a local copy through write.
  template <class Fill>
  ZT_Result write_in_place(int32_t count, Fill&& fill) {
    if (uint8_t* room = output_room(count)) {
      fill(room);
      commit_output(count);
      return ZT_Result::Ok;
    }
    uint8_t local[64];
    if (count > static_cast<int32_t>(sizeof local)) return ZT_Result::Internal_Error;
    fill(local);
    return write(count, local);
  }
  virtual ZT_Logical_Point to_absolute(const ZT_Logical_Point& delta);
  // Writes out and deletes the pending drawable, then hands every byte written so far to the
  // write callback; Ok with nothing to do.
  virtual ZT_Result flush_pending_drawable();
  // Writes out and deletes the pending drawable without handing the gathered bytes over: the
  // first step of the writers.
  ZT_Result dump_pending_drawable() {
    return m_pending.get() ? m_pending.dump(*this) : ZT_Result(ZT_Result::Ok);
  }
  // The bytes past the compressor (compressed or not) are gathered into pieces of 16 KB and
  // handed to the write callback a piece at a time, in order. Opening,
  // flush_pending_drawable, close and every look at the stream position hand over what is held.
  ZT_Result write_output(int32_t count, const void* bytes);
  ZT_Result flush_output();
  // The write callback's position after what is held has been handed over.
  ZT_Result tell_output(int32_t& position);
  virtual ZT_Logical_Point to_relative(const ZT_Logical_Point& point);
  // A whole point list in place, in order, as to_absolute / to_relative would take each point;
  // a derived file that replaces those gets them called for every point.
  void points_to_absolute(int32_t count, ZT_Logical_Point* points);
  // True when to_absolute and to_relative are this class's own (a ZT_File itself, opened), so
  // a writer may move the current point itself and set it with set_current_point.
  bool own_point_steps() const { return m_own_steps; }
  // The current rendition when this is a ZT_File itself (a ZT_Rendition the file made), else
  // null: a derived file's rendition() is called instead.
  ZT_Rendition* own_rendition() { return m_own_steps ? m_rendition.get() : nullptr; }
  void set_current_point(const ZT_Logical_Point& point) { m_current_point = point; }
  void points_to_relative(int32_t count, ZT_Logical_Point* points);

  // ---- setup ----
  // Keeps the name for the next open (8-bit when every unit is below 0x80). Throws ZT_Result::Out_Of_Memory.
  void set_filename(const char16_t* name);
  const ZT_String& filename() const { return m_filename; }
  // The file modes (set_file_mode takes one of them as a number).
  enum Mode : int32_t {
    Closed = 0,
    Read = 1,
    Write = 2,
    Write_With_Directory = 3,  // for target versions from 0.55 on
    Read_Through_Directory = 4,
    Append = 5,
  };
  void set_file_mode(int32_t mode) { m_mode = mode; }
  int32_t file_mode() const { return m_mode; }
  ZT_File_Heuristics& heuristics() { return m_heuristics; }
  const ZT_File_Heuristics& heuristics() const { return m_heuristics; }
  // Sets the printf format of floating-point operands; only one conversion of a double
  // ("%.11g", "%f", ...) is accepted, anything else gives Not_Supported and keeps the old one.
  ZT_Result set_number_format(const char* format);
  const char* number_format() const { return m_number_format; }
  // The font metrics that text bounds are measured with (the caller keeps it; null: the fixed
  // measure of zt_font_metrics.h).
  void set_font_metrics(ZT_Font_Metrics* metrics) { m_font_metrics = metrics; }
  ZT_Font_Metrics* font_metrics() const { return m_font_metrics; }

  ZT_Result read_directory();
  // Looks for one of the six accepted stream tails at the end of the stream; leaves the
  // position as it was. `binary` is set true at the start; both outputs keep their values when
  // no tail matches.
  ZT_Result check_end_marker(bool& binary, int32_t& tail_length);
  ZT_Result seek_to_saved_position();

  // Versions: target = what is written (heuristics), stream = the header read (0 before).
  int32_t target_version() const { return m_heuristics.target_version; }
  int32_t stream_version() const {
    const ZT_Drawing_Info& info = m_rendition->drawing_info();
    return info.stream_major * 100 + info.stream_minor;
  }
  // Takes the next stamp (1, 2, 3 ...).
  int32_t take_stamp() { return m_next_stamp++; }

  // ---- stream callbacks ----
  void set_stream_callbacks(ZT_Stream_Action open, ZT_Stream_Action close, ZT_Stream_Read read,
                            ZT_Stream_Write write, ZT_Stream_Seek seek, ZT_Stream_Action end_seek,
                            ZT_Stream_Tell tell);
  void set_read_callback(ZT_Stream_Read read) { m_read = read; }
  void set_write_callback(ZT_Stream_Write write) { m_write = write; }
  ZT_Stream_Action close_callback() const { return m_close; }
  ZT_Stream_Action end_seek_callback() const { return m_end_seek; }
  ZT_Stream_Action open_callback() const { return m_open; }
  ZT_Stream_Read read_callback() const { return m_read; }
  ZT_Stream_Seek seek_callback() const { return m_seek; }
  ZT_Stream_Tell tell_callback() const { return m_tell; }
  ZT_Stream_Write write_callback() const { return m_write; }

  // The stdio defaults, working on a C FILE held as the stream handle.
  static ZT_Result default_close(ZT_File& file);
  static ZT_Result default_end_seek(ZT_File& file);
  static ZT_Result default_open(ZT_File& file);
  static ZT_Result default_read(ZT_File& file, int32_t wanted, int32_t& got, void* buffer);
  static ZT_Result default_seek(ZT_File& file, int32_t distance, int32_t& moved);
  static ZT_Result default_tell(ZT_File& file, int32_t& position);
  static ZT_Result default_write(ZT_File& file, int32_t count, const void* bytes);
  // Serve bytes that a zlib decompressor read past its block, then give the file its own
  // read, seek and end-seek callbacks back.
  static ZT_Result leftover_read(ZT_File& file, int32_t wanted, int32_t& got, void* buffer);
  static ZT_Result leftover_seek(ZT_File& file, int32_t distance, int32_t& moved);
  static ZT_Result leftover_end_seek(ZT_File& file);
  // Puts `bytes` in front of the leftover buffer and installs the leftover callbacks.
  ZT_Result serve_leftover(int32_t count, const uint8_t* bytes);

  // ---- action callbacks: set_action(callback) per class, call_action(object) ----
#define ZT_DECLARE_ACTION_ACCESS(name, id, type) \
  void set_action(name##_Action action) {        \
    m_action_##name = action;                    \
  }                                              \
  name##_Action action_of(const name*) const {   \
    return m_action_##name;                      \
  }                                              \
  ZT_Result call_action(name& object) {          \
    return m_action_##name(object, *this);       \
  }
  ZT_ACTION_CLASSES(ZT_DECLARE_ACTION_ACCESS)
#undef ZT_DECLARE_ACTION_ACCESS

  // ---- operand writers (binary and ASCII forms); the first failing write is returned ----
  ZT_Result write_byte(uint8_t value) {
    return write_bytes(1, &value);
  }
  ZT_Result write_uint16(uint16_t value) {
    uint8_t b[2];
    zt_put_u16(b, value);
    return write_bytes(2, b);
  }
  ZT_Result write_int32(int32_t value) {
    return write_uint32(static_cast<uint32_t>(value));
  }
  ZT_Result write_uint32(uint32_t value) {
    uint8_t b[4];
    zt_put_u32(b, value);
    return write_bytes(4, b);
  }
  // 1..255 as one byte, else 0 and uint16 (n - 256); callers write counts of 1 to 65,791.
  ZT_Result write_count(int32_t count) {
    if (count >= 1 && count < 256) return write_byte(static_cast<uint8_t>(count));
    return write_long_count(count);
  }
  // A colour held as B, G, R, A bytes in memory (B in the low byte), written R, G, B, A.
  ZT_Result write_rgba(uint32_t bgra);
  ZT_Result write_ascii_rgba(uint32_t bgra);
  ZT_Result write_ascii_int(int32_t value);
  ZT_Result write_padded_ascii_int(int32_t value);
  ZT_Result write_ascii_int16(int16_t value);
  // "%011g" where it gives the value back exactly, else the fewest further digits that do: the
  // text depends on the value alone, so a rewrite in place takes the same bytes.
  ZT_Result write_padded_ascii_double(double value);
  ZT_Result write_ascii_double(double value);
  ZT_Result write_ascii_points(int32_t count, const ZT_Logical_Point* points);
  ZT_Result write_padded_ascii_point(const ZT_Logical_Point& point);
  ZT_Result write_hex(int32_t count, const uint8_t* bytes);
  ZT_Result write_quoted_string(const char* text, bool force_quotes);
  ZT_Result write_unicode_string(const char16_t* units);
  // A new line (with the indentation) in ASCII streams; nothing in binary ones.
  ZT_Result write_line_start() {
    if (m_heuristics.allow_binary_data) return ZT_Result::Ok;
    return write_text_line_start();
  }
  ZT_Result write_geometry_line_start();
  // Writes a NUL-terminated text as it stands (no quoting).
  ZT_Result write_text(const char* text);
  // Runs `writes()` with every write counted, not written: the dry run of an opcode that is
  // written whole or not at all. `size` (when given) receives the count; the result is that of
  // `writes()`. `writes()` must do nothing but write through this file.
  template <class Writes>
  ZT_Result measure(Writes&& writes, int64_t* size = nullptr) {
    return m_measure.run(writes, size);
  }
  // Writes an extended binary opcode: "{", the int32 size (every byte after it), the uint16
  // code, the operands and "}". `operands()` runs twice, first only to count its bytes, so it
  // must do nothing but write through this file.
  template <class Operands>
  ZT_Result write_extended_binary(uint16_t code, Operands&& operands) {
    int64_t size = 0;
    ZT_TRY(measure(operands, &size));
    if (size + 3 > INT32_MAX) return ZT_Result::Not_Supported;
    ZT_TRY(write_byte('{'));
    ZT_TRY(write_int32(static_cast<int32_t>(size + 3)));
    ZT_TRY(write_uint16(code));
    ZT_TRY(operands());
    return write_byte('}');
  }
  // Runs `writes()` with binary data off, so an opcode goes out in its text form in any stream
  // (for targets whose readers take only that form); the heuristic is restored afterwards.
  template <class Writes>
  ZT_Result write_as_text(Writes&& writes) {
    bool& binary = m_heuristics.allow_binary_data;
    const bool saved = binary;
    binary = false;
    ZT_Result r = ZT_Result::Ok;
    try {
      r = writes();
    } catch (const ZT_Result& failure) {
      r = failure;
    }
    binary = saved;
    return r;
  }
  int32_t indentation_level() const {
    return m_indentation_level;
  }
  void set_indentation_level(int32_t level) {
    m_indentation_level = level;
  }

  // ---- the object model ----
  // The last step of the writers of drawables that use the pending slot: merge into the
  // pending drawable of the same class, else flush it and delay this one.
  ZT_Result pend_drawable(ZT_Drawable& drawable);
  ZT_Drawable* pending_drawable() {
    return m_pending.get();
  }
  void set_pending_drawable(std::unique_ptr<ZT_Drawable> drawable) {
    m_pending.set(std::move(drawable));
  }
  // The delay of the point-list drawables: a copy of `drawable`'s points becomes the pending
  // drawable, in storage the slot keeps from class to class.
  template <class T>
  ZT_Result delay_copy(const T& drawable) {
    return m_pending.hold_copy(drawable);
  }
  // The sync of the drawables drawn with the fill on or off: when the stream's fill is not
  // `filled`, the target rendition's fill becomes `filled` and the fill bit joins `mask`; then
  // the target rendition is synced with `mask`. In a ZT_File itself both renditions are its own
  // and their members are reached without virtual calls.
  ZT_Result sync_target_filled(bool filled, uint32_t mask) {
    constexpr uint32_t fill_bit = 0x2u;
    if (m_own_steps) {
      if (std::as_const(*m_rendition).ZT_Rendition::fill().fill() != filled) {
        m_target_rendition.fill().set_fill(filled);
        mask |= fill_bit;
      }
      return m_target_rendition.sync(*this, mask);
    }
    if (std::as_const(rendition()).fill().fill() != filled) {
      target_rendition().fill().set_fill(filled);
      mask |= fill_bit;
    }
    return target_rendition().sync(*this, mask);
  }
  // The target rendition synced with `mask` (without a virtual call in a ZT_File itself).
  ZT_Result sync_target(uint32_t mask) {
    return m_own_steps ? m_target_rendition.sync(*this, mask) : target_rendition().sync(*this, mask);
  }
  // The first steps of attribute, definition and structure writers: flush the pending drawable,
  // mark the target block reference changed and sync the target rendition with mask 0x40000.
  // The common case (nothing pending or the pending drawable writing itself, the block
  // references settled, no rendering option changed: nothing to do) is served here.
  ZT_Result write_prologue() {
    if (m_own_steps && (!m_pending.get() || m_pending.dumping()) && m_blockref_settled &&
        m_target_rendition.settled(blockref_bit) && !(m_rendition->changed & blockref_bit))
      return ZT_Result::Ok;
    return write_full_prologue();
  }

  // ---- operand readers (resumable: Need_More_Data leaves their stage for the next call) ----
  // Delivers exactly n bytes or none. The common case (no skip pending, the bytes held) is
  // served here; the read-ahead does the rest.
  ZT_Result read(int32_t count, void* buffer) {
    if (m_read_ahead.pop_held(count, buffer)) return ZT_Result::Ok;
    return m_read_ahead.read(*this, count, buffer);
  }
  // Little-endian binary integers: all their bytes or none, as read delivers them.
  template <class T>
  ZT_Result read_little_endian(T& value) {
    static_assert(std::is_integral_v<T> && sizeof(T) <= 8);
    uint8_t raw[sizeof(T)];
    ZT_TRY(read(static_cast<int32_t>(sizeof(T)), raw));
    uint64_t bits = 0;
    for (size_t i = sizeof(T); i-- > 0;) bits = bits << 8 | raw[i];
    value = static_cast<T>(bits);
    return ZT_Result::Ok;
  }
  ZT_Result read_uint16(uint16_t& value) {
    return read_little_endian(value);
  }
  ZT_Result read_int16(int16_t& value) {
    return read_little_endian(value);
  }
  ZT_Result read_uint32(uint32_t& value) {
    return read_little_endian(value);
  }
  ZT_Result read_int32(int32_t& value) {
    return read_little_endian(value);
  }
  ZT_Result read_rgba(uint32_t& bgra);
  // The read-ahead's look at held bytes (see ZT_Read_Ahead): readers that find what they need
  // held take it in place, and go the resumable way otherwise.
  bool next_held(uint8_t& byte) const {
    return m_read_ahead.next_held(byte);
  }
  void take_held(int32_t count = 1) {
    m_read_ahead.take_held(count);
  }
  int32_t held_run(const uint8_t*& first) const {
    return m_read_ahead.held_run(first);
  }
  // The byte becomes the next byte read.
  ZT_Result unread(uint8_t byte) {
    return m_read_ahead.unread(byte);
  }
  ZT_Result read_decompressed(int32_t count, int32_t& got, void* buffer);
  ZT_Result skip_source(int32_t distance, int32_t& moved);
  ZT_Result skip_blanks() {
    uint8_t byte = 0;
    if (next_held(byte) && byte != 0 && byte != 9 && byte != 10 && byte != 13 && byte != 32)
      return ZT_Result::Ok;
    return skip_blanks_in_pieces();
  }
  ZT_Result skip_to_closing_paren(int32_t level);
  // Skips operand bytes lazily: they are passed over at the next read.
  ZT_Result skip(int32_t count) {
    return m_read_ahead.skip(count);
  }
  ZT_Result read_count(int32_t& count) {
    uint8_t byte = 0;
    if (!count_in_pieces() && next_held(byte) && byte != 0) {
      take_held();
      count = byte;
      return ZT_Result::Ok;
    }
    return read_count_in_pieces(count);
  }
  // True while read_count has taken the first byte of a three-byte count and waits for the rest.
  bool count_in_pieces() const {
    return m_count_stage != 0;
  }
  ZT_Result read_points32(int32_t count, ZT_Logical_Point* points);
  ZT_Result read_points16(int32_t count, ZT_Logical_Point* points);
  ZT_Result read_hex(int32_t count, uint8_t* bytes);
  ZT_Result read_ascii_int32(int32_t& value);
  ZT_Result read_ascii_uint32(uint32_t& value);
  ZT_Result read_ascii_int16(int16_t& value);
  ZT_Result read_ascii_uint16(uint16_t& value);
  ZT_Result read_ascii_double(double& value);
  ZT_Result read_ascii_point(ZT_Logical_Point& point);
  ZT_Result read_ascii_box(ZT_Logical_Box& box);
  ZT_Result read_ascii_color(ZT_Color& color, bool allow_index);
  // An 8-bit string operand (bare or quoted) of at most maximum - 1 characters.
  ZT_Result read_string(std::unique_ptr<char[]>& text, int32_t maximum);
  // The same into `small` (of `small_size` bytes) when the characters and two terminators fit,
  // else into a new `large`; `text` points at whichever holds them.
  ZT_Result read_string(int32_t maximum, char* small, int32_t small_size, std::unique_ptr<char[]>& large,
                        char*& text);

  // ---- read state ----
  ZT_Opcode& opcode() {
    return m_opcode;
  }
  int32_t bytes_read() const {
    return m_read_ahead.bytes_read();
  }
  int32_t bytes_read_at_object_start() const {
    return m_bytes_read_at_object_start;
  }
  int32_t objects_read() const {
    return m_objects_read;
  }
  bool header_seen() const {
    return m_header_seen;
  }
  void set_header_seen(bool seen) {
    m_header_seen = seen;
  }
  int32_t parenthesis_depth() const {
    return m_parenthesis_depth;
  }
  void change_parenthesis_depth(int32_t delta) {
    m_parenthesis_depth += delta;
  }
  uint16_t skipped_bytes() const {
    return m_skipped_bytes;
  }
  ZT_File_Stats* statistics() {
    return m_statistics.get();
  }
  int32_t& shared_loop_counter() {
    return m_shared_loop_counter;
  }
  // How many member lists (macro and overpost bodies) are being read or written inside each other.
  int32_t& member_list_depth() {
    return m_member_list_depth;
  }
  // The number of the object node the stream carried last, written or read, member lists
  // included (-1 before the first): the base of the relative node forms on both sides.
  int32_t& last_node_number() {
    return m_last_node_number;
  }
  // Where the factory makes the objects the read loop reads.
  ZT_Object_Store& object_store() {
    return m_object_store;
  }
  ZT_Directory& directory() {
    return *m_directory;
  }

  // ---- compression ----
  int32_t compression_opcode() const {
    return m_compression_opcode;
  }
  // A code other than 0 begins a compressed block: the bytes the read-ahead holds are the
  // block's and go back to the source side, for the decompressor.
  ZT_Result set_compression_opcode(int32_t code);
  ZT_Compressor* compressor() {
    return m_compressor.get();
  }
  ZT_DeCompressor* decompressor() {
    return m_decompressor.get();
  }

private:
  static constexpr uint32_t blockref_bit = 0x40000u;
  ZT_Result write_full_prologue();
  ZT_Result write_text_line_start();
  ZT_Result write_long_count(int32_t count);
  // True when bytes may go straight into the output pieces: nothing is being measured, no
  // compressor is running or wanted, and write is this class's own.
  bool plain_output() const {
    return m_own_steps && !m_measure.active() && !m_heuristics.allow_compression && !m_compressor;
  }
  // skip_blanks beyond a held byte that is not blank.
  ZT_Result skip_blanks_in_pieces();
  // read_count beyond a one-byte count held in the read-ahead.
  ZT_Result read_count_in_pieces(int32_t& count);
  // True when bytes may go straight into the compressor's pieces: a compressed block is open and
  // stays so, nothing is being measured, and write is this class's own.
  bool gathering_for_compressor() const {
    return m_own_steps && m_compressing && !m_measure.active() && m_heuristics.allow_compression &&
           m_heuristics.target_version >= 23;
  }
  // Hands the bytes gathered for the compressor over, ends the block and deletes the compressor.
  ZT_Result end_compressed_block();
  static ZT_Result hand_to_callback(ZT_File& file, int32_t count, const void* bytes);
  static ZT_Result hand_to_compressor(ZT_File& file, int32_t count, const void* bytes);
  ZT_Result read_ascii_integer(int64_t& value, bool has_sign);
  // One ASCII integer that must lie in [lowest, highest] (Corrupt_Data otherwise).
  template <class T>
  ZT_Result read_ascii_in_range(T& value, bool has_sign, int64_t lowest, int64_t highest);
  // The characters of the number read_ascii_double is reading, and its value from them.
  void keep_double_character(uint8_t byte);
  double exact_double(int32_t exponent) const;
  void reset_read_state();
  ZT_Result open_for_append();
  // Puts the file's own read, seek and end-seek callbacks back after leftover bytes.
  void restore_own_callbacks();
  // Serves the leftover buffer first (a no-op when it is served already).
  void install_leftover_callbacks();

  void* m_stream_handle = nullptr;
#define ZT_DECLARE_ACTION_FIELD(name, id, type) name##_Action m_action_##name;
  ZT_ACTION_CLASSES(ZT_DECLARE_ACTION_FIELD)
#undef ZT_DECLARE_ACTION_FIELD
  ZT_Stream_Action m_close;
  ZT_Stream_Action m_end_seek;
  ZT_Stream_Action m_open;
  ZT_Stream_Read m_read;
  ZT_Stream_Seek m_seek;
  ZT_Stream_Tell m_tell;
  ZT_Stream_Write m_write;
  ZT_String m_filename;
  int32_t m_mode = Closed;
  ZT_File_Heuristics m_heuristics;
  ZT_Rendition m_target_rendition;
  std::unique_ptr<ZT_Rendition> m_rendition;
  ZT_Opcode m_opcode;
  // Declared before the current object, which may stand in its storage.
  ZT_Object_Store m_object_store;
  std::unique_ptr<ZT_Object> m_current_object;
  std::unique_ptr<ZT_Layer_List> m_layer_list;
  std::unique_ptr<ZT_Object_Node_List> m_object_node_list;
  std::unique_ptr<ZT_Dash_Pattern_List> m_dash_pattern_list;
  bool m_header_seen = false;
  ZT_Logical_Point m_current_point;
  int32_t m_next_stamp = 1;
  int32_t m_parenthesis_depth = 0;
  int32_t m_indentation_level = 0;
  ZT_Read_Ahead m_read_ahead;
  uint8_t m_quote_character = 0;
  bool m_in_quote = false;
  bool m_escape = false;
  ZT_FIFO<uint8_t> m_gathering;
  ZT_Output_Pieces m_output{16384, &hand_to_callback};
  std::unique_ptr<ZT_Compressor> m_compressor;
  // The uncompressed bytes of the open compressed block, handed to the compressor in large
  // pieces; m_compressing while the block is open.
  ZT_Output_Pieces m_compress_input{65536, &hand_to_compressor};
  bool m_compressing = false;
  std::unique_ptr<ZT_DeCompressor> m_decompressor;
  int32_t m_compression_opcode = 0;
  ZT_Leftover_Source m_leftover;
  ZT_Pending_Slot m_pending;
  ZT_Write_Measure m_measure;
  int32_t m_bytes_read_at_object_start = 0;
  int32_t m_objects_read = 0;
  std::unique_ptr<ZT_File_Stats> m_statistics;
  int32_t m_shared_loop_counter = 0;
  int32_t m_member_list_depth = 0;
  int32_t m_last_node_number = -1;
  // Reader accumulators.
  int64_t m_integer_value = 0;
  int32_t m_integer_sign = 1;
  double m_double_value = 0;
  double m_double_sign = 1;
  double m_double_step = 0;
  int32_t m_double_exponent = 0;
  char m_double_text[40] = {};
  int32_t m_double_length = 0;  // -1: too long to keep
  ZT_Logical_Point m_point_value;
  int32_t m_color_value[4] = {0, 0, 0, 0};
  ZT_Logical_Point m_box_first;
  std::unique_ptr<ZT_Directory> m_directory;
  char m_number_format[16] = "%.11g";
  ZT_Font_Metrics* m_font_metrics = nullptr;
  uint16_t m_skipped_bytes = 0;
  // Reader stages.
  int32_t m_count_stage = 0;
  int32_t m_integer_stage = 0;
  int32_t m_double_stage = 0;
  int32_t m_point_stage = 0;
  int32_t m_box_stage = 0;
  int32_t m_color_stage = 0;
  int32_t m_hex_index = 0;
  int32_t m_hex_whitespace = 0;
  int32_t m_brace_stage = 0;  // skip_to_closing_paren inside a "{" block: 1 at its size, 2 past twice that
  int32_t m_brace_size = 0;
  // Set at open when the file is a ZT_File itself, so write, to_absolute and to_relative are
  // this class's own and their work may be done in place (a derived file gets every call).
  bool m_own_steps = false;
  // The target and current block references were equal at the last prologue (write_prologue).
  bool m_blockref_settled = false;
};
