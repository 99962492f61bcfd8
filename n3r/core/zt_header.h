// The 12-byte stream header ("(N3R V06.01)", or "(TVQ V" for targets below 6.00) and the
// end-of-stream opcode "(EndOfTVQ)". Reading the header sets the stream version that every
// version-dependent reader tests; processing the end marker ends the read loop (End_Of_Stream).
#pragma once

#include "core/zt_object.h"

class ZT_TVQ_Header : public ZT_Object_Of<ZT_TVQ_Header, ZT_Id::ZT_TVQ_Header, ZT_Object::Structure> {
public:
  // Reads the six version characters after "(N3R V" or "(TVQ V": digit digit "." digit digit ")".
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Writes the header for the file's target version; called by ZT_File::open in write modes.
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  static ZT_Result default_action(ZT_TVQ_Header&, ZT_File&) { return ZT_Result::Ok; }
};

class ZT_End_Of_TVQ : public ZT_Object_Of<ZT_End_Of_TVQ, ZT_Id::ZT_End_Of_TVQ, ZT_Object::Structure> {
public:
  ZT_Result read(ZT_Opcode& opcode, ZT_File& file) override;
  // Flushes the pending drawable, syncs the block reference, then "(EndOfTVQ)" "\r\n" (after a
  // line start in ASCII streams).
  ZT_Result write(ZT_File& file) override;
  ZT_Result skip_operands(ZT_Opcode& opcode, ZT_File& file) override;
  // Returns End_Of_Stream.
  static ZT_Result default_action(ZT_End_Of_TVQ&, ZT_File&) { return ZT_Result::End_Of_Stream; }
};
