// GUID lists and signature data: golden bytes of both forms, the version gate and the 16-bit
// bound of signature data, odd flag bytes, and reading back in every chunking, compressed too.
#include "zt_opcode_test_support.h"

namespace {

// The number goes into the first field and the last byte, so a mix-up at either end of the guid
// shows. The last byte keeps the low eight bits: 300 gives 44 there.
ZT_Guid guid(uint32_t n) {
  ZT_Guid g;
  g.data1 = n;
  g.data4[7] = static_cast<uint8_t>(n);
  return g;
}

// The length counts what follows it, closing brace included: 2 for the opcode number, 16 for the
// guid and 1 for the brace make 19. With the opening brace and the length itself a guid takes 24
// bytes, the figure the sizes below build on.
std::string binary_guid(uint32_t n) {
  return "{" + zt_le32(19) + zt_le16(0x014A) + zt_le32(n) + zt_le32(0) + std::string(7, '\0') + char(n) + "}";
}

const uint8_t three[] = {0x01, 0xA2, 0xFF};

// The guids are numbered from 1. Size may be at most 3, the length of the array behind it, and
// with size 0 the pointer passed is still not null.
std::function<ZT_Result(ZT_File&)> sign_data(int guids, int32_t size) {
  return [=](ZT_File& f) {
    ZT_SignData s;
    for (int i = 0; i < guids; ++i) s.guids.add_guid(guid(i + 1));
    s.set_data(size, three);
    return s.write(f);
  };
}

std::function<ZT_Result(ZT_File&)> guid_list(int guids) {
  return [=](ZT_File& f) {
    ZT_Guid_List l;
    for (int i = 0; i < guids; ++i) l.add_guid(guid(i + 1));
    return l.write(f);
  };
}

}  // namespace

TEST(ZtGuidList, GoldenOpcodes) {
  // The lengths follow from the parts. Two guids: 2 + 4 + 2 * 24 + 1 = 55. Signature data with one
  // guid and three bytes: 2 for the number, 1 for the flag, 36 for the nested list, 4 for the
  // size, 3 of data and 1 for the brace make 47. The signature rows carry target 599 because the
  // opcode is refused at 600.
  zt_check_goldens({
      {"empty list", true, guid_list(0), "{" + zt_le32(7) + zt_le16(0x0168) + zt_le32(0) + "}"},
      {"empty list", false, guid_list(0), "\r\n   (GuidList 0 )"},
      {"two guids", true, guid_list(2),
       "{" + zt_le32(55) + zt_le16(0x0168) + zt_le32(2) + binary_guid(1) + binary_guid(2) + "}"},
      {"one guid", false, guid_list(1), "\r\n   (GuidList 1 \r\n   (Guid 1 0 0 \r\n\t0000000000000001 ) )"},
      {"no guids, no data", true, sign_data(0, 0),
       "{" + zt_le32(8) + zt_le16(0x0166) + "0" + zt_le32(0) + "}", 599},
      {"no guids, no data", false, sign_data(0, 0), "\r\n(SignData 0 0  )", 599},
      {"a guid and three bytes", true, sign_data(1, 3),
       "{" + zt_le32(47) + zt_le16(0x0166) + "1{" + zt_le32(31) + zt_le16(0x0168) + zt_le32(1) +
           binary_guid(1) + "}" + zt_le32(3) + n3r_bytes({1, 0xA2, 0xFF}) + "}",
       599},
      {"a guid and three bytes", false, sign_data(1, 3),
       "\r\n(SignData 1\r\n   (GuidList 1 \r\n   (Guid 1 0 0 \r\n\t0000000000000001 ) ) 3 \r\n\t01A2FF )",
       599},
  });
}

TEST(ZtGuidList, SignatureDataTheFormCannotHoldIsRefused) {
  // The first pair fails on the version alone and the second on the guid count alone, so neither
  // refusal can hide the other.
  for (const auto& [target, guids] : {std::pair{600, 1}, std::pair{599, ZT_SignData::max_binary_guids + 1}}) {
    SCOPED_TRACE(target);
    N3r_Memory_Stream stream;
    ZT_File file;
    file.heuristics().target_version = target;
    ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
    EXPECT_EQ(sign_data(guids, 3)(file), ZT_Result::Not_Supported);
    // The refusal has to come before the first byte: a half-written block would damage the stream
    // for whatever follows.
    EXPECT_EQ(n3r_body(stream), "");
  }
  std::string bytes;
  // At the limit the guids take 24 * 2730 = 65520 bytes, and one more would bring them to 65544,
  // past what 16 bits hold. The 13 and one of the 12s are the fixed parts of the signature block
  // and of the list inside it; the other two 12s are the start and end of the stream.
  bytes = zt_write_stream(
      true, [](ZT_File& f) { EXPECT_EQ(sign_data(ZT_SignData::max_binary_guids, 0)(f), ZT_Result::Ok); }, 54);
  EXPECT_EQ(bytes.size(), 12u + 13 + 24 * 2730 + 12 + 12);
}

