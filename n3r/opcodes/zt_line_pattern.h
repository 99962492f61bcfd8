// How lines are drawn: the pen width (ZT_Line_Weight), one of 35 named patterns
// (ZT_Line_Pattern) and a numbered pattern of dash lengths (ZT_Dash_Pattern). They live in the
// file's renditions and reach the stream through sync, only when they differ from what the
// stream holds. A dash pattern is also the item of the file's dash-pattern list.
#pragma once

#include <cstdint>
#include <memory>

#include "core/zt_object.h"

class ZT_Line_Weight : public ZT_Attribute_Of<ZT_Line_Weight, ZT_Id::ZT_Line_Weight> {
public:
  ZT_Line_Weight() = default;
  explicit ZT_Line_Weight(int32_t value) : weight(value) {}

  // 0x17 and a 32-bit weight, or "(LineWeight n)"; Wrong_Opcode_Form otherwise.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Prologue; 0x17 and the weight when binary and the target is 37 or more, else
  // "(LineWeight n)" (after the line start in ASCII streams).
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  bool same_value(const ZT_Line_Weight& other) const { return weight == other.weight; }
  int32_t value() const { return weight; }
  void set(int32_t value) { weight = value; }
  // Copies the weight into the current rendition.
  static ZT_Result default_action(ZT_Line_Weight& weight, ZT_File& file);

  int32_t weight = 0;
  int32_t read_stage = 0;
};

class ZT_Line_Pattern : public ZT_Attribute_Of<ZT_Line_Pattern, ZT_Id::ZT_Line_Pattern> {
public:
  enum Pattern_ID : int32_t {
    Null = 0,
    Solid,
    Dashed,
    Dotted,
    Dash_Dot,
    Short_Dash,
    Medium_Dash,
    Long_Dash,
    Short_Dash_X2,
    Medium_Dash_X2,
    Long_Dash_X2,
    Medium_Long_Dash,
    Medium_Dash_Short_Dash_Short_Dash,
    Long_Dash_Short_Dash,
    Long_Dash_Dot_Dot,
    Long_Dash_Dot,
    Medium_Dash_Dot_Short_Dash_Dot,
    Sparse_Dot,
    ISO_Dash,
    ISO_Dash_Space,
    ISO_Long_Dash_Dot,
    ISO_Long_Dash_Double_Dot,
    ISO_Long_Dash_Triple_Dot,
    ISO_Dot,
    ISO_Long_Dash_Short_Dash,
    ISO_Long_Dash_Double_Short_Dash,
    ISO_Dash_Dot,
    ISO_Double_Dash_Dot,
    ISO_Dash_Double_Dot,
    ISO_Double_Dash_Double_Dot,
    ISO_Dash_Triple_Dot,
    ISO_Double_Dash_Triple_Dot,
    Decorated_Tracks,
    Decorated_Wide_Tracks,
    Decorated_Circle_Fence,
    Decorated_Square_Fence,
    Count
  };
  // The written name of each id and the older name a reader also accepts (both Count long).
  static const char* const canonical_names[Count];
  static const char* const legacy_names[Count];

  ZT_Line_Pattern() = default;
  explicit ZT_Line_Pattern(int32_t id) : pattern_id(id) {}
  void set_pattern_id(int id) { pattern_id = id; }

  // "(LinePattern name)" (an unknown name gives Solid) or 0xCC and the id as a count.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Prologue, line start, the line style first for ids above 1; then "(LinePattern name)" or
  // 0xCC and the id as a count. Internal_Error, nothing written, for an id the form cannot hold.
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  bool same_value(const ZT_Line_Pattern& other) const { return pattern_id == other.pattern_id; }
  // Cancels the current rendition's dash pattern, then copies the pattern there.
  static ZT_Result default_action(ZT_Line_Pattern& pattern, ZT_File& file);

  int32_t read_stage = 0;
  int32_t pattern_id = Solid;
};

class ZT_Dash_Pattern : public ZT_Attribute_Of<ZT_Dash_Pattern, ZT_Id::ZT_Dash_Pattern>, public ZT_Item {
public:
  // The most values a pattern holds (the counts are 16-bit; one slot stays for the terminator).
  static constexpr int16_t max_values = 32760;

  ZT_Dash_Pattern() = default;
  // The file's dash-pattern list owns the patterns added to it.
  void delete_item(ZT_Item* item) override { delete item; }
  // Both copy like `set`; a failure (odd count, no memory) is thrown as a ZT_Result.
  ZT_Dash_Pattern(const ZT_Dash_Pattern& other);
  ZT_Dash_Pattern& operator=(const ZT_Dash_Pattern& other);

  // Not_Supported and nothing changed for an odd count; else stores the number and a copy of
  // the values (none for a zero count or no values); Out_Of_Memory when the copy fails.
  ZT_Result set(int32_t number, int16_t count, const int16_t* values);
  // Stores the number and drops the values.
  void set_number(int32_t number);

  // "(DashPattern n v,v,...)"; any number of values, odd counts included.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Prologue, the line style; "(DashPattern n", the values unless the file's list (or the null
  // pattern) already holds this pattern under its number, ")". Text in both stream forms.
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  bool same_value(const ZT_Dash_Pattern& other) const;
  // Copies the pattern into the current rendition. A pattern the assignment refuses (an odd
  // count read from a stream) gives that result and leaves the rendition as it was.
  static ZT_Result default_action(ZT_Dash_Pattern& pattern, ZT_File& file);

  // Number -1, no values.
  static const ZT_Dash_Pattern null_pattern;

  const int16_t* values() const { return m_values.get(); }
  int16_t count = 0;
  int16_t capacity = 0;
  int32_t number = -1;
  int32_t read_stage = 0;

private:
  ZT_Result grow(int16_t new_capacity);
  std::unique_ptr<int16_t[]> m_values;
};
