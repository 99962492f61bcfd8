// ZT_Overpost: a definition opcode (from version 6.01) that wraps a list of member objects with an
// accept mode and two true/false flags. The toolkit carries the mode and flags and reads and
// writes the members; each member's action runs as it is read.
#pragma once

#include <cstdint>

#include "core/zt_object_stream.h"

class ZT_Overpost
    : public ZT_Object_Of<ZT_Overpost, ZT_Id::ZT_Overpost, ZT_Object::Definition, ZT_Object_Stream> {
public:
  enum Accept_Mode : uint32_t { All = 0, All_Fit = 1, First_Fit = 2 };

  // "(Overpost" mode flag flag [members] ")", resumable like every reader. Wrong_Opcode_Form for
  // any form but text (also the binary code the factory maps here); Corrupt_Data when the
  // closing ")" is missing.
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Not_Supported below target 601. Syncs every attribute of the target rendition first and
  // keeps drawable merging off while the members are written (off for good after a failure).
  ZT_Result write(ZT_File& file) override;
  // Ok without calling the file's overpost action.
  ZT_Result process(ZT_File&) override { return ZT_Result::Ok; }
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override { return read(opcode, file); }
  // Runs the member's action and returns its result.
  ZT_Result process_member(ZT_Object& member, ZT_File& file) override { return member.process(file); }

  static ZT_Result default_action(ZT_Overpost&, ZT_File&) { return ZT_Result::Ok; }

  uint32_t accept_mode = All;
  bool first_flag = true;
  bool second_flag = true;

private:
  ZT_Result read_operands(ZT_Opcode& opcode, ZT_File& file);
};
