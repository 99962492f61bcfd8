// Font extension, code page, embedded font and trusted font list: their text forms (also in
// binary streams), the embedded font's binary layout and checks, damaged lengths, and reading
// back in every chunking.
#include "zt_opcode_test_support.h"

namespace {

ZT_String str(const char* s) {
  ZT_String out;
  // The length is passed without the terminating null.
  EXPECT_EQ(out.set_from_ascii(static_cast<int32_t>(std::strlen(s)), s), ZT_Result::Ok);
  return out;
}

// The blocks below are given as a length and a pointer, so the bytes sit at namespace scope and
// outlive every font. The blank inside this one means that text reading has to go by the length,
// not by the next separator.
uint8_t first_bytes[] = {'a', ' ', 'b'};
uint8_t second_bytes[] = {'Z'};
uint8_t data_bytes[] = {0x01, 0xAB};

// The default selectors and flags are ones that write accepts, so a caller can spoil a single
// value at a time. Without blocks, all three lengths are written as zero.
ZT_Result write_embedded(ZT_File& f, bool with_blocks, uint8_t first = 2, uint8_t second = 3,
                         uint32_t flags = 1) {
  ZT_Embedded_Font font;
  font.first_selector = first;
  font.second_selector = second;
  font.flags = flags;
  if (with_blocks) {
    font.first_block = {3, first_bytes};
    font.second_block = {1, second_bytes};
    font.data_block = {2, data_bytes};
  }
  return font.write(f);
}

ZT_Result write_trusted(ZT_File& f, std::vector<const char*> names) {
  ZT_Trusted_Font_List list;
  for (const char* n : names) list.add(str(n));
  return list.write(f);
}

}  // namespace

TEST(ZtFontData, GoldenOpcodes) {
  auto extension = [](const char* a, const char* b) {
    return [a, b](ZT_File& f) {
      ZT_Font_Extension e;
      // Assigning a ZT_String returns a result, so the assignment itself is what gets checked.
      EXPECT_EQ(ZT_Result::Ok, e.first_string = str(a));
      EXPECT_EQ(ZT_Result::Ok, e.second_string = str(b));
      return e.write(f);
    };
  };
  auto code_page = [](ZT_File& f) {
    ZT_Code_Page c;
    c.number = 437;
    return c.write(f);
  };
  // The extension, the code page and the trusted list have only a text form; in a binary stream
  // they just lose the line break. The embedded font's size is 2 opcode bytes, 4 of flags, 2
  // selectors, three lengths of 4 and the closing brace, 21 in all; blocks of 3, 1 and 2 bytes
  // make it 27. In text the third block has its own parentheses and is written in hex, the other
  // two as they are.
  zt_check_goldens({
      {"empty extension", false, extension("", ""), "\r\n(FontExtension '' '')"},
      {"extension", true, extension("Bold", "it's"), "(FontExtension 'Bold' 'it\\'s')"},
      {"code page", false, code_page, "\r\n(CodePage 437)"},
      {"code page", true, code_page, "(CodePage 437)"},
      {"empty trusted list", false, [](ZT_File& f) { return write_trusted(f, {}); },
       "\r\n(TrustedFontList )"},
      {"two trusted names", true,
       [](ZT_File& f) {
         return write_trusted(f, {"A", "B"});
       },
       "(TrustedFontList 'A'  'B' )"},
      {"empty embedded font", true, [](ZT_File& f) { return write_embedded(f, false); },
       "{" + zt_le32(21) + zt_le16(0x013E) + zt_le32(1) + n3r_bytes({2, 3}) + zt_le32(0) + zt_le32(0) +
           zt_le32(0) + "}"},
      {"embedded font", true, [](ZT_File& f) { return write_embedded(f, true); },
       "{" + zt_le32(27) + zt_le16(0x013E) + zt_le32(1) + n3r_bytes({2, 3}) + zt_le32(3) + "a b" +
           zt_le32(1) + "Z" + zt_le32(2) + n3r_bytes({1, 0xAB}) + "}"},
      {"embedded font", false, [](ZT_File& f) { return write_embedded(f, true); },
       "\r\n   (Embedded_Font 1 2 3 3 a b 1 Z (2 \r\n\t01AB))"},
  });
  // Each row has one unacceptable value: a first selector of 0 or 5, a second of 4, or flags of
  // 0x100. The empty body shows that all are checked before the opcode is begun.
  for (auto [first, second, flags] :
       {std::tuple{0, 1, 1u}, std::tuple{5, 1, 1u}, std::tuple{1, 4, 1u}, std::tuple{1, 1, 0x100u}}) {
    N3r_Memory_Stream stream;
    ZT_File file;
    ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
    EXPECT_EQ(write_embedded(file, false, first, second, flags), ZT_Result::Internal_Error);
    EXPECT_EQ(n3r_body(stream), "");
  }
}

