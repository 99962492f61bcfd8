// Images: the placeholder RGBA image in both forms, the RGBA byte order, colour maps carried
// with the picture, refusals, the rotation table, reading back in every chunking with bounded
// sizes, and the group 3X encoder against its examples and its decoder.
#include <random>

#include "opcodes/zt_group3x.h"
#include "zt_opcode_test_support.h"

namespace {

uint8_t white[4] = {0xFF, 0xFF, 0xFF, 0xFF};

// The page conversion's placeholder: 1 x 1 RGBA, identifier 0, corners (0, 0) and (w, h).
std::unique_ptr<ZT_Image> placeholder(int32_t w, int32_t h, uint8_t* data = white) {
  // The image keeps the pointer it is given, so data must hold at least four bytes and outlive the
  // image. The default array lives as long as the program.
  auto image = std::make_unique<ZT_Image>(ZT_Image::RGBA);
  image->rows = 1;
  image->columns = 1;
  image->first_corner = {0, 0};
  image->second_corner = {w, h};
  image->set_data(4, data);
  return image;
}

// Entry i holds i, 2i and 3i with alpha 255, so a swapped channel or a shifted entry shows. The
// components wrap at eight bits: entry 200 is 200, 144, 88.
std::unique_ptr<ZT_Color_Map> map_of(int32_t count) {
  auto map = std::make_unique<ZT_Color_Map>();
  std::vector<uint32_t> entries;
  for (int32_t i = 0; i < count; ++i) entries.push_back(zt_bgra(i, 2 * i, 3 * i, 255));
  EXPECT_EQ(map->set(count, entries.data()), ZT_Result::Ok);
  return map;
}

// A bitonal image of `rows` rows of `columns` pixels over `bytes`, with a two-entry map.
struct Bitonal {
  // The image points into bytes and at map, so both are declared before it and are destroyed after
  // it. A copy of this struct would still point at the original's buffers.
  std::vector<uint8_t> bytes;
  std::unique_ptr<ZT_Color_Map> map = map_of(2);
  ZT_Image image{ZT_Image::Bitonal};
  // Rows and columns are cut to 16 bits, so sizes above 65535 would wrap.
  Bitonal(int32_t rows, int32_t columns, std::vector<uint8_t> b) : bytes(std::move(b)) {
    image.rows = static_cast<uint16_t>(rows);
    image.columns = static_cast<uint16_t>(columns);
    // Taken from the member, because the parameter b is empty after the move.
    image.set_data(static_cast<int32_t>(bytes.size()), bytes.data());
    image.set_color_map(map.get());
  }
  // Reads through the image and not from bytes, so after an encode it gives the encoded data.
  std::vector<uint8_t> code() const { return {image.data, image.data + image.data_size}; }
};

}  // namespace

