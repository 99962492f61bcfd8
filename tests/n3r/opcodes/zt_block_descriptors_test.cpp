// Block descriptors: the enumerated keywords, password and GUID in their text and extended
// binary forms, values outside the tables, and reading back in every chunking.
#include <cstring>

#include "zt_opcode_test_support.h"

namespace {

// The value is stored raw, without a check against the keyword table, so a test can ask for values
// that have no keyword. Returning std::function gives the writers of different descriptor types
// one common type.
template <class T>
std::function<ZT_Result(ZT_File&)> enumerated(uint32_t value) {
  return [value](ZT_File& f) {
    T object;
    object.value = value;
    return object.write(f);
  };
}

// The numbers sit at the edges of their fields: 4000000000 does not fit a signed 32-bit integer
// and 65535 fills 16 bits. The last eight bytes run 0x0A, 0x1A up to 0x7A, so a swapped or dropped
// byte shows, as does a lost leading zero in the hex text.
ZT_Guid sample_guid() {
  ZT_Guid g;
  g.data1 = 4000000000u;
  g.data2 = 65535;
  g.data3 = 7;
  for (int i = 0; i < 8; ++i) g.data4[i] = static_cast<uint8_t>(0x10 * i + 0xA);
  return g;
}

// Reads the objects of a stream of one header and `body`; the result that ended the loop.
ZT_Result read_body(const std::string& body, std::vector<std::string>* objects = nullptr) {
  N3r_Read_Result read = n3r_read_chunked("(N3R V06.01)" + body + "(EndOfTVQ)", {});
  if (objects) *objects = read.objects;
  return read.last;
}

}  // namespace

TEST(ZtBlockDescriptors, GoldenOpcodes) {
  const std::string geometry = "\r\n   ";
  // Text uses the keyword, padded with blanks inside the quotes, and falls back to the plain
  // number when the table has none. The binary form carries the number in both cases. Its size
  // field counts what follows it: 2 bytes of opcode, 2 of value and the closing brace, 5 in total.
  zt_check_goldens({
      {"seal", false, enumerated<ZT_Block_Meaning>(2), geometry + "(BlockMeaning 'Seal     ')"},
      {"seal", true, enumerated<ZT_Block_Meaning>(2), "{" + zt_le32(5) + zt_le16(0x0142) + zt_le16(2) + "}"},
      {"value outside the table", false, enumerated<ZT_Block_Meaning>(3), geometry + "(BlockMeaning 3)"},
      {"value outside the table", false, enumerated<ZT_Alignment>(3), geometry + "(Alignment 3)"},
      {"value outside the table", true, enumerated<ZT_Alignment>(3),
       "{" + zt_le32(5) + zt_le16(0x0147) + zt_le16(3) + "}"},
      {"encryption", false, enumerated<ZT_Encryption>(8), geometry + "(Encryption 'Reserved3')"},
      {"orientation", true, enumerated<ZT_Orientation>(4),
       "{" + zt_le32(5) + zt_le16(0x0145) + zt_le16(4) + "}"},
      {"orientation", false, enumerated<ZT_Orientation>(2), geometry + "(Orientation 'Always_Different')"},
      {"alignment", false, enumerated<ZT_Alignment>(1024), geometry + "(Alignment 'Align_None        ')"},
  });
  // Neither form holds more than 16 bits: such a value is refused whole.
  for (bool binary : {false, true}) {
    N3r_Memory_Stream stream;
    ZT_File file;
    ASSERT_EQ(n3r_open_writer(file, stream, binary), ZT_Result::Ok);
    // Cut to 16 bits, 0x12345 would go out as 0x2345, a different value. The empty body below
    // shows that the refusal comes before the first byte is written.
    EXPECT_EQ(enumerated<ZT_Alignment>(0x12345)(file), ZT_Result::Not_Supported);
    EXPECT_EQ(n3r_body(stream), "");
  }
}

TEST(ZtBlockDescriptors, ValuesOutsideTheTablesRoundTrip) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    const std::string bytes = zt_write_stream(binary, [](ZT_File& f) {
      EXPECT_EQ(enumerated<ZT_Block_Meaning>(3)(f), ZT_Result::Ok);
      EXPECT_EQ(enumerated<ZT_Encryption>(0)(f), ZT_Result::Ok);
      // 65535 is the largest value the 16-bit binary field can hold.
      EXPECT_EQ(enumerated<ZT_Orientation>(65535)(f), ZT_Result::Ok);
      EXPECT_EQ(enumerated<ZT_Alignment>(2048)(f), ZT_Result::Ok);
    });
    const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
    // The header's own text is put into the expected list, so the comparison covers the number of
    // objects and the four descriptors but not the header. at() throws if nothing was read, where
    // operator[] would be undefined.
    EXPECT_EQ(read.objects,
              (std::vector<std::string>{read.objects.at(0), "89 3", "90 0", "91 65535", "92 2048"}));
  }
}

