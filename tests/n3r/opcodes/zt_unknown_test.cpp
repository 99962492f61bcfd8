// Unrecognised opcodes: kept whole (nested parentheses, quotes, escapes, size blocks inside text
// operands, binary opcodes by their size), written back byte for byte, in every chunking.
#include "zt_opcode_test_support.h"

namespace {

// The kept bytes of the first object after the header of a stream of `body`.
std::string kept(const std::string& body, ZT_Result* result = nullptr) {
  Zt_Reader r("(N3R V06.01)" + body + "(EndOfTVQ)");
  EXPECT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
  const ZT_Result got = r.file.handle_next_object();
  if (result) *result = got;
  if (got != ZT_Result::Ok) return {};
  auto* unknown = dynamic_cast<ZT_Unknown*>(r.file.current_object());
  EXPECT_NE(unknown, nullptr);
  return unknown ? std::string(reinterpret_cast<const char*>(unknown->bytes()), unknown->byte_count()) : "";
}

}  // namespace

TEST(ZtUnknown, KeepsTheWholeOpcode) {
  const std::string sized = "{" + zt_le32(3) + "a)b";
  const std::string binary = "{" + zt_le32(5) + zt_le16(0x0199) + "xy}";
  const std::pair<const char*, std::string> cases[] = {
      {"nested parentheses and a quoted parenthesis", "(Foo 1 (2 3) 'x)')"},
      {"an escaped quote", "(Foo 'it\\'s )' )"},
      {"a size block inside text operands", "(Foo " + sized + " (1))"},
      {"a binary opcode by its size", binary},
      {"a binary opcode of payload \"}\" alone", "{" + zt_le32(3) + zt_le16(0x0199) + "}"},
  };
  for (const auto& [name, opcode] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(kept(opcode + " F"), opcode);
    // Written back exactly, with no line start, into either form of stream.
    for (bool binary_stream : {true, false}) {
      Zt_Reader r("(N3R V06.01)" + opcode + "(EndOfTVQ)");
      ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
      ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
      N3r_Memory_Stream out;
      ZT_File copy;
      ASSERT_EQ(n3r_open_writer(copy, out, binary_stream), ZT_Result::Ok);
      ASSERT_EQ(r.file.current_object()->write(copy), ZT_Result::Ok);
      EXPECT_EQ(n3r_body(out), opcode);
    }
    zt_expect_skip_lands_on_the_next_opcode(opcode);
    zt_read_in_every_chunking("(N3R V06.01)" + opcode + "(Color 1,2,3,4)" + opcode + "(EndOfTVQ)");
  }
}

TEST(ZtUnknown, FormsItCannotKeepEndWithAClearResult) {
  const std::pair<std::string, ZT_Result> cases[] = {
      {"{" + zt_le32(0) + zt_le16(0x0199), ZT_Result::Unsupported_Format},
      {"{" + zt_le32(1) + zt_le16(0x0199), ZT_Result::Corrupt_Data},
      {"{" + zt_le32(-9) + zt_le16(0x0199), ZT_Result::Corrupt_Data},
      {"B", ZT_Result::Wrong_Opcode_Form},
      {"(Foo {" + zt_le32(0) + ")", ZT_Result::Corrupt_Data},
  };
  for (const auto& [opcode, expected] : cases) {
    SCOPED_TRACE(opcode);
    ZT_Result result = ZT_Result::Ok;
    kept(opcode, &result);
    EXPECT_EQ(result, expected);
  }
  // A text opcode cut off inside its operands is damage, however the bytes arrive.
  N3R_EXPECT_ENDS_CLEANLY(std::string("(N3R V06.01)(Foo (1 2) 'x"), ZT_Result::Corrupt_Data);
  N3R_EXPECT_ENDS_CLEANLY("(N3R V06.01){" + zt_le32(900) + zt_le16(0x0199) + "abc", ZT_Result::Corrupt_Data);
}