TEST(ZtImage, PlaceholderGoldens) {
  uint8_t pixel[4] = {1, 2, 3, 4};  // B, G, R, A in memory
  // The length 35 is 2 for the number, 4 for columns and rows, 16 for the two corners, 4 for the
  // identifier, 4 for the data size, 4 of data and 1 for the brace. Blue and red trade places in
  // the binary form, while the text form prints the bytes as they lie in memory.
  zt_check_goldens({
      {"1 x 1 RGBA, binary", true, [](ZT_File& f) { return placeholder(100, 50)->write(f); },
       "{" + zt_le32(35) + zt_le16(7) + zt_le16(1) + zt_le16(1) + zt_le32(0) + zt_le32(0) + zt_le32(100) +
           zt_le32(50) + zt_le32(0) + zt_le32(4) + n3r_bytes({0xFF, 0xFF, 0xFF, 0xFF}) + "}"},
      {"1 x 1 RGBA, text", false, [](ZT_File& f) { return placeholder(100, 50)->write(f); },
       "\r\n   (Image 'RGBA' 0 1,1 0,0 100,50 (4 \r\n\tFFFFFFFF))"},
      {"RGBA order in the binary form", true,
       [&pixel](ZT_File& f) { return placeholder(1, 1, pixel)->write(f); },
       "{" + zt_le32(35) + zt_le16(7) + zt_le16(1) + zt_le16(1) + zt_le32(0) + zt_le32(0) + zt_le32(1) +
           zt_le32(1) + zt_le32(0) + zt_le32(4) + n3r_bytes({3, 2, 1, 4}) + "}"},
      {"memory order in the text form", false,
       [&pixel](ZT_File& f) { return placeholder(1, 1, pixel)->write(f); },
       "\r\n   (Image 'RGBA' 0 1,1 0,0 1,1 (4 \r\n\t01020304))"},
      {"corners relative to the current point", true,
       [](ZT_File& f) {
         // This makes (10, 20) the current point. The first corner (0, 0) then goes out as -10,
         // -20, and the second is counted from the first, so it stays 100, 50.
         f.to_relative({10, 20});
         return placeholder(100, 50)->write(f);
       },
       "{" + zt_le32(35) + zt_le16(7) + zt_le16(1) + zt_le16(1) + zt_le32(-10) + zt_le32(-20) + zt_le32(100) +
           zt_le32(50) + zt_le32(0) + zt_le32(4) + n3r_bytes({0xFF, 0xFF, 0xFF, 0xFF}) + "}"},
  });
  // Afterwards the current point is the second corner and the corners hold relative values.
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  auto image = placeholder(100, 50);
  ASSERT_EQ(image->write(file), ZT_Result::Ok);
  EXPECT_EQ(file.current_point(), (ZT_Logical_Point{100, 50}));
  EXPECT_TRUE(image->relative);
}

TEST(ZtImage, ColourMapsGoWithThePicture) {
  auto mapped = [](int32_t entries) {
    return [entries](ZT_File& f) {
      // These are three palette indices, one per pixel. With the two-entry map index 2 has no
      // entry, and it goes out all the same.
      static uint8_t bytes[3] = {0, 1, 2};
      auto map = map_of(entries);
      ZT_Image image(ZT_Image::Mapped);
      image.rows = 1;
      image.columns = 3;
      image.set_data(3, bytes);
      // The map belongs to this lambda and the image just refers to it, so it has to live until
      // the write is over.
      image.set_color_map(map.get());
      return image.write(f);
    };
  };
  std::string entries256;
  // The mask repeats the eight-bit wrap of the map entries: entry 128 has 0 as its second
  // component.
  for (int i = 0; i < 256; ++i) entries256 += n3r_bytes({i, (2 * i) & 0xFF, (3 * i) & 0xFF, 255});
  // The length is 3 bytes of pixels, 31 for the fixed fields and the brace, and 1025 for the map:
  // a count byte and 256 * 4 bytes of entries. The map stands between the identifier and the data
  // size, and 256 does not fit its count byte, so 0 stands for it.
  zt_check_goldens({
      {"256-entry map: count byte 0", true, mapped(256),
       "{" + zt_le32(3 + 31 + 1025) + zt_le16(5) + zt_le16(3) + zt_le16(1) + zt_le32(0) + zt_le32(0) +
           zt_le32(0) + zt_le32(0) + zt_le32(0) + n3r_bytes({0}) + entries256 + zt_le32(3) +
           n3r_bytes({0, 1, 2}) + "}"},
      {"two entries, text", false, mapped(2),
       "\r\n   (Image 'mapped' 0 3,1 0,0 0,0 \r\n(ColorMap 2\r\n\t0,0,0,255 1,2,3,255) (3 \r\n\t000102))"},
  });
}

