// ZT_Line_Style: how line ends, joins and dashes are drawn, as nine options that a style may or
// may not carry (its field mask). Written as "(LineStyle" with one nested option opcode per
// carried option whose value differs from the stream's; written and read options merge into the
// current rendition's style, whose mask only grows. ZT_Pattern_Scale is also the scale option of
// fill patterns, whose owner decides the token it writes.
#pragma once

#include <cstdint>

#include "core/zt_object.h"
#include "core/zt_opcode.h"

// The state shared by the options: a read stage and one value of type T.
template <class T>
class ZT_Valued_Option : public ZT_Option {
public:
  explicit ZT_Valued_Option(T initial) : value(initial) {}
  int object_id() const override { return 47; }

  int32_t read_stage = 0;
  T value;
};

// The scale of a line or fill pattern: "(LinePatternScale x)" or "(FillPatternScale x)".
class ZT_Pattern_Scale : public ZT_Valued_Option<double> {
public:
  ZT_Pattern_Scale() : ZT_Valued_Option(0.0) {}
  ZT_Result read_option(ZT_Optioncode& optioncode, ZT_File& file) override;
  // As owned by a line style.
  ZT_Result write_option(ZT_File& file) override;
  // Prologue, line start, the token of `owner` (fill patterns: "(FillPatternScale "), the value
  // in the file's number format, ")".
  ZT_Result write_option(const ZT_Object& owner, ZT_File& file);
};

// Options whose value is one of four words (the join and the four caps); Number is the option
// number, which picks the token and the words.
template <int Number>
class ZT_Line_Style_Word_Option : public ZT_Valued_Option<int32_t> {
public:
  ZT_Line_Style_Word_Option() : ZT_Valued_Option(0) {}
  // A word other than the four: Corrupt_Data.
  ZT_Result read_option(ZT_Optioncode& optioncode, ZT_File& file) override;
  // Internal_Error, after the token, for a value outside 0-3.
  ZT_Result write_option(ZT_File& file) override;
};

// The miter angle and length: a number 0-65535.
template <int Number>
class ZT_Line_Style_Number_Option : public ZT_Valued_Option<int32_t> {
public:
  ZT_Line_Style_Number_Option() : ZT_Valued_Option(Number == 8 ? 10 : 6) {}
  ZT_Result read_option(ZT_Optioncode& optioncode, ZT_File& file) override;
  ZT_Result write_option(ZT_File& file) override;
};

class ZT_Line_Style : public ZT_Attribute_Of<ZT_Line_Style, ZT_Id::ZT_Line_Style> {
public:
  enum Cap_Style : int32_t { Butt_Cap = 0, Square_Cap = 1, Round_Cap = 2, Diamond_Cap = 3 };
  enum Join_Style : int32_t { Miter_Join = 0, Bevel_Join = 1, Round_Join = 2, Diamond_Join = 3 };
  // The field-mask bit of each option.
  enum Field : uint32_t {
    Adapt_Patterns = 0x001,
    Dash_End_Cap = 0x002,
    Dash_Start_Cap = 0x004,
    Line_End_Cap = 0x008,
    Line_Join = 0x010,
    Line_Start_Cap = 0x020,
    Miter_Angle = 0x040,
    Miter_Length = 0x080,
    Line_Pattern_Scale = 0x100
  };

  class ZT_Adapt_Patterns : public ZT_Valued_Option<bool> {
  public:
    ZT_Adapt_Patterns() : ZT_Valued_Option(false) {}
    // "true", "TRUE", "1", "false", "FALSE", "0"; any other word: Corrupt_Data once the option's
    // parenthesis is skipped.
    ZT_Result read_option(ZT_Optioncode& optioncode, ZT_File& file) override;
    ZT_Result write_option(ZT_File& file) override;
  };
  using ZT_Line_Join = ZT_Line_Style_Word_Option<3>;
  using ZT_Dash_Start_Cap = ZT_Line_Style_Word_Option<4>;
  using ZT_Dash_End_Cap = ZT_Line_Style_Word_Option<5>;
  using ZT_Line_Start_Cap = ZT_Line_Style_Word_Option<6>;
  using ZT_Line_End_Cap = ZT_Line_Style_Word_Option<7>;
  using ZT_Miter_Angle = ZT_Line_Style_Number_Option<8>;
  using ZT_Miter_Length = ZT_Line_Style_Number_Option<9>;

  // The option number of the token just read: 1-9 in the order of the tokens, 0 for others.
  class ZT_Line_Style_Option_Code : public ZT_Optioncode {
  public:
    int option_id() override;
    int number() const { return m_option_id; }
    void forget_number() { m_option_id = -1; }
  };

  ZT_Line_Style() = default;
  // Copies every option, the read stage and the mask (not the token being read).
  ZT_Line_Style(const ZT_Line_Style& other) : ZT_Attribute_Of() { *this = other; }
  ZT_Line_Style& operator=(const ZT_Line_Style& other);

  // "(LineStyle" and its options; Wrong_Opcode_Form unless Extended_ASCII.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  ZT_Result read_options(ZT_Opcode& opcode, ZT_File& file);
  // Writes the carried options that differ from the current rendition's (nothing when none),
  // merging each written one into it; the carried bits join its mask in any case.
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  // Writes when compare with the current rendition's style is false (no whole assignment).
  ZT_Result sync(ZT_File& file) override;
  // Equal masks and all nine values, carried or not.
  bool same_value(const ZT_Line_Style& other) const;
  // Merges the carried options into the current rendition's style.
  static ZT_Result default_action(ZT_Line_Style& style, ZT_File& file);

  ZT_Line_Style_Option_Code option_code;
  ZT_Pattern_Scale line_pattern_scale;
  ZT_Adapt_Patterns adapt_patterns;
  ZT_Dash_End_Cap dash_end_cap;
  ZT_Dash_Start_Cap dash_start_cap;
  ZT_Line_End_Cap line_end_cap;
  ZT_Line_Join line_join;
  ZT_Line_Start_Cap line_start_cap;
  ZT_Miter_Angle miter_angle;
  ZT_Miter_Length miter_length;
  int32_t read_stage = 0;
  uint32_t field_mask = 0;
};