TEST(ZtGuidList, ReadBackInEveryChunking) {
  for (bool binary : {true, false})
    for (bool compressed : {false, true})
      for (int32_t target : {599, 601}) {
        SCOPED_TRACE(std::string(binary ? "binary" : "ascii") + (compressed ? " compressed " : " ") +
                     std::to_string(target));
        const std::string bytes = zt_write_stream(
            binary,
            [&](ZT_File& f) {
              f.heuristics().allow_compression = compressed;
              EXPECT_EQ(guid_list(3)(f), ZT_Result::Ok);
              EXPECT_EQ(guid_list(0)(f), ZT_Result::Ok);
              // Signature data is written only for the older target, since the newer one would
              // refuse it and fail the expectation.
              if (target < 600) {
                EXPECT_EQ(sign_data(2, 3)(f), ZT_Result::Ok);
                EXPECT_EQ(sign_data(0, 0)(f), ZT_Result::Ok);
              }
            },
            target);
        std::vector<std::string> objects = zt_read_in_every_chunking(bytes).objects;
        // Without the compressed block and the directory.
        std::erase_if(objects, [](const std::string& o) { return o == "8" || o.rfind("97 ", 0) == 0; });
        // A list prints the first field of its guids, so the empty list leaves the bare opcode
        // number.
        std::vector<std::string> expected = {"16", "101 1 2 3", "101"};
        if (target < 600) {
          expected.push_back("100 1 2 data 1 162 255");
          expected.push_back("100 data");
        }
        EXPECT_EQ(objects, expected);
      }
}

TEST(ZtGuidList, OddInputReadsAsTheFormAllows) {
  // A flag byte other than "0" means a list follows.
  const std::string odd = "{" + zt_le32(40) + zt_le16(0x0166) + "x{" + zt_le32(31) + zt_le16(0x0168) +
                          zt_le32(1) + binary_guid(7) + "}" + zt_le32(0) + "}";
  // The version gate binds the writer and not the reader: this header says 06.01 and the signature
  // data is still read.
  EXPECT_EQ(zt_read_objects("(N3R V06.01)" + odd + "(EndOfTVQ)"), std::vector<std::string>{"100 7 data"});
  zt_expect_skip_lands_on_the_next_opcode(odd);
  // The first closing parenthesis ends the nested guid, not the list, so the skip has to keep
  // track of depth.
  zt_expect_skip_lands_on_the_next_opcode("(GuidList 1 (Guid 1 0 0 0000000000000001 ) )");
  // The block length is right here; it is the count of -1 that is refused, and with Internal_Error
  // where the other bad inputs below give Corrupt_Data.
  N3R_EXPECT_ENDS_CLEANLY("(N3R V06.01){" + zt_le32(7) + zt_le16(0x0168) + zt_le32(-1) + "}(EndOfTVQ)",
                          ZT_Result::Internal_Error);
  // Five guids are promised and one is there, so the reader meets the closing brace where the
  // second should begin.
  N3R_EXPECT_ENDS_CLEANLY(
      "(N3R V06.01){" + zt_le32(31) + zt_le16(0x0168) + zt_le32(5) + binary_guid(1) + "}(EndOfTVQ)",
      ZT_Result::Corrupt_Data);
  // A well-formed opcode of another kind is no substitute for a guid inside the list.
  N3R_EXPECT_ENDS_CLEANLY(std::string("(N3R V06.01)(GuidList 1 (Color 1,2,3,4) )(EndOfTVQ)"),
                          ZT_Result::Corrupt_Data);
  // The size claims 900 bytes, but a block length of 8 leaves no room for data.
  N3R_EXPECT_ENDS_CLEANLY("(N3R V06.01){" + zt_le32(8) + zt_le16(0x0166) + "0" + zt_le32(900) + "}(EndOfTVQ)",
                          ZT_Result::Corrupt_Data);
  N3R_EXPECT_ENDS_CLEANLY(std::string("(N3R V06.01)(SignData 0 -1 )(EndOfTVQ)"), ZT_Result::Corrupt_Data);
}