TEST(ZtImage, Refusals) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  auto no_rows = placeholder(1, 1);
  no_rows->rows = 0;
  EXPECT_EQ(no_rows->write(file), ZT_Result::Not_Supported);
  auto no_data = placeholder(1, 1);
  // A size without a buffer: the pointer has to be checked as well as the count.
  no_data->set_data(4, nullptr);
  EXPECT_EQ(no_data->write(file), ZT_Result::Not_Supported);
  auto mapped_without_map = placeholder(1, 1);
  mapped_without_map->format = ZT_Image::Mapped;
  EXPECT_EQ(mapped_without_map->write(file), ZT_Result::Write_Failed);
  auto png_format = placeholder(1, 1);
  png_format->format = ZT_Image::PNG;
  EXPECT_EQ(png_format->write(file), ZT_Result::Internal_Error);
  // A bitonal picture takes a map of two entries, so the third entry alone makes this one fail;
  // its single byte is enough for eight pixels.
  Bitonal three(1, 8, {0x0F});
  auto map3 = map_of(3);
  three.image.set_color_map(map3.get());
  EXPECT_EQ(three.image.write(file), ZT_Result::Not_Supported);
  EXPECT_EQ(three.image.format, ZT_Image::Bitonal);  // left unchanged
  // Still the caller's own buffer: the refusal came before the encoder could replace it.
  EXPECT_EQ(three.image.data, three.bytes.data());
  Bitonal short_rows(4, 8, {0x0F});  // four rows need four bytes
  EXPECT_EQ(short_rows.image.write(file), ZT_Result::Corrupt_Data);
  EXPECT_EQ(short_rows.image.format, ZT_Image::Bitonal);
  // One stream served all the refusals above, so an empty body shows that none of them left a
  // partial opcode.
  EXPECT_EQ(n3r_body(stream), "");
}

TEST(ZtImage, TransformKeepsTheCornerRoles) {
  // With M = 2147483647, a turn of 90 takes (x, y) to (M - y, x), 180 to (M - x, M - y) and 270 to
  // (y, M - x). The results are then sorted so that the first corner keeps the smaller x and y. At
  // 90, (1, 2) and (10, 20) become (M - 2, 1) and (M - 20, 10), and the corners are (M - 20, 1)
  // and (M - 2, 10).
  const struct {
    int32_t rotation;
    ZT_Logical_Point first, second;
  } cases[] = {
      {0, {1, 2}, {10, 20}},
      {90, {2147483627, 1}, {2147483645, 10}},
      {180, {2147483637, 2147483627}, {2147483646, 2147483645}},
      {270, {2, 2147483637}, {20, 2147483646}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotation);
    auto image = placeholder(0, 0);
    image->first_corner = {1, 2};
    image->second_corner = {10, 20};
    ZT_Transform t;
    t.rotation = c.rotation;
    image->transform(t);
    image->transform(t);  // applied once
    EXPECT_EQ(image->first_corner, c.first);
    EXPECT_EQ(image->second_corner, c.second);
  }
  auto odd = placeholder(0, 0);
  ZT_Transform t;
  t.rotation = 45;
  // An angle outside the table is reported by throwing the result code, not by returning it.
  EXPECT_THROW(odd->transform(t), ZT_Result);
}

