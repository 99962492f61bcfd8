// Units and matrices: the text form of the 4x4 matrix in both stream forms, the transform and
// rotation of written units, equality, and reading back in every chunking.
#include <clocale>

#include "zt_opcode_test_support.h"

namespace {

// The transform is left as constructed, which is the identity, so a case has to set just the
// elements it is about.
ZT_Units named(const char* name) {
  ZT_Units u;
  EXPECT_EQ(u.units.set_from_ascii(static_cast<int32_t>(std::strlen(name)), name), ZT_Result::Ok);
  return u;
}

}  // namespace

// The matrix is written as text in both stream forms; binary merely drops the line breaks and
// tabs. An empty name is written as '' so that the matrix is not taken for the name.
TEST(ZtUnits, GoldenOpcodes) {
  ZT_Units scaled = named("mm");
  scaled.transform.at(0, 0) = 0.5;
  // Row 3 holds the translation, so this value is printed first in the fourth group.
  scaled.transform.at(3, 0) = 1.25;
  zt_check_goldens({
      {"identity, text", false, [](ZT_File& f) { return named("m").write(f); },
       "\r\n(Units m \r\n\t\t((1 0 0 0)\r\n\t\t(0 1 0 0)\r\n\t\t(0 0 1 0)\r\n\t\t(0 0 0 1)))"},
      {"identity, binary", true, [](ZT_File& f) { return named("m").write(f); },
       "(Units m ((1 0 0 0)(0 1 0 0)(0 0 1 0)(0 0 0 1)))"},
      {"no name", true, [](ZT_File& f) { return ZT_Units().write(f); },
       "(Units '' ((1 0 0 0)(0 1 0 0)(0 0 1 0)(0 0 0 1)))"},
      {"values in the number format", true, [scaled](ZT_File& f) mutable { return scaled.write(f); },
       "(Units mm ((0.5 0 0 0)(0 1 0 0)(0 0 1 0)(1.25 0 0 1)))"},
      {"file transform scales and offsets", true,
       [](ZT_File& f) {
         // The scales land on the diagonal and the offsets in the last row, which turns an
         // identity matrix into (2 0 0 0)(0 3 0 0)(0 0 1 0)(10 20 0 1).
         f.heuristics().apply_transform = true;
         f.heuristics().transform.x_scale = 2;
         f.heuristics().transform.y_scale = 3;
         f.heuristics().transform.x_offset = 10;
         f.heuristics().transform.y_offset = 20;
         return named("m").write(f);
       },
       "(Units m ((2 0 0 0)(0 3 0 0)(0 0 1 0)(10 20 0 1)))"},
      {"rotation 90 with units rotation", true,
       [](ZT_File& f) {
         // A quarter turn maps the translation (100, 200) to (2147483647 - 200, 100) =
         // (2147483447, 100): the new x is measured back from the largest int32 value, and the new
         // y is the old x.
         ZT_Units u = named("m");
         u.transform.at(3, 0) = 100;
         u.transform.at(3, 1) = 200;
         f.heuristics().transform.rotation = 90;
         return u.write(f);
       },
       "(Units m ((0 1 0 0)(-1 0 0 0)(0 0 1 0)(2147483447 100 0 1)))"},
      {"rotation without units rotation", true,
       [](ZT_File& f) {
         f.heuristics().transform.rotation = 90;
         // With this switched off the rotation is still set on the file, but the units matrix is
         // written unturned.
         f.heuristics().transform_units = false;
         return named("m").write(f);
       },
       "(Units m ((1 0 0 0)(0 1 0 0)(0 0 1 0)(0 0 0 1)))"},
  });
}

TEST(ZtUnits, MatrixFixedFormAndOddRotation) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  // Each value is filled with leading zeros to 11 characters, so a 1 becomes 00000000001.
  ASSERT_EQ(ZT_Matrix_IO().write_fixed(file), ZT_Result::Ok);
  EXPECT_EQ(n3r_body(stream),
            "((00000000001 00000000000 00000000000 00000000000)(00000000000 00000000001 "
            "00000000000 00000000000)(00000000000 00000000000 00000000001 00000000000)("
            "00000000000 00000000000 00000000000 00000000001))");
  file.heuristics().transform.rotation = 45;
  // Taken after the matrix above was written, so the comparison below covers the failed call
  // alone.
  const std::string before = stream.bytes;
  // A rotation of 45 degrees is reported by a thrown ZT_Result, not a returned one, so a caller of
  // write_units has to be ready to catch it.
  EXPECT_THROW(EXPECT_EQ(ZT_Result::Ok, named("m").write_units(file)), ZT_Result);
  EXPECT_EQ(stream.bytes, before);  // nothing of the opcode was written
}

