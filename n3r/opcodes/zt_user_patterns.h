// User fill and hatch patterns: attributes by which a stream defines its own area patterns, a
// numbered bitmap with a scale and a numbered set of hatch line definitions with optional
// dashes. The bulky parts are shared, reference-counted objects (TVQCore::TVQCountedObject): a
// copy into a rendition, a sync or a default action takes a share and never copies the data.
#pragma once

#include <cstdint>
#include <vector>

#include "core/zt_gathered_bytes.h"
#include "core/zt_object.h"
#include "core/zt_opcode.h"
#include "opcodes/zt_line_style.h"
#include "tvq_counted_object.h"

// One share of a counted object: copying takes a share, destruction releases it (and destroys
// the object with the last one).
template <class T>
class ZT_Share {
public:
  ZT_Share() = default;
  // Takes a share of `object` (may be null).
  explicit ZT_Share(T* object) : m_object(object) {
    if (m_object) m_object->increment();
  }
  ZT_Share(const ZT_Share& other) : ZT_Share(other.m_object) {}
  ZT_Share& operator=(const ZT_Share& other) {
    ZT_Share taken(other);  // the new share first, so assigning an object to itself keeps it
    std::swap(m_object, taken.m_object);
    return *this;
  }
  ~ZT_Share() {
    if (m_object && m_object->decrement() == 0) TVQCore::TVQCountedObject::destroy(m_object);
  }
  T* get() const { return m_object; }
  T* operator->() const { return m_object; }
  T& operator*() const { return *m_object; }
  explicit operator bool() const { return m_object != nullptr; }

private:
  T* m_object = nullptr;
};

class ZT_User_Fill_Pattern : public ZT_Attribute_Of<ZT_User_Fill_Pattern, ZT_Id::ZT_User_Fill_Pattern> {
public:
  // The shared bitmap, stored and compared but never interpreted.
  class Fill_Pattern : public TVQCore::TVQCountedObject {
  public:
    // Copies `size` bytes; no array when the size is 0 or no bytes are given. Throws ZT_Result
    // 5 without memory.
    Fill_Pattern(uint16_t rows, uint16_t columns, uint32_t size, const uint8_t* bytes);
    bool operator==(const Fill_Pattern& other) const;

    uint16_t rows = 0;
    uint16_t columns = 0;
    uint32_t data_size = 0;
    std::unique_ptr<uint8_t[]> data;
  };
  // 1 for "(FillPatternScale", else 0.
  class ZT_User_Fill_Pattern_Option_Code : public ZT_Optioncode {
  public:
    int option_id() override;
  };

  // The largest bitmap a stream may announce.
  static constexpr int32_t max_data_size = 64 * 1024 * 1024;

  ZT_User_Fill_Pattern() = default;
  // The id, mask and scale, and a share of the bitmap.
  ZT_User_Fill_Pattern(const ZT_User_Fill_Pattern& other) : ZT_Attribute_Of() { *this = other; }
  ZT_User_Fill_Pattern& operator=(const ZT_User_Fill_Pattern& other);
  // Makes a new bitmap and holds a share of it; throws ZT_Result 5 without memory.
  void set_bitmap(uint16_t rows, uint16_t columns, uint32_t size, const uint8_t* bytes);

  // Text: "(UserFillPattern id columns,rows (FillPatternScale s) (size hex))", the scale only
  // when carried and different from the stream's; binary: "{" size 0x017E id columns rows
  // scale(16.16) size data "}", the scale always with a bitmap. Not_Supported, nothing written,
  // for a scale either form cannot carry. The current rendition takes the pattern.
  ZT_Result write(ZT_File& file) override;
  // Resumable in both forms. A text pattern without a scale keeps the stream's scale.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override { return read(opcode, file); }
  bool same_value(const ZT_User_Fill_Pattern& other) const;
  // Writes the pattern when the stream's differs; the write itself brings the stream's up to
  // date, after it has compared the scales.
  ZT_Result sync(ZT_File& file) override;
  static ZT_Result default_action(ZT_User_Fill_Pattern& pattern, ZT_File& file);

  int16_t pattern_id = -1;
  ZT_Pattern_Scale scale;
  uint8_t field_mask = 0;
  ZT_Share<Fill_Pattern> fill_pattern;
  ZT_User_Fill_Pattern_Option_Code option_code;

private:
  ZT_Result read_text(ZT_Opcode& opcode, ZT_File& file);
  ZT_Result parse_binary();

  int32_t m_read_stage = 0;
  uint16_t m_rows = 0;
  uint16_t m_columns = 0;
  uint32_t m_size = 0;
  std::unique_ptr<uint8_t[]> m_data;
  ZT_Gathered_Bytes m_payload{max_data_size + 32};
};

class ZT_User_Hatch_Pattern : public ZT_Attribute_Of<ZT_User_Hatch_Pattern, ZT_Id::ZT_User_Hatch_Pattern> {
public:
  // One shared hatch line definition: five parameters and optional dashes.
  class Hatch_Pattern : public TVQCore::TVQCountedObject {
  public:
    // Throws ZT_Result 5 without memory for the dashes.
    Hatch_Pattern(const double (&parameters)[5], uint32_t count, const double* dash_values);
    bool operator==(const Hatch_Pattern& other) const;

    double params[5] = {0, 0, 0, 0, 0};
    uint32_t dash_count = 0;
    std::unique_ptr<double[]> dashes;
  };

  // The most dashes a line read from a stream may announce.
  static constexpr int32_t max_dashes = 1 << 20;

  ZT_User_Hatch_Pattern() = default;
  // The id and values, and a share of every line. Throw ZT_Result 5 without memory.
  ZT_User_Hatch_Pattern(const ZT_User_Hatch_Pattern& other) : ZT_Attribute_Of() { *this = other; }
  ZT_User_Hatch_Pattern& operator=(const ZT_User_Hatch_Pattern& other);
  // Appends a new line definition; throws ZT_Result 5 without memory.
  void add_line(const double (&parameters)[5], uint32_t count, const double* dash_values);

  ZT_Result write(ZT_File& file) override;
  // "(UserHatchPattern id v1,v2 n (p1 p2 p3 p4 [p5 count d ...]) ...)"; Not_Supported, nothing
  // written, for a value that is not finite.
  ZT_Result write_ascii(ZT_File& file);
  // "{" size 0x0180 id v1 v2 n (five 16.16 params, count, 16.16 dashes) ... "}"; Not_Supported,
  // nothing written, for a value whose 16.16 form does not fit in 32 bits.
  ZT_Result write_binary(ZT_File& file);
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Resumable.
  ZT_Result read_ascii(ZT_Opcode& opcode, ZT_File& file);
  // Reads the whole opcode (resumably), then its lines.
  ZT_Result read_binary(ZT_Opcode& opcode, ZT_File& file);
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override { return read(opcode, file); }
  bool same_value(const ZT_User_Hatch_Pattern& other) const;
  static ZT_Result default_action(ZT_User_Hatch_Pattern& pattern, ZT_File& file);

  uint16_t pattern_id = 0xFFFF;
  uint16_t value1 = 0;
  uint16_t value2 = 0;
  std::vector<ZT_Share<Hatch_Pattern>> lines;

private:
  ZT_Result finish_line();

  int32_t m_read_stage = 0;
  int32_t m_line_count = 0;
  int32_t m_value_index = 0;
  double m_params[5] = {0, 0, 0, 0, 0};
  uint32_t m_dash_count = 0;
  std::vector<double> m_dashes;
  ZT_Gathered_Bytes m_payload{64 * 1024 * 1024};
};