TEST(ZtImage, ReadBackInEveryChunking) {
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    const std::string bytes = zt_write_stream(binary, [](ZT_File& f) {
      uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
      auto rgba = placeholder(30, 40, pixels);
      // Two pixels of four bytes each: the width and the data size have to be raised together.
      rgba->columns = 2;
      rgba->set_data(8, pixels);
      EXPECT_EQ(rgba->write(f), ZT_Result::Ok);
      // A bitonal picture is encoded on its way out, so it comes back as format 3 with the code
      // bytes and not as 0x0F, 0xF0.
      Bitonal bits(2, 8, {0x0F, 0xF0});
      EXPECT_EQ(bits.image.write(f), ZT_Result::Ok);
      // Five bytes that begin like a PNG are enough, since the data is carried through without
      // being decoded; the closing 0 shows that it is not treated as a string.
      static uint8_t png[5] = {0x89, 'P', 'N', 'G', 0};
      ZT_PNG_Group4_Image picture(ZT_PNG_Group4_Image::PNG);
      picture.rows = picture.columns = 9;
      picture.identifier = 42;
      picture.second_corner = {5, 5};
      picture.set_data(5, png);
      EXPECT_EQ(picture.write(f), ZT_Result::Ok);
      auto map = map_of(2);
      ZT_PNG_Group4_Image g4x(ZT_PNG_Group4_Image::Group4X);
      g4x.rows = g4x.columns = 1;
      g4x.set_color_map(map.get());
      // One arbitrary byte, for the same reason: nothing here decodes the group 4X data. Unlike
      // the PNG, this picture brings a map.
      g4x.set_data(1, png);
      EXPECT_EQ(g4x.write(f), ZT_Result::Ok);
    });
    const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
    ASSERT_EQ(read.objects.size(), 5u);
    // The pixels return in memory order from the binary form too, so the reader undoes the
    // writer's swap of red and blue.
    EXPECT_EQ(read.objects[1], "25 format 7 2x1 id 0 0,0 30,40 map -1 data 1 2 3 4 5 6 7 8");
    EXPECT_EQ(read.objects[2], "25 format 3 8x2 id 0 0,0 0,0 map 2 data 180 97 117 3");
    EXPECT_EQ(read.objects[3], "85 format 12 9x9 id 42 0,0 5,5 map -1 data 137 80 78 71 0");
    EXPECT_EQ(read.objects[4], "85 format 13 1x1 id 0 0,0 0,0 map 2 data 137");
  }
}

TEST(ZtImage, BadImagesEndCleanly) {
  // The huge size is the largest int32, so adding even 1 to it would overflow. In the last row the
  // data is the single byte "A", and a ")" stands where the closing brace has to be.
  const struct {
    const char* name;
    std::string body;
    ZT_Result result;
  } cases[] = {
      {"bitonal in text", "(Image 'bitonal' 0 1,1 0,0 1,1 (1 FF))", ZT_Result::Corrupt_Data},
      {"bitonal in binary", "{" + zt_le32(32) + zt_le16(2) + std::string(30, '\0') + "}",
       ZT_Result::Corrupt_Data},
      {"format words are case-sensitive", "(Image 'rgba' 0 1,1 0,0 1,1 (4 FFFFFFFF))",
       ZT_Result::Unsupported_Format},
      {"missing comma", "(Image 'RGBA' 0 1 1 0,0 1,1 (4 FFFFFFFF))", ZT_Result::Corrupt_Data},
      {"missing data group", "(Image 'RGBA' 0 1,1 0,0 1,1 4 FFFFFFFF)", ZT_Result::Corrupt_Data},
      {"negative data size", "(Image 'RGBA' 0 1,1 0,0 1,1 (-4 FFFFFFFF))", ZT_Result::Corrupt_Data},
      {"huge binary data size",
       "{" + zt_le32(35) + zt_le16(7) + zt_le16(1) + zt_le16(1) + std::string(20, '\0') +
           zt_le32(0x7FFFFFFF) + "}",
       ZT_Result::Corrupt_Data},
      {"missing closing brace",
       "{" + zt_le32(35) + zt_le16(7) + zt_le16(1) + zt_le16(1) + std::string(20, '\0') + zt_le32(1) + "A)",
       ZT_Result::Corrupt_Data},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    N3R_EXPECT_ENDS_CLEANLY("(N3R V06.01)" + c.body + "(EndOfTVQ)", c.result);
  }
  // Data that promises more than it holds is a damaged stream; the buffer grew only as bytes came.
  N3R_EXPECT_ENDS_CLEANLY("(N3R V06.01){" + zt_le32(35) + zt_le16(6) + zt_le16(1) + zt_le16(1) +
                              std::string(20, '\0') + zt_le32(1 << 29) + "abc",
                          ZT_Result::Corrupt_Data);
}

