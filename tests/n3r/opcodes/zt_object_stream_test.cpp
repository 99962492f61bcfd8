// Object streams: growth of the member array, the member list in both forms, and reading a
// list of complete opcodes back.
#include "zt_opcode_test_support.h"

// Builds object streams in memory and checks them from three sides: slot growth as members are
// added, the bytes write_members() gives in binary and text form, and the count read_members()
// leaves after a good or a damaged list. Reading depends on an owner opcode that has been read
// from the same file first, because the owner's form decides how the list must be delimited.
TEST(ZtObjectStream, GrowsFiveSlotsAtATime) {
  ZT_Object_Stream objects;
  EXPECT_EQ(objects.capacity(), 0u);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(objects.add_object(std::make_unique<ZT_Color>()), ZT_Result::Ok);
  EXPECT_EQ(objects.capacity(), 5u);
  ASSERT_EQ(objects.add_object(std::make_unique<ZT_Fill>()), ZT_Result::Ok);
  EXPECT_EQ(objects.capacity(), 10u);
  EXPECT_EQ(objects.count(), 6u);
  EXPECT_EQ(objects.member(5)->object_id(), ZT_Id::ZT_Fill);
  // Index 6 lies inside the ten allocated slots but past the six members, so the lookup is bounded
  // by count(), not by capacity().
  EXPECT_EQ(objects.member(6), nullptr);
  EXPECT_EQ(objects.cursor, -1);
}

TEST(ZtObjectStream, WritesItsMembersBetweenParentheses) {
  zt_check_goldens({
      {"empty", true, [](ZT_File& f) { return ZT_Object_Stream().write_members(f); }, ""},
      {"one colour", true,
       [](ZT_File& f) {
         ZT_Object_Stream s;
         EXPECT_EQ(s.add_object(std::make_unique<ZT_Color>(zt_bgra(1, 2, 3, 4))), ZT_Result::Ok);
         return s.write_members(f);
       },
       "(" + n3r_bytes({3, 1, 2, 3, 4}) + ")"},
      {"one colour", false,
       [](ZT_File& f) {
         ZT_Object_Stream s;
         EXPECT_EQ(s.add_object(std::make_unique<ZT_Color>(zt_bgra(1, 2, 3, 4))), ZT_Result::Ok);
         return s.write_members(f);
       },
       "(\r\n(Color 1,2,3,4))"},
  });
  // The goldens above get Ok from write_members(), even for an empty stream; write() on the same
  // kind of object is expected to refuse.
  ZT_File file;
  EXPECT_EQ(ZT_Object_Stream().write(file), ZT_Result::Not_Supported);
}

TEST(ZtObjectStream, ReadsCompleteMembers) {
  // The owner's form fixes the bracket: a text owner takes "(" and a binary one "{", so "{F)"
  // fails at its first byte with no member added.
  const struct {
    const char* name;
    std::string bytes;
    ZT_Opcode::Form owner;
    ZT_Result result;
    uint32_t members;
  } cases[] = {
      {"text list with blanks before the end", "((Color 1,2,3,4) F \r\n)", ZT_Opcode::Extended_ASCII,
       ZT_Result::Ok, 2},
      {"binary list", "{" + n3r_bytes({3, 1, 2, 3, 4}) + "f}", ZT_Opcode::Extended_Binary, ZT_Result::Ok, 2},
      {"a brace after a text opcode", "{F)", ZT_Opcode::Extended_ASCII, ZT_Result::Corrupt_Data, 0},
      {"a byte no class reads", "(" + n3r_bytes({1}) + ")", ZT_Opcode::Extended_ASCII,
       ZT_Result::Corrupt_Data, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The binary owner's size field is 2, which covers just the two opcode bytes that follow it;
    // the list comes directly after them.
    Zt_Reader reader(
        "(N3R V06.01)" +
        (c.owner == ZT_Opcode::Extended_ASCII ? std::string("(Macro ") : "{" + zt_le32(2) + zt_le16(0x171)) +
        c.bytes);
    ZT_File& file = reader.file;
    ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);  // header
    ZT_Opcode owner;
    ASSERT_EQ(owner.read_opcode(file, false), ZT_Result::Ok);
    ASSERT_EQ(owner.form(), c.owner);
    if (c.owner == ZT_Opcode::Extended_ASCII) {
      ASSERT_EQ(file.skip_blanks(), ZT_Result::Ok);  // the list follows the owner's other operands
    }
    ZT_Object_Stream members;
    EXPECT_EQ(members.read_members(owner, file), c.result);
    EXPECT_EQ(members.count(), c.members);
  }
}