TEST(ZtBlockDescriptors, PasswordAndGuidGoldens) {
  auto password = [](ZT_File& f) {
    ZT_Password p;
    p.password[1] = 'x';  // an empty password: the later bytes are not written
    EXPECT_EQ(p.write(f), ZT_Result::Ok);
    EXPECT_EQ(p.password[1], 'x');  // written as empty, kept as it was
    // Naming the type here fixes the lambda's deduced return type as ZT_Result, as the table's
    // writers need.
    return ZT_Result(ZT_Result::Ok);
  };
  // The count constructor keeps the 32 NUL bytes; built from a literal, the string would end at
  // the first one.
  const std::string zeros(32, '\0');
  const uint8_t expected_data4[8] = {0x0A, 0x1A, 0x2A, 0x3A, 0x4A, 0x5A, 0x6A, 0x7A};
  // The password's size field is 2 + 32 + 1 = 35: opcode, fixed-length password, closing brace.
  // The GUID's is 2 + 4 + 2 + 2 + 8 + 1 = 19.
  zt_check_goldens({
      {"empty password", false, password, "\r\n   (Psswd '" + zeros + "')"},
      {"empty password", true, password, "{" + zt_le32(35) + zt_le16(0x014B) + zeros + "}"},
      {"guid", false, [](ZT_File& f) { return sample_guid().write(f); },
       "\r\n   (Guid 4000000000 65535 7 \r\n\t0A1A2A3A4A5A6A7A )"},
      {"guid", true, [](ZT_File& f) { return sample_guid().write(f); },
       "{" + zt_le32(19) + zt_le16(0x014A) + zt_le32(4000000000u) + zt_le16(65535) + zt_le16(7) +
           std::string(reinterpret_cast<const char*>(expected_data4), 8) + "}"},
  });
  ZT_Guid a = sample_guid(), b;
  EXPECT_FALSE(a == b);
  b = a;
  EXPECT_TRUE(a == b);
}

TEST(ZtBlockDescriptors, RoundTripInEveryChunking) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    const std::string bytes = zt_write_stream(binary, [](ZT_File& f) {
      EXPECT_EQ(enumerated<ZT_Block_Meaning>(16)(f), ZT_Result::Ok);
      EXPECT_EQ(enumerated<ZT_Encryption>(2)(f), ZT_Result::Ok);
      EXPECT_EQ(enumerated<ZT_Orientation>(4)(f), ZT_Result::Ok);
      EXPECT_EQ(enumerated<ZT_Alignment>(512)(f), ZT_Result::Ok);
      ZT_Password p;
      // A non-zero first byte keeps the password from counting as empty. The others equal their
      // index, which brings in control characters such as line feed (10) and carriage return (13).
      for (int i = 0; i < 32; ++i) p.password[i] = static_cast<uint8_t>(i == 0 ? 'k' : i);
      p.password[5] = '\'';  // carried as it stands, like parentheses
      p.password[6] = ')';
      p.password[7] = '(';
      EXPECT_EQ(p.write(f), ZT_Result::Ok);
      EXPECT_EQ(sample_guid().write(f), ZT_Result::Ok);
    });
    const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
    ASSERT_EQ(read.objects.size(), 7u);
    EXPECT_EQ(read.objects[1], "89 16");
    EXPECT_EQ(read.objects[2], "90 2");
    EXPECT_EQ(read.objects[3], "91 4");
    EXPECT_EQ(read.objects[4], "92 512");
    // The 23 characters cover the id and the first eight bytes, up to the quote (39) and the
    // parentheses (41 and 40) set above.
    EXPECT_EQ(read.objects[5].substr(0, 23), "93 107 1 2 3 4 39 41 40");
    EXPECT_EQ(read.objects[6], "94 4000000000 65535 7 10 26 42 58 74 90 106 122");
  }
}

TEST(ZtBlockDescriptors, ValuesAndKeywordsOutsideTheTables) {
  // The blanks are part of the keyword, so 'None' without them matches no entry. For a block
  // meaning that is not an error, while the three descriptors in the loop below end with
  // Internal_Error.
  const std::string none_without_blanks = "(BlockMeaning 'None')";
  std::vector<std::string> objects;
  EXPECT_EQ(read_body("(BlockMeaning 'Seal     ')" + none_without_blanks, &objects),
            ZT_Result::End_Of_Stream);
  ASSERT_EQ(objects.size(), 3u);
  // The object before it was read as 2, so the 1 here also shows that no value is carried over
  // from it.
  EXPECT_EQ(objects[2], "89 1");  // a new object keeps its construction value
  // Case counts as well as padding: 'decoupled' has its blanks but is refused.
  for (const char* body :
       {"(Encryption 'None')", "(Orientation 'decoupled       ')", "(Alignment 'Align_None')"})
    EXPECT_EQ(read_body(body), ZT_Result::Internal_Error) << body;
  auto binary = [](int code, int value) { return "{" + zt_le32(5) + zt_le16(code) + zt_le16(value) + "}"; };
  EXPECT_EQ(read_body(binary(0x0147, 1024), &objects), ZT_Result::End_Of_Stream);
  // Each read replaces the list, so index 1 is again the first object after the header.
  EXPECT_EQ(objects[1], "92 1024");
  EXPECT_EQ(read_body(binary(0x0147, 2048), &objects), ZT_Result::End_Of_Stream);
  EXPECT_EQ(objects[1], "92 2048");
  // 65536 is one more than 16 bits hold; the others break the number with a letter or a sign.
  for (const char* body : {"(Encryption 65536)", "(Orientation 12x)", "(Alignment -1)"})
    EXPECT_EQ(read_body(body), ZT_Result::Internal_Error) << body;
  // An x stands where the closing brace belongs. The next two lines do the same to the password's
  // opening and closing quote, around exactly 32 bytes.
  EXPECT_EQ(read_body("{" + zt_le32(5) + zt_le16(0x0142) + zt_le16(2) + "x"), ZT_Result::Corrupt_Data);
  EXPECT_EQ(read_body("(Psswd x" + std::string(32, 'a') + "')"), ZT_Result::Corrupt_Data);
  EXPECT_EQ(read_body("(Psswd '" + std::string(32, 'a') + "x)"), ZT_Result::Corrupt_Data);
  // The second number is one above its 16-bit field. The GUID reports this as Corrupt_Data, where
  // the enumerated descriptors give Internal_Error.
  EXPECT_EQ(read_body("(Guid 1 65536 2 0000000000000000 )"), ZT_Result::Corrupt_Data);
}