TEST(ZtImage, ShortRgbaDataIsSwappedOnlyAsFarAsItGoes) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  // One whole pixel and half of another. The first becomes 3, 2, 1, 4, while 5 and 6 stay put,
  // because swapping the second pixel would touch bytes past the end of the array.
  uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
  auto image = placeholder(1, 1, bytes);
  image->columns = 4;  // claims 16 bytes of pixels
  image->set_data(6, bytes);
  ASSERT_EQ(image->write(file), ZT_Result::Ok);
  // The data begins at offset 35: the brace, 4 for the length, 2 for the number, 4 for columns and
  // rows, 16 for the corners, 4 for the identifier and 4 for the data size.
  EXPECT_EQ(n3r_body(stream).substr(35, 6), n3r_bytes({3, 2, 1, 4, 5, 6}));
}

TEST(ZtImage, SkipConsumesExactlyTheOperands) {
  // The 24 zero bytes are the columns, rows, corners and identifier. An image of no rows and no
  // columns is still skipped, as the skip goes by the operands' sizes and not by what they mean.
  for (const std::string& first :
       {std::string("(Image 'RGBA' 0 1,1 0,0 1,1 (4 FFFFFFFF))"),
        "{" + zt_le32(35) + zt_le16(7) + std::string(24, '\0') + zt_le32(4) + "abcd}"})
    zt_expect_skip_lands_on_the_next_opcode(first);
}

