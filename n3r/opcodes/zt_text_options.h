// The options a text carries: character positions to overscore and to underscore, a bounds
// quadrilateral of four points, and a list of character positions ("(CharPos"). Each is read
// and written only inside its text: as a token group in text streams, in fixed order without
// tokens in the binary 0x18 form. ZT_Text_Optioncode maps the tokens to option numbers.
#pragma once

#include <cstdint>
#include <memory>

#include "core/zt_geometry.h"
#include "core/zt_object.h"
#include "core/zt_opcode.h"

// A list of uint16 character positions (the shape shared by the scoring options and the
// character-position option). Binary: count + 1, then every position + 1, in the count coding.
// Text: " (Token (count p1,p2,...))", nothing when empty.
class ZT_Text_Option_Positions : public ZT_Option {
public:
  ZT_Text_Option_Positions() = default;
  ZT_Text_Option_Positions(const ZT_Text_Option_Positions&) = delete;
  ZT_Text_Option_Positions& operator=(const ZT_Text_Option_Positions&) = delete;

  // The form of `optioncode` decides: extended ASCII is the text form, any other the binary one.
  ZT_Result read_option(ZT_Optioncode& optioncode, ZT_File& file) override;
  ZT_Result write_option(ZT_File& file) override;
  // Replaces the positions with a copy of `values`; Out_Of_Memory when they cannot be stored.
  ZT_Result set(uint16_t count, const uint16_t* values);

  uint16_t count = 0;
  std::unique_ptr<uint16_t[]> positions;
  int32_t loop_index = 0;
  int32_t read_stage = 1001;

protected:
  // The text form's opening, blank first: " (Overscore (" and so on.
  virtual const char* opening() const = 0;

private:
  ZT_Result allocate(int32_t new_count);
  bool m_separator_read = false;
};

// Base of the overscore and underscore options.
class ZT_Text_Option_Scoring : public ZT_Text_Option_Positions {
public:
  int object_id() const override { return ZT_Id::ZT_Text_Option_Scoring; }
  virtual const char* token() const = 0;
};

class ZT_Text_Option_Overscore : public ZT_Text_Option_Scoring {
public:
  int object_id() const override { return ZT_Id::ZT_Text_Option_Overscore; }
  const char* token() const override { return "(Overscore"; }

protected:
  const char* opening() const override { return " (Overscore ("; }
};

class ZT_Text_Option_Underscore : public ZT_Text_Option_Scoring {
public:
  int object_id() const override { return ZT_Id::ZT_Text_Option_Underscore; }
  const char* token() const override { return "(Underscore"; }

protected:
  const char* opening() const override { return " (Underscore ("; }
};

// The character-position option; the toolkit carries its values without using them.
class ZT_Text_Option_Reserved : public ZT_Text_Option_Positions {
public:
  int object_id() const override { return ZT_Id::ZT_Text_Option_Reserved; }

protected:
  const char* opening() const override { return " (CharPos ("; }
};

// Four points around a text, or none. Binary: 32 bytes (refused with Not_Supported without
// points); text: " (Bounds x,y x,y x,y x,y)", nothing without points.
class ZT_Text_Option_Bounds : public ZT_Option {
public:
  int object_id() const override { return ZT_Id::ZT_Text_Option_Bounds; }
  ZT_Result read_option(ZT_Optioncode& optioncode, ZT_File& file) override;
  ZT_Result write_option(ZT_File& file) override;
  // Each point in turn through the file's to_relative / to_absolute, or the transform; nothing
  // without points. The text's flags guard against a second application.
  virtual void to_absolute(ZT_File& file);
  virtual void to_relative(ZT_File& file);
  // Throws ZT_Result 10 for a rotation other than a multiple of 90 degrees.
  virtual void transform(const ZT_Transform& transform);
  // Copies four points, or removes them when `four` is null; Out_Of_Memory when they cannot be
  // stored.
  ZT_Result set(const ZT_Logical_Point* four);

  std::unique_ptr<ZT_Logical_Point[]> points;
  int32_t loop_index = 0;
  int32_t read_stage = 0;
};

// Maps "(Overscore" 1, "(Underscore" 2, "(Bounds" 3, "(CharPos" 4 (exactly), anything else 0.
class ZT_Text_Optioncode : public ZT_Optioncode {
public:
  int option_id() override;
};
