// User data: both stream forms with and without data, escaped descriptions and the size that
// counts them, 8-bit descriptions that read back as UTF-16, bounds on the data size, and reading
// back in every chunking.
#include "zt_opcode_test_support.h"

namespace {

const uint8_t three[] = {0x01, 0xA2, 0xFF};

// The capture copies the description pointer, not the characters, so the text must outlive the
// returned writer, as the string literals here do. The size may be 0 to 3, the length of the array
// above.
std::function<ZT_Result(ZT_File&)> user_data(const char* description, int32_t size) {
  return [=](ZT_File& f) -> ZT_Result {
    ZT_UserData d;
    ZT_TRY(d.description.set_from_ascii(int32_t(std::strlen(description)), description));
    d.set_data(size, size ? three : nullptr);
    return d.write(f);
  };
}

}  // namespace

TEST(ZtUserData, GoldenOpcodes) {
  // The binary size counts everything after itself: 2 for the code, 6 for 'note' with its quotes,
  // 4 for the data size, 3 data bytes and the closing brace make 16. With a quote in the
  // description the backslash counts too, so 'it\'s' takes 7. In text, empty data leaves two
  // spaces before the parenthesis.
  zt_check_goldens({
      {"three bytes", false, user_data("note", 3), "\r\n(UserData 'note' 3 \r\n\t01A2FF )"},
      {"no data", false, user_data("note", 0), "\r\n(UserData 'note' 0  )"},
      {"empty description", false, user_data("", 0), "\r\n(UserData '' 0  )"},
      {"three bytes", true, user_data("note", 3),
       "{" + zt_le32(16) + zt_le16(0x162) + "'note'" + zt_le32(3) + n3r_bytes({1, 0xA2, 0xFF}) + "}"},
      {"a quote in the description", true, user_data("it's", 0),
       "{" + zt_le32(2 + 7 + 4 + 1) + zt_le16(0x162) + "'it\\'s'" + zt_le32(0) + "}"},
      {"a quote in the description", false, user_data("it's", 0), "\r\n(UserData 'it\\'s' 0  )"},
  });
}

TEST(ZtUserData, ReadBackInEveryChunking) {
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    std::vector<uint8_t> big(70);
    // Multiplying by an odd number modulo 256 makes all 70 values different, so a lost or swapped
    // byte shows.
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 37);
    const std::string bytes = zt_write_stream(binary, [&big](ZT_File& f) {
      EXPECT_EQ(user_data("it's", 3)(f), ZT_Result::Ok);
      ZT_UserData d;
      d.set_data(int32_t(big.size()), big.data());
      EXPECT_EQ(d.write(f), ZT_Result::Ok);
    });
    const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
    // The header and the two user data objects.
    EXPECT_EQ(read.objects.size(), 3u);
    // A second pass over the same bytes, in order to look at the objects' fields.
    Zt_Reader reader(bytes);
    ASSERT_EQ(reader.file.handle_next_object(), ZT_Result::Ok);
    ASSERT_EQ(reader.file.handle_next_object(), ZT_Result::Ok);
    auto* first = dynamic_cast<ZT_UserData*>(reader.file.current_object());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->description == "it's");
    ASSERT_EQ(first->data_size, 3);
    // The object that was read holds its own copy of the data.
    EXPECT_TRUE(first->owns_data());
    EXPECT_EQ(std::memcmp(first->data(), three, 3), 0);
    ASSERT_EQ(reader.file.handle_next_object(), ZT_Result::Ok);
    auto* second = dynamic_cast<ZT_UserData*>(reader.file.current_object());
    ASSERT_EQ(second->data_size, 70);
    EXPECT_EQ(std::memcmp(second->data(), big.data(), 70), 0);
    EXPECT_EQ(second->description.length(), 0);
  }
}

TEST(ZtUserData, AnEightBitDescriptionReadsAsUtf16AndWritesBackTheSameBytes) {
  // The byte 0xE9 lies outside ASCII, which makes the whole description Unicode; it is widened to
  // the code unit of the same value.
  const std::string bytes = "(N3R V06.01)(UserData 'A" + n3r_bytes({0xE9}) + "' 0 )(EndOfTVQ)";
  Zt_Reader reader(bytes);
  ASSERT_EQ(reader.file.handle_next_object(), ZT_Result::Ok);
  ASSERT_EQ(reader.file.handle_next_object(), ZT_Result::Ok);
  auto* d = static_cast<ZT_UserData*>(reader.file.current_object());
  ASSERT_EQ(d->description.encoding(), ZT_String::Unicode);
  ASSERT_EQ(d->description.length(), 2);
  EXPECT_EQ(d->description.unicode()[1], 0xE9);
  // The captured pointer stays usable because the reader is not advanced again. The description's
  // bytes come back unchanged, while the spacing is the writer's: one space after the size is
  // read, two are written.
  zt_check_goldens({{"written back", false, [d](ZT_File& f) { return d->write(f); },
                     "\r\n(UserData 'A" + n3r_bytes({0xE9}) + "' 0  )"}});
}

TEST(ZtUserData, BadOperandsEndWithAClearError) {
  // A negative size is refused, and so is a G where a hex digit belongs.
  N3R_EXPECT_ENDS_CLEANLY(std::string("(N3R V06.01)(UserData 'x' -1 )(EndOfTVQ)"), ZT_Result::Corrupt_Data);
  N3R_EXPECT_ENDS_CLEANLY(std::string("(N3R V06.01)(UserData 'x' 2 0G )(EndOfTVQ)"), ZT_Result::Corrupt_Data);
  // A binary block larger than its opcode, and one not closed by "}".
  N3R_EXPECT_ENDS_CLEANLY(
      "(N3R V06.01){" + zt_le32(11) + zt_le16(0x162) + "''" + zt_le32(1000000) + "}(EndOfTVQ)",
      ZT_Result::Corrupt_Data);
  // The data is the single byte A, so B stands where the closing brace belongs.
  N3R_EXPECT_ENDS_CLEANLY("(N3R V06.01){" + zt_le32(11) + zt_le16(0x162) + "''" + zt_le32(1) + "AB(EndOfTVQ)",
                          ZT_Result::Corrupt_Data);
  // The quoted parenthesis is part of the description and does not end the opcode.
  zt_expect_skip_lands_on_the_next_opcode("(UserData 'a)' 1 FF )");
  // Here the size fits exactly: 2 for the code, 2 quotes, 4 for the data size, 1 data byte and the
  // brace make 10.
  zt_expect_skip_lands_on_the_next_opcode("{" + zt_le32(10) + zt_le16(0x162) + "''" + zt_le32(1) + "A}");
}