TEST(ZtFontData, ReadBackInEveryChunking) {
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    const std::string bytes = zt_write_stream(binary, [](ZT_File& f) {
      ZT_Font_Extension e;
      EXPECT_EQ(ZT_Result::Ok, e.first_string = str("one two"));
      EXPECT_EQ(ZT_Result::Ok, e.second_string = str("x"));
      EXPECT_EQ(e.sync(f), ZT_Result::Ok);
      EXPECT_EQ(e.sync(f), ZT_Result::Ok);  // equal now: nothing
      ZT_Code_Page c;
      c.number = 65001;
      EXPECT_EQ(c.sync(f), ZT_Result::Ok);
      EXPECT_EQ(write_embedded(f, true), ZT_Result::Ok);
      EXPECT_EQ(write_trusted(f, {"Arial", "it's"}), ZT_Result::Ok);
      EXPECT_EQ(write_trusted(f, {}), ZT_Result::Ok);
    });
    const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
    // One line for the extension proves that the second sync wrote nothing. An empty trusted list
    // is described as a single pair of quotes.
    const std::vector<std::string> expected = {
        "16", "102 'one two' 'x'", "4 65001", "18 1 2 3 [a b] [Z] [\x01\xAB]", "44 'Arial' 'it's'", "44 ''"};
    EXPECT_EQ(read.objects, expected);
  }
  // A UTF-16 string, here the one unit U+00C9, may stand where a quoted one could, and it keeps
  // its Unicode encoding when read.
  Zt_Reader r("(N3R V06.01)(CodePage 437)(FontExtension 'a' {" + zt_le32(1) + zt_le16(0xC9) + "})(EndOfTVQ)");
  // Runs until the first result other than Ok; the checks after it show that both opcodes were
  // taken in.
  while (r.file.handle_next_object() == ZT_Result::Ok) {
  }
  EXPECT_EQ(r.file.rendition().code_page().number, 437);
  EXPECT_EQ(r.file.rendition().font_extension().second_string.encoding(), ZT_String::Unicode);
}

TEST(ZtFontData, DamagedEmbeddedFonts) {
  const std::string head = "(N3R V06.01)";
  // Everything up to the first block length. The size of 21 fits three empty blocks, so each test
  // only has to append the part it damages.
  const std::string binary = "{" + zt_le32(21) + zt_le16(0x013E) + zt_le32(1) + n3r_bytes({2, 3});
  // A block longer than the opcode, a huge text length, a negative one, a missing "(" or "}".
  N3R_EXPECT_ENDS_CLEANLY(head + binary + zt_le32(0x7FFFFFF0) + "(EndOfTVQ)", ZT_Result::Corrupt_Data);
  N3R_EXPECT_ENDS_CLEANLY(head + "(Embedded_Font 1 2 3 2000000000 ab)(EndOfTVQ)", ZT_Result::Corrupt_Data);
  // A negative length is reported as Out_Of_Memory, unlike the other damage here, which is
  // Corrupt_Data.
  N3R_EXPECT_ENDS_CLEANLY(head + "(Embedded_Font 1 2 3 -1 ab)(EndOfTVQ)", ZT_Result::Out_Of_Memory);
  // The third block's length 2 stands where its opening parenthesis is due.
  N3R_EXPECT_ENDS_CLEANLY(head + "(Embedded_Font 1 2 3 0  0  2 00))(EndOfTVQ)", ZT_Result::Corrupt_Data);
  // The three zero lengths fill the size exactly, so only the closing character is wrong.
  N3R_EXPECT_ENDS_CLEANLY(head + binary + zt_le32(0) + zt_le32(0) + zt_le32(0) + ")(EndOfTVQ)",
                          ZT_Result::Corrupt_Data);
  // The first block is a single ")". Skipping has to honour its length of 1, or it would take that
  // character for the end of the opcode.
  zt_expect_skip_lands_on_the_next_opcode("(Embedded_Font 1 2 3 1 ) 0  (1 FF))");
  zt_expect_skip_lands_on_the_next_opcode("(TrustedFontList 'a)' b)");
  zt_expect_skip_lands_on_the_next_opcode("(FontExtension 'a' 'b')");
}