TEST(ZtUnits, MatrixFixedFormKeepsEveryDigit) {
  // The fixed form pads to 11 characters and widens where six digits would not give the value
  // back; the reader takes each value as it was.
  ZT_Matrix m;
  // 0.1 fits the padded width; the others need more: a third has no short decimal form,
  // 123456789.125 has twelve digits, and the last adds a sign and an exponent.
  const double values[] = {0.1, 1.0 / 3.0, 123456789.125, -2.5e-300};
  for (int i = 0; i < 4; ++i) m.values[i] = values[i];
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  ASSERT_EQ(ZT_Matrix_IO(m).write_fixed(file), ZT_Result::Ok);
  const std::string body = n3r_body(stream);
  // Two parentheses, eleven characters for 0.1 and the separating space make the 14 compared here.
  EXPECT_EQ(body.substr(0, 14), "((000000000.1 ");
  Zt_Reader reader(body);
  ZT_Matrix_IO back;
  ASSERT_EQ(back.read(reader.file), ZT_Result::Ok);
  // Compared for exact equality, as the written digits must identify the same double.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(back.values[i], m.values[i]) << i;
}

TEST(ZtUnits, Equality) {
  ZT_Units a = named("m"), b = named("M"), c = named("m");
  // Unit names are compared with regard to case.
  EXPECT_FALSE(a == b);
  // The second matrix takes no part in equality, so two units can be equal and still differ there.
  c.second_matrix.at(0, 0) = 5;
  EXPECT_TRUE(a == c);
  c.transform.at(1, 1) = std::nan("");
  // NaN is unequal to itself, so units holding one do not even equal themselves. Code that
  // compares units to detect a change would see one each time.
  EXPECT_FALSE(c == c);
}

TEST(ZtUnits, ReadBackInEveryChunking) {
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    const std::string bytes = zt_write_stream(binary, [](ZT_File& f) {
      ZT_Units u = named("feet");
      u.transform.at(0, 0) = 0.25;
      u.transform.at(3, 1) = -12.5;
      EXPECT_EQ(u.write(f), ZT_Result::Ok);
    });
    const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
    // The header and the units. This is an ASSERT because the next line indexes the second entry.
    ASSERT_EQ(read.objects.size(), 2u);
    EXPECT_EQ(read.objects[1], "62 'feet' 0.25 0 0 0 0 1 0 0 0 0 1 0 0 -12.5 0 1");
  }
  // The default action stores the units in the drawing information.
  Zt_Reader reader("(N3R V06.01)(Units in ((2 0 0 0) (0 2 0 0) (0 0 1 0) (0 0 0 1)))(EndOfTVQ)");
  ZT_File& file = reader.file;
  ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);
  ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);
  EXPECT_TRUE(file.rendition().drawing_info().units.units == "in");
  EXPECT_EQ(file.rendition().drawing_info().units.transform.at(1, 1), 2);
  // Storing the units also sets bit 0x400 in the change flags; other bits may be set as well, so
  // just this one is tested.
  EXPECT_NE(file.rendition().drawing_info().changed & 0x400u, 0u);
}

TEST(ZtUnits, MissingParenthesisIsCorrupt) {
  // The parenthesis that opens the matrix is left out, so the first row follows the name directly.
  const std::string bytes = "(N3R V06.01)(Units m (1 0 0 0)(0 1 0 0)(0 0 1 0)(0 0 0 1)))(EndOfTVQ)";
  N3R_EXPECT_ENDS_CLEANLY(bytes, ZT_Result::Corrupt_Data);
}

TEST(ZtUnits, Matrix2DRoundTrip) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  ZT_Matrix2D_IO m;
  // Values are stored row by row, three to a row, so index 2 is the last value of the first row.
  m.values[2] = 7.5;
  ASSERT_EQ(m.write(file), ZT_Result::Ok);
  EXPECT_EQ(n3r_body(stream), "((1 0 7.5)(0 1 0)(0 0 1))");
  N3r_Memory_Stream in;
  in.bytes = n3r_body(stream) + " ";
  ZT_File reader;
  // There is no header in these bytes: the matrix is read directly from the fed data, not through
  // handle_next_object.
  in.attach(reader);
  in.feed();
  ZT_Matrix2D_IO back;
  // Set to something other than the expected 1, so the check below proves that read replaced it.
  back.values[0] = 9;
  ASSERT_EQ(back.read(reader), ZT_Result::Ok);
  EXPECT_EQ(back.values[0], 1);
  EXPECT_EQ(back.values[2], 7.5);
}