TEST(ZtGroup3X, EncoderExamples) {
  std::vector<uint8_t> sixty_four(8, 0x00), sixty_three(8, 0x00);
  sixty_three[7] = 0x01;  // 63 white, then one black pixel
  // A row opens with the bits 00 and then alternates white and black runs, white first. For 0x0F
  // that is 00, white 4 (1011) and black 4 (011), nine bits that fill the bytes from bit 0: 0xB4,
  // 0x01. A second row follows without a gap, so in the last example its 00 starts at bit 1 of the
  // second byte. A make-up code that finishes the row needs no terminating code after it.
  const struct {
    const char* name;
    int32_t rows, columns;
    std::vector<uint8_t> source, code;
  } cases[] = {
      {"white 4, black 4", 1, 8, {0x0F}, {0xB4, 0x01}},
      {"eight black: white 0 first", 1, 8, {0xFF}, {0xB0, 0xA2}},
      {"64 white: make-up code only", 1, 64, sixty_four, {0x6C}},
      // 00, white 63 (00110100), black 1 (010): bits packed from bit 0.
      {"63 white and one black", 1, 64, sixty_three, {0xB0, 0x08}},
      {"63 white: ends with the terminating code for 63", 1, 63, std::vector<uint8_t>(8, 0x00), {0xB0, 0x00}},
      {"two rows", 2, 8, {0x0F, 0xFF}, {0xB4, 0x61, 0x45, 0x01}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bitonal b(c.rows, c.columns, c.source);
    ASSERT_EQ(b.image.encode_group3x(), ZT_Result::Ok);
    EXPECT_EQ(b.image.format, ZT_Image::Group3X);
    // The code lies in a buffer of the image's own, and the caller's pixels stay as they were.
    EXPECT_TRUE(b.image.owns_data());
    EXPECT_EQ(b.code(), c.code);
    std::vector<uint8_t> back;
    ASSERT_EQ(zt_decode_group3x(b.image.data, b.image.data_size, c.rows, c.columns, back), ZT_Result::Ok);
    // The decoder must give back the padding bits as zeros too, as the 63-pixel row shows: its
    // last byte has one bit that belongs to no pixel.
    EXPECT_EQ(back, c.source);
    EXPECT_EQ(b.image.encode_group3x(), ZT_Result::Ok);  // already group 3X: nothing changes
    EXPECT_EQ(b.code(), c.code);
  }
}

TEST(ZtGroup3X, LongRunsAndBufferGrowth) {
  // 2624 white pixels then 8 black: the 2560 and 64 make-up codes, white 0, then black 8.
  std::vector<uint8_t> row(2632 / 8, 0);
  row.back() = 0xFF;
  Bitonal b(1, 2632, row);
  EXPECT_EQ(b.image.encoder_capacity, 0);
  // The row takes 2 bits for its start, 12 and 5 for the make-up codes, 8 for white 0 and 6 for
  // black 8: 33 bits, or five bytes. White 0 is needed because a black run follows the make-up
  // codes.
  ASSERT_EQ(b.image.encode_group3x(), ZT_Result::Ok);
  EXPECT_EQ(b.image.encoder_capacity, 78);  // (int)(2632 * 0.03): the few codes fit
  std::vector<uint8_t> back;
  ASSERT_EQ(zt_decode_group3x(b.image.data, b.image.data_size, 1, 2632, back), ZT_Result::Ok);
  EXPECT_EQ(back, row);
  // The first argument 0 means white. The value 0x1B in five bits is 11011, the same run of bits
  // found in the 0x6C of the 64-pixel example.
  const zt_group3x::Code c2560 = zt_group3x::code_for(0, 2560), c64 = zt_group3x::code_for(0, 64);
  EXPECT_EQ(c2560.length, 12);
  EXPECT_EQ(c64.value, 0x1B);
  // A 1 x 1 picture starts with no buffer at all and grows it with the first code.
  Bitonal one(1, 1, {0x80});
  ASSERT_EQ(one.image.encode_group3x(), ZT_Result::Ok);
  // The first estimate is (int)(1 * 0.03) = 0, so the capacity seen here comes from the growth
  // step alone.
  EXPECT_EQ(one.image.encoder_capacity, 65535);
}

TEST(ZtGroup3X, RandomPicturesRoundTrip) {
  // A fixed seed gives the same pictures on each run, so the trial number in a failure is enough
  // to find the picture again.
  std::mt19937 random(11);
  for (int trial = 0; trial < 40; ++trial) {
    const int32_t rows = 1 + random() % 6, columns = 1 + random() % 3000;
    // Rounded up to whole bytes: 9 columns take 2.
    const int32_t row_bytes = (columns + 7) / 8;
    std::vector<uint8_t> source(static_cast<size_t>(rows * row_bytes));
    // Long runs as well as noise; padding bits past the row stay clear.
    for (int32_t r = 0; r < rows; ++r) {
      // A row may start with black, which makes the encoder put a white run of 0 first.
      int colour = random() % 2;
      for (int32_t x = 0; x < columns; ++x) {
        // Odd trials change colour at about one pixel in three, which gives short runs; even
        // trials do so at about one in 400, which gives runs long enough for make-up codes.
        if (random() % (trial % 2 ? 3 : 400) == 0) colour ^= 1;
        if (colour)
          source[static_cast<size_t>(r * row_bytes + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
    Bitonal b(rows, columns, source);
    ASSERT_EQ(b.image.encode_group3x(), ZT_Result::Ok);
    std::vector<uint8_t> back;
    ASSERT_EQ(zt_decode_group3x(b.image.data, b.image.data_size, rows, columns, back), ZT_Result::Ok);
    ASSERT_EQ(back, source) << "trial " << trial;
  }
}

TEST(ZtGroup3X, DecoderRefusesBadCode) {
  std::vector<uint8_t> out;
  // The first bit read is bit 0, here a 1, where a row has to open with 00.
  const uint8_t no_row_start[1] = {0x01};
  EXPECT_EQ(zt_decode_group3x(no_row_start, 1, 1, 8, out), ZT_Result::Corrupt_Data);
  const uint8_t too_short[1] = {0xB4};  // white 4 and then the code ends
  EXPECT_EQ(zt_decode_group3x(too_short, 1, 1, 8, out), ZT_Result::Corrupt_Data);
  const uint8_t past_the_row[2] = {0xB4, 0x01};  // white 4, black 4 in a row of 6
  EXPECT_EQ(zt_decode_group3x(past_the_row, 2, 1, 6, out), ZT_Result::Corrupt_Data);
  const uint8_t zeros[4] = {0, 0, 0, 0};  // no code of thirteen zero bits
  EXPECT_EQ(zt_decode_group3x(zeros, 4, 1, 8, out), ZT_Result::Corrupt_Data);
}
