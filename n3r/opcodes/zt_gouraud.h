// Gouraud-shaded drawables: a polyline and a triangle strip whose vertices each carry a colour,
// interpolated between them. Both keep their vertices in a ZT_Gouraud_Point_Set, the point set
// with one colour per vertex, and are written at once (never delayed or merged), with the fill
// state they need: off for the polyline, on for the strip.
#pragma once

#include <cstdint>
#include <memory>

#include "core/zt_object.h"
#include "opcodes/zt_point_set.h"

class ZT_Opcode;

class ZT_Gouraud_Point_Set_Data : public ZT_Point_Set_Data {
public:
  // One colour per vertex, held as B, G, R, A in memory (as ZT_Color); null without vertices.
  const uint32_t* colors() const { return m_colors.get(); }
  // Copies `count` vertices and their colours (at most max_count; none without both arrays).
  // Throws ZT_Result 5 without memory.
  void set_vertices(int32_t count, const ZT_Logical_Point* points, const uint32_t* colors);

protected:
  ZT_Result allocate_colors(int32_t count, int32_t keep);

  int32_t m_vertex_index = 0;
  std::unique_ptr<uint32_t[]> m_colors;
  int32_t m_colors_owned = 0;
};

class ZT_Gouraud_Point_Set : public ZT_Gouraud_Point_Set_Data {
public:
  // The largest vertex count a text stream may announce.
  static constexpr int32_t max_text_count = 16 * 1024 * 1024;

  // Text in ASCII streams and beyond max_count vertices ("(name count x,y r,g,b,a ...)"), else
  // the 16-bit form (after an origin when only the first delta is too large) or the 32-bit
  // form. The vertices themselves are left as they are; the file's current point moves to the
  // last vertex in the binary forms.
  virtual ZT_Result write_points(ZT_File& file, const char* name, uint8_t byte32, uint8_t byte16) const;

protected:
  // The shared reader of both drawables: the single bytes `byte32` and `byte16`, or the text
  // form. With `keep` off the vertices are passed over. Resumable in every form.
  ZT_Result read_vertices(ZT_Opcode& opcode, ZT_File& file, uint8_t byte32, uint8_t byte16, bool keep);

private:
  ZT_Result read_binary(ZT_File& file, bool sixteen);
  ZT_Result read_text(ZT_Opcode& opcode, ZT_File& file);

  int32_t m_read_mode = 0;   // 0 keep the vertices, 1 pass them over
  int32_t m_read_stage = 0;  // 0 count next, 1 a vertex's point, 2 its colour, 3 the end
  int32_t m_text_count = 0;
};

// The shape both shaded drawables share; they differ in their opcode bytes and their writers.
template <class Derived, int Id, uint8_t Byte32, uint8_t Byte16>
class ZT_Gouraud_Drawable : public ZT_Object_Of<Derived, Id, ZT_Object::Drawable, ZT_Drawable>,
                            public ZT_Gouraud_Point_Set {
public:
  ZT_Gouraud_Drawable() = default;
  // Copies the vertices and their colours (set_vertices).
  ZT_Gouraud_Drawable(int32_t count, const ZT_Logical_Point* points, const uint32_t* colors) {
    set_vertices(count, points, colors);
  }
  // Byte32 (32-bit), Byte16 (16-bit) or the text form; Wrong_Opcode_Form for others.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override {
    ZT_TRY(read_vertices(opcode, file, Byte32, Byte16, true));
    this->read_complete = true;
    return ZT_Result::Ok;
  }
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override {
    return read_vertices(opcode, file, Byte32, Byte16, false);
  }
  void update_bounds(ZT_File&) override {
    ZT_Drawable::add_points_to_bounds(*this, m_points, m_count, nullptr);
  }
  static ZT_Result default_action(Derived&, ZT_File&) { return ZT_Result::Ok; }
};

class ZT_Gouraud_Polyline
    : public ZT_Gouraud_Drawable<ZT_Gouraud_Polyline, ZT_Id::ZT_Gouraud_Polyline, 'q', 0x11> {
public:
  using ZT_Gouraud_Drawable::ZT_Gouraud_Drawable;
  // Flushes the pending drawable, syncs with fill off, writes "(GourLine" / 'q' / 0x11 at once.
  // Nothing for no vertices.
  ZT_Result write(ZT_File& file) override;
};

class ZT_Gouraud_Polytriangle
    : public ZT_Gouraud_Drawable<ZT_Gouraud_Polytriangle, ZT_Id::ZT_Gouraud_Polytriangle, 'g', 0x07> {
public:
  using ZT_Gouraud_Drawable::ZT_Gouraud_Drawable;
  // Below target version 600 or with fewer than 3 vertices: nothing written, Ok. Else flushes
  // the pending drawable, syncs with fill on, writes "(Gouraud" / 'g' / 0x07 at once.
  ZT_Result write(ZT_File& file) override;
};
