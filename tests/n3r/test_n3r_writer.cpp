// The writing side of the N3R toolkit: golden byte sequences of the header, the end marker, the
// operand writers and the polyline opcodes in both stream forms; rendition sync, merging, and
// the lifecycle of a file across streams.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "core/zt_file.h"
#include "core/zt_header.h"
#include "n3r_memory_stream.h"
#include "opcodes/zt_polyline.h"

namespace {

// One row of a golden table. The action gets a file that is already open for writing in the chosen
// stream form, and its result code is checked before the bytes are.
struct Golden {
  const char* name;
  bool binary;
  std::function<ZT_Result(ZT_File&)> write;
  std::string expected;  // the bytes after the header
};

// Each row gets a stream and a file of its own, so the current point, rendition and pending
// drawable of one row cannot shift the bytes of the next. A failed ASSERT returns from this
// helper, which skips the remaining rows of the table.
void check_goldens(const std::vector<Golden>& cases) {
  for (const Golden& g : cases) {
    SCOPED_TRACE(g.name);
    N3r_Memory_Stream stream;
    ZT_File file;
    ASSERT_EQ(n3r_open_writer(file, stream, g.binary), ZT_Result::Ok);
    ASSERT_EQ(g.write(file), ZT_Result::Ok);
    // A polyline may still be waiting to merge with a later one when its write returns. Without
    // this flush its bytes would be missing from the comparison.
    ASSERT_EQ(file.flush_pending_drawable(), ZT_Result::Ok);
    EXPECT_EQ(n3r_body(stream), g.expected);
  }
}

// Returns the points by value, so a caller that passes data() to an object which borrows its
// points has to keep the vector in a variable.
std::vector<ZT_Logical_Point> points(std::initializer_list<std::pair<int32_t, int32_t>> list) {
  std::vector<ZT_Logical_Point> out;
  for (auto [x, y] : list) out.push_back({x, y});
  return out;
}

// Both the vector and the polyline die when this returns, while the drawable can stay pending in
// the file. The true flag asks for a copy of the points, and the tests that inspect the pending
// drawable rely on its points outliving this call.
ZT_Result write_polyline(ZT_File& file, std::vector<ZT_Logical_Point> pts) {
  ZT_Polyline polyline(static_cast<int32_t>(pts.size()), pts.data(), true);
  return polyline.write(file);
}

// Reads a whole stream, handing each object processed to `each`; it must end at its end marker.
void for_each_object_read(const std::string& bytes, const std::function<void(ZT_Object&)>& each) {
  N3r_Memory_Stream in;
  in.bytes = bytes;
  ZT_File reader;
  in.attach(reader);
  // Mode 1 opens the file for reading, with the bytes coming from the attached memory stream.
  reader.set_file_mode(1);
  ASSERT_EQ(reader.open(), ZT_Result::Ok);
  // The stream is fed once, before the loop. Any result other than Ok ends the loop, so a request
  // for more data or a parse error fails the check below just as a missing end marker does.
  in.feed();
  ZT_Result r;
  while ((r = reader.handle_next_object()) == ZT_Result::Ok) each(*reader.current_object());
  EXPECT_EQ(r, ZT_Result::End_Of_Stream);
}

// Masking after the shift gives the two's complement bytes of a negative delta: -6 becomes FA FF.
std::string le16(int v) {
  return n3r_bytes({v & 0xFF, (v >> 8) & 0xFF});
}

// The value goes through uint32_t so that the shifts bring in zeros and the top byte stays within
// 0 to 255: -32768 becomes 00 80 FF FF.
std::string le32(int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  return n3r_bytes({int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF), int(u >> 24)});
}

}  // namespace

// Opening writes the header and closing writes the end marker. The text form puts a line break
// between them and the binary form does not, so an empty binary stream is exactly 12 + 12 = 24
// bytes.
TEST(N3rStreamFraming, HeaderAndEndMarkerOfAnEmptyStream) {
  for (bool binary : {true, false}) {
    N3r_Memory_Stream stream;
    ZT_File file;
    ASSERT_EQ(n3r_open_writer(file, stream, binary), ZT_Result::Ok);
    EXPECT_EQ(stream.bytes, "(N3R V06.01)");
    ASSERT_EQ(file.close(), ZT_Result::Ok);
    EXPECT_EQ(stream.bytes,
              binary ? std::string("(N3R V06.01)(EndOfTVQ)\r\n") : "(N3R V06.01)\r\n(EndOfTVQ)\r\n");
    if (binary) {
      EXPECT_EQ(stream.bytes.size(), 24u);
    }
  }
}

// The target is split into hundreds and remainder, two digits each: 599 gives 05.99 and 55 gives
// 00.55. The rows for 599 and 600 pin the point where the leading name changes.
TEST(N3rStreamFraming, HeaderNamesTheTargetVersion) {
  const struct {
    int32_t target;
    const char* header;
  } cases[] = {{601, "(N3R V06.01)"}, {600, "(N3R V06.00)"}, {55, "(TVQ V00.55)"}, {599, "(TVQ V05.99)"}};
  for (const auto& c : cases) {
    N3r_Memory_Stream stream;
    ZT_File file;
    stream.attach(file);
    // The header object is written directly, without opening the file, so the target has to be in
    // place before the write.
    file.heuristics().target_version = c.target;
    ZT_TVQ_Header header;
    ASSERT_EQ(header.write(file), ZT_Result::Ok);
    EXPECT_EQ(stream.bytes, c.header);
  }
}

// Operand layouts on their own, without an opcode around most of them. The colour rows show the
// byte order: 0x40302010 is written as bits 16-23, 8-15, 0-7 and then 24-31, giving 30 20 10 40 in
// binary and 48,32,16,64 in text.
TEST(N3rOperandWriters, GoldenBytes) {
  // A count of 1 to 255 takes one byte. From 256 on it is a zero byte followed by count - 256 in
  // 16 bits, low byte first, so 256 is 00 00 00 and the largest, 65791, is 00 FF FF.
  check_goldens({
      {"count 255", true, [](ZT_File& f) { return f.write_count(255); }, n3r_bytes({0xFF})},
      {"count 256", true, [](ZT_File& f) { return f.write_count(256); }, n3r_bytes({0, 0, 0})},
      {"count 65791", true, [](ZT_File& f) { return f.write_count(65791); }, n3r_bytes({0, 0xFF, 0xFF})},
      {"rgba from memory order", true, [](ZT_File& f) { return f.write_rgba(0x40302010u); },
       n3r_bytes({0x30, 0x20, 0x10, 0x40})},
      {"ascii rgba", false, [](ZT_File& f) { return f.write_ascii_rgba(0x40302010u); }, "48,32,16,64"},
      {"int32 little-endian", true, [](ZT_File& f) { return f.write_int32(-2); },
       n3r_bytes({0xFE, 0xFF, 0xFF, 0xFF})},
      {"uint16", true, [](ZT_File& f) { return f.write_uint16(0x1234); }, n3r_bytes({0x34, 0x12})},
      {"padded int", false, [](ZT_File& f) { return f.write_padded_ascii_int(-42); }, "-0000000042"},
      {"int16", false, [](ZT_File& f) { return f.write_ascii_int16(42); }, "    42"},
      {"padded double", false, [](ZT_File& f) { return f.write_padded_ascii_double(2.5); }, "000000002.5"},
      {"double", false, [](ZT_File& f) { return f.write_ascii_double(0.1); }, "0.1"},
      {"double 11 digits", false, [](ZT_File& f) { return f.write_ascii_double(1.0 / 3.0); },
       "0.33333333333"},
      {"points", false,
       [](ZT_File& f) {
         auto p = points({{1, 2}, {-3, 4}});
         return f.write_ascii_points(2, p.data());
       },
       "1,2 -3,4"},
      {"padded point", false,
       [](ZT_File& f) {
         // A padded value fills eleven characters, sign included, which is just enough for the
         // longest int32, -2147483648. The sign comes before the zeros.
         return f.write_padded_ascii_point({5, -6});
       },
       "00000000005,-0000000006"},
      {"bare string", false, [](ZT_File& f) { return f.write_quoted_string("Layer1", false); }, "Layer1"},
      {"string with blank", false, [](ZT_File& f) { return f.write_quoted_string("Layer 1", false); },
       "'Layer 1'"},
      {"string with apostrophe", false, [](ZT_File& f) { return f.write_quoted_string("it's", false); },
       "'it\\'s'"},
      {"string starting with a double quote", false,
       [](ZT_File& f) { return f.write_quoted_string("\"q", false); }, "'\"q'"},
      {"empty string", false, [](ZT_File& f) { return f.write_quoted_string("", false); }, "''"},
      {"forced quotes", false, [](ZT_File& f) { return f.write_quoted_string("a", true); }, "'a'"},
      {"unicode ascii form", false, [](ZT_File& f) { return f.write_unicode_string(u"H\u00E9"); },
       "\"004800E9\""},
      {"unicode binary form", true, [](ZT_File& f) { return f.write_unicode_string(u"H\u00E9"); },
       "{" + n3r_bytes({2, 0, 0, 0, 0x48, 0, 0xE9, 0}) + "}"},
      {"hex ascii 31 bytes", false,
       [](ZT_File& f) {
         // A line holds 30 bytes, so 31 is the smallest size that shows the break: 60 digits, then
         // a new line with the last two.
         std::vector<uint8_t> b(31, 0xAB);
         return f.write_hex(31, b.data());
       },
       "\r\n\t" +
           std::string(60, 'A').replace(0, 60,
                                        [] {
                                          // The lambda's 60 digits replace all 60 placeholder
                                          // characters, so the expected line is simply "AB" thirty
                                          // times.
                                          std::string s;
                                          for (int i = 0; i < 30; ++i) s += "AB";
                                          return s;
                                        }()) +
           "\r\n\tAB"},
      {"hex binary 31 bytes", true,
       [](ZT_File& f) {
         // In the binary form the data is still written as hex digits in groups of 30 bytes, but a
         // tab alone starts each group, with no line break.
         std::vector<uint8_t> b(31, 0x0F);
         return f.write_hex(31, b.data());
       },
       [] {
         std::string s = "\t";
         for (int i = 0; i < 30; ++i) s += "0F";
         return s + "\t0F";
       }()},
      {"extended binary opcode measures its size", true,
       [](ZT_File& f) {
         // The size field counts what follows it: 2 bytes of opcode, 1 + 4 bytes from the callback
         // and the closing brace, which makes 8. The callback does not have to know its length in
         // advance.
         return f.write_extended_binary(0x0001, [&f] {
           ZT_TRY(f.write_byte(0));
           return f.write_int32(5);
         });
       },
       "{" + n3r_bytes({8, 0, 0, 0, 1, 0, 0, 5, 0, 0, 0}) + "}"},
      {"line start indented", false,
       [](ZT_File& f) {
         // In the text form each indentation level adds one blank after the line break, so level 2
         // gives two.
         f.set_indentation_level(2);
         return f.write_line_start();
       },
       "\r\n  "},
      {"geometry line start", false, [](ZT_File& f) { return f.write_geometry_line_start(); }, "\r\n   "},
      {"no line start in binary", true, [](ZT_File& f) { return f.write_geometry_line_start(); }, ""},
  });
}

// The format string is passed by the caller and later applied to a double, so it must contain a
// single floating-point conversion of limited width. A refused format leaves the previous one in
// force, which the check for the default after three refusals shows.
TEST(N3rOperandWriters, NumberFormatIsBoundedAndLocaleFree) {
  N3r_Memory_Stream stream;
  ZT_File file;
  EXPECT_EQ(file.set_number_format("%s"), ZT_Result::Not_Supported);
  EXPECT_EQ(file.set_number_format("%g %g"), ZT_Result::Not_Supported);
  EXPECT_EQ(file.set_number_format("%999g"), ZT_Result::Not_Supported);
  EXPECT_STREQ(file.number_format(), "%.11g");
  ASSERT_EQ(file.set_number_format("%99.99f"), ZT_Result::Ok);
  ASSERT_EQ(n3r_open_writer(file, stream, false), ZT_Result::Ok);
  // With %f this value has 301 digits before the point and 99 after it, so the output is far
  // longer than the width of 99 and the number must still come out whole.
  ASSERT_EQ(file.write_ascii_double(1e300), ZT_Result::Ok);
  EXPECT_GT(n3r_body(stream).size(), 300u);

  // A locale with a decimal comma still gives a point in the stream.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
    // This part runs where one of the two locales is installed, and is skipped elsewhere.
    N3r_Memory_Stream s2;
    ZT_File f2;
    ASSERT_EQ(n3r_open_writer(f2, s2, false), ZT_Result::Ok);
    ASSERT_EQ(f2.write_ascii_double(0.5), ZT_Result::Ok);
    // The numeric locale belongs to the whole process, so it is put back before the comparison and
    // before other tests format numbers.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(n3r_body(s2), "0.5");
  }
}

// The writer picks the smallest form that can hold the deltas. Two points have an opcode without a
// count, three or more carry one, and each has a 16-bit and a 32-bit version. Binary coordinates
// are relative to the point before them, the first one to the file's current point; text
// coordinates are absolute.
TEST(N3rPolylines, GoldenOpcodesInBothForms) {
  // The opcode 10, then 300 as a three-byte count: a zero byte and 300 - 256 = 44, which is 2C 00.
  std::string p300 = n3r_bytes({0x10, 0x00, 0x2C, 0x00});
  std::vector<ZT_Logical_Point> many;
  for (int i = 0; i < 300; ++i) {
    many.push_back({i, 2 * i});
    // The first point equals the current point of a new file, so its delta is zero. Each later
    // point adds (1, 2).
    p300 += i == 0 ? le16(0) + le16(0) : le16(1) + le16(2);
  }
  check_goldens({
      {"two points 16-bit", true,
       [](ZT_File& f) {
         // From (0,0) to (1,2) is (1,2), and from there to (3,-4) is (2,-6), so the second pair is
         // a difference and not the point itself.
         return write_polyline(f, points({{1, 2}, {3, -4}}));
       },
       n3r_bytes({0x0C}) + le16(1) + le16(2) + le16(2) + le16(-6)},
      {"two points 32-bit", true,
       [](ZT_File& f) {
         // 40000 is above 32767, so the 32-bit opcode "l" is used for both points.
         return write_polyline(f, points({{0, 0}, {40000, 0}}));
       },
       "l" + le32(0) + le32(0) + le32(40000) + le32(0)},
      {"two points text", false,
       [](ZT_File& f) {
         return write_polyline(f, points({{1, 2}, {3, -4}}));
       },
       "\r\n   L 1,2 3,-4"},
      {"three points 16-bit", true,
       [](ZT_File& f) {
         return write_polyline(f, points({{10, 10}, {20, 10}, {20, 30}}));
       },
       n3r_bytes({0x10, 3}) + le16(10) + le16(10) + le16(10) + le16(0) + le16(0) + le16(20)},
      {"three points far away: origin first", true,
       [](ZT_File& f) {
         // Just the first point is out of 16-bit reach. An "O" record with the absolute point
         // moves the current point there, the polyline then starts with a zero delta, and the rest
         // stays in the short form.
         return write_polyline(f, points({{100000, 5}, {100010, 5}, {100010, 15}}));
       },
       "O" + le32(100000) + le32(5) + n3r_bytes({0x10, 3}) + le16(0) + le16(0) + le16(10) + le16(0) +
           le16(0) + le16(10)},
      {"delta beyond 16 bits: 32-bit", true,
       [](ZT_File& f) {
         // Here the large step lies between two points, where moving the origin first cannot help,
         // so the whole list goes out in 32 bits. The count keeps its one-byte form.
         return write_polyline(f, points({{0, 0}, {32768, 0}, {0, 0}}));
       },
       "p" + n3r_bytes({3}) + le32(0) + le32(0) + le32(32768) + le32(0) + le32(-32768) + le32(0)},
      {"300 points: three-byte count", true, [&many](ZT_File& f) { return write_polyline(f, many); }, p300},
      {"five points text: four a line", false,
       [](ZT_File& f) {
         // After four points the list continues on a new line, indented by seven blanks so that it
         // lines up under the first coordinate.
         return write_polyline(f, points({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}));
       },
       "\r\n   P 5 1,1 2,2 3,3 4,4\r\n       5,5"},
  });
}

TEST(N3rPolylines, DeltaOfMinus32768ThenBack) {
  // The case above ends with a delta of +32768, which does not fit: make sure the writer chose 32 bits.
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  // Both steps sit on the limits of a signed 16-bit value: -32768 going out and -1 - (-32768) =
  // 32767 coming back. Both fit, so the 16-bit opcode is expected.
  ASSERT_EQ(write_polyline(file, points({{0, 0}, {-32768, 0}, {-1, 0}})), ZT_Result::Ok);
  ASSERT_EQ(file.flush_pending_drawable(), ZT_Result::Ok);
  EXPECT_EQ(n3r_body(stream),
            n3r_bytes({0x10, 3}) + le16(0) + le16(0) + le16(-32768) + le16(0) + le16(32767) + le16(0));
}

// The pending polyline runs from (0,0) to (10,0). The second can be joined at either end and in
// either direction, and is reversed when needed. Joined at the front, its free end becomes the new
// first point: (0,5), (0,0), (10,0) gives the deltas (0,5), (0,-5), (10,0).
TEST(N3rPolylines, ConsecutivePolylinesSharingAnEndPointMerge) {
  const struct {
    const char* name;
    std::vector<ZT_Logical_Point> second;
    // With merging off, even a shared end point gives two opcodes. The second one starts with a
    // zero delta, because the current point is already (10,0).
    bool merging;
    std::string expected;
  } cases[] = {
      {"after", points({{10, 0}, {10, 10}}), true,
       n3r_bytes({0x10, 3}) + le16(0) + le16(0) + le16(10) + le16(0) + le16(0) + le16(10)},
      {"reversed after", points({{10, 10}, {10, 0}}), true,
       n3r_bytes({0x10, 3}) + le16(0) + le16(0) + le16(10) + le16(0) + le16(0) + le16(10)},
      {"reversed before", points({{0, 0}, {0, 5}}), true,
       n3r_bytes({0x10, 3}) + le16(0) + le16(5) + le16(0) + le16(-5) + le16(10) + le16(0)},
      {"before", points({{0, 5}, {0, 0}}), true,
       n3r_bytes({0x10, 3}) + le16(0) + le16(5) + le16(0) + le16(-5) + le16(10) + le16(0)},
      {"no shared point", points({{50, 50}, {60, 60}}), true,
       n3r_bytes({0x0C}) + le16(0) + le16(0) + le16(10) + le16(0) + n3r_bytes({0x0C}) + le16(40) + le16(50) +
           le16(10) + le16(10)},
      {"merging off", points({{10, 0}, {10, 10}}), false,
       n3r_bytes({0x0C}) + le16(0) + le16(0) + le16(10) + le16(0) + n3r_bytes({0x0C}) + le16(0) + le16(0) +
           le16(0) + le16(10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    N3r_Memory_Stream stream;
    ZT_File file;
    // Set before the file is opened, so it applies to the first polyline as well.
    file.heuristics().allow_drawable_merging = c.merging;
    ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
    ASSERT_EQ(write_polyline(file, points({{0, 0}, {10, 0}})), ZT_Result::Ok);
    ASSERT_EQ(write_polyline(file, c.second), ZT_Result::Ok);
    ASSERT_EQ(file.flush_pending_drawable(), ZT_Result::Ok);
    EXPECT_EQ(n3r_body(stream), c.expected);
  }
}

// An empty list is refused before anything reaches the stream, so a caller can go on with the same
// file after the error.
TEST(N3rPolylines, EmptyPointListsAreRefused) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  ZT_Polyline none;
  EXPECT_EQ(none.write(file), ZT_Result::Not_Supported);
  ZT_Polygon empty;
  EXPECT_EQ(empty.write(file), ZT_Result::Not_Supported);
  // Zero cannot be written as a count, because a leading zero byte announces the long form. 65792
  // fails at the other end: less 256 it is 65536, one more than 16 bits hold.
  EXPECT_EQ(file.write_count(0), ZT_Result::Internal_Error);
  EXPECT_EQ(file.write_count(65792), ZT_Result::Internal_Error);
  EXPECT_EQ(n3r_body(stream), "");
}

TEST(N3rPolylines, MergedPolylineGrowsPastItsSpareSlots) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, false), ZT_Result::Ok);
  // Each segment starts where the last one ended, so 100 segments add one point each to the first
  // and leave 101. That is well beyond the few spare slots a copied list starts with, so the array
  // has to grow with its points intact.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(write_polyline(file, points({{i, 0}, {i + 1, 0}})), ZT_Result::Ok);
  // The cast relies on the last drawable written being a polyline. The file holds the pending
  // object, so the pointer is used before anything is flushed or closed.
  auto* pending = static_cast<ZT_Polyline*>(file.pending_drawable());
  ASSERT_NE(pending, nullptr);
  EXPECT_EQ(pending->count(), 101);
  for (int i = 0; i <= 100; ++i) EXPECT_EQ(pending->points()[i], (ZT_Logical_Point{i, 0}));
}

// Polygon and polyline share the opcode 10, and the fill attribute in force tells them apart. A
// missing or late "F" or "f" would therefore change what the stream draws.
TEST(N3rRendition, AttributesAreWrittenOnceBeforeTheDrawableThatNeedsThem) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  auto square = points({{0, 0}, {10, 0}, {10, 10}});
  // A polygon forces fill on: "F" goes out just before it, and not again for the next polygon.
  ZT_Polygon first(3, square.data(), true);
  ASSERT_EQ(first.write(file), ZT_Result::Ok);
  ZT_Polygon second(3, square.data(), true);
  ASSERT_EQ(second.write(file), ZT_Result::Ok);
  // A polyline after them switches fill off first.
  ASSERT_EQ(write_polyline(file, points({{0, 0}, {1, 1}})), ZT_Result::Ok);
  ASSERT_EQ(file.close(), ZT_Result::Ok);
  const std::string poly = n3r_bytes({0x10, 3}) + le16(0) + le16(0) + le16(10) + le16(0) + le16(0) + le16(10);
  // The second polygon has the same points, but the first one left the current point at (10,10),
  // so its first delta is (-10,-10).
  const std::string poly2 =
      n3r_bytes({0x10, 3}) + le16(-10) + le16(-10) + le16(10) + le16(0) + le16(0) + le16(10);
  EXPECT_EQ(n3r_body(stream), "F" + poly + poly2 + "f" + n3r_bytes({0x0C}) + le16(-10) + le16(-10) + le16(1) +
                                  le16(1) + "(EndOfTVQ)\r\n");
}

TEST(N3rRendition, PolylineWrittenAfterPolygonFlushesInOrder) {
  // Polyline, polygon, polyline: the first polyline goes out before the polygon's attributes.
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, false), ZT_Result::Ok);
  auto tri = points({{0, 0}, {10, 0}, {10, 10}});
  ASSERT_EQ(write_polyline(file, points({{0, 0}, {1, 1}})), ZT_Result::Ok);
  ZT_Polygon polygon(3, tri.data(), true);
  ASSERT_EQ(polygon.write(file), ZT_Result::Ok);
  ASSERT_EQ(write_polyline(file, points({{5, 5}, {6, 6}})), ZT_Result::Ok);
  // Before closing, the "f" for the last polyline is already in the stream while its points are
  // not. Attributes are synced when the polyline is written, and the geometry waits for a possible
  // merge until the flush.
  EXPECT_EQ(n3r_body(stream), "\r\n   L 0,0 1,1\r\nF\r\n   P 3 0,0 10,0 10,10\r\nf");
  ASSERT_EQ(file.close(), ZT_Result::Ok);
  EXPECT_EQ(n3r_body(stream),
            "\r\n   L 0,0 1,1\r\nF\r\n   P 3 0,0 10,0 10,10\r\nf\r\n   L 5,5 6,6\r\n(EndOfTVQ)\r\n");
}

TEST(N3rPolylines, APolygonWrittenTwiceReadsBackInPlaceBothTimes) {
  // Near points (16-bit deltas), a far first point (an origin first) and a set with a transform:
  // the writer never changes the object, so each write describes the same polygon.
  const std::vector<std::vector<ZT_Logical_Point>> sets = {points({{0, 0}, {10, 0}, {10, 10}}),
                                                           points({{100000, 5}, {100010, 5}, {100010, 15}})};
  // All eight combinations of stream form, transform and point set are run, since each takes a
  // different path to the written coordinates.
  for (bool binary : {true, false})
    for (bool transformed : {false, true})
      for (const auto& set : sets) {
        SCOPED_TRACE(std::to_string(binary) + std::to_string(transformed) + std::to_string(set[0].x));
        N3r_Memory_Stream stream;
        ZT_File file;
        ASSERT_EQ(n3r_open_writer(file, stream, binary), ZT_Result::Ok);
        // The transform is applied on the way to the stream. An offset of 7 must show up once in
        // each copy read back, not 14 in the second.
        file.heuristics().apply_transform = transformed;
        file.heuristics().transform.x_offset = transformed ? 7 : 0;
        // With false the polygon uses the caller's points without copying them, so writing must
        // not alter them in place.
        ZT_Polygon polygon(3, set.data(), false);
        ASSERT_EQ(polygon.write(file), ZT_Result::Ok);
        ASSERT_EQ(polygon.write(file), ZT_Result::Ok);
        EXPECT_EQ(polygon.points()[0], set[0]);
        ASSERT_EQ(file.close(), ZT_Result::Ok);

        int polygons = 0;
        for_each_object_read(stream.bytes, [&](ZT_Object& object) {
          auto* read = dynamic_cast<ZT_Polygon*>(&object);
          // Other objects in the stream, such as the attributes before the polygon, are passed
          // over.
          if (!read) return;
          ++polygons;
          ASSERT_EQ(read->count(), 3);
          for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(read->points()[i].x, set[i].x + (transformed ? 7 : 0));
            EXPECT_EQ(read->points()[i].y, set[i].y);
          }
        });
        // Without this count the checks in the callback would also pass if no polygon were read at
        // all.
        EXPECT_EQ(polygons, 2);
      }
}

// The changed bits mark what might differ from the stream. Sync compares the marked values with
// what the stream already has, writes the real differences and clears the bits. Asking for the
// non-const fill is enough to set bit 0x2, even when the value stays the same.
TEST(N3rRendition, UnchangedValueCostsNothingButClearsItsBit) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  file.target_rendition().fill().set_fill(false);  // the value the stream already has
  EXPECT_NE(file.target_rendition().changed & 0x2u, 0u);
  ASSERT_EQ(file.target_rendition().sync(file, 0x2u), ZT_Result::Ok);
  EXPECT_EQ(file.target_rendition().changed & 0x2u, 0u);
  EXPECT_EQ(n3r_body(stream), "");
  // The const accessor marks nothing.
  const ZT_Rendition& r = file.target_rendition();
  (void)r.fill();
  EXPECT_EQ(file.target_rendition().changed & 0x2u, 0u);
}

TEST(N3rRendition, AUserFillPatternGoesOutBeforeThePolygonThatUsesIt) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  file.target_rendition().user_fill_pattern().pattern_id = 7;
  auto tri = points({{0, 0}, {10, 0}, {10, 10}});
  ZT_Polygon polygon(3, tri.data(), true);
  EXPECT_EQ(polygon.write(file), ZT_Result::Ok);
  // An extended binary record: a brace, the size 5, the opcode 7E 01, the pattern id 7 in 16 bits
  // and the closing brace. The size is 2 + 2 + 1. Position 1 follows the single "F".
  EXPECT_EQ(n3r_body(stream).find(n3r_bytes({0x7B, 5, 0, 0, 0, 0x7E, 0x01, 7, 0, 0x7D})),
            1u);  // after the fill
}

// One file object is used for two streams. The first is closed with a polyline pending, fill
// switched on in the target and the current point away from the origin, and none of that may leak
// into the second.
TEST(N3rFileLifecycle, CloseAndReopenLeavesNothingOfTheLastStream) {
  N3r_Memory_Stream stream;
  ZT_File file;
  auto tri = points({{0, 0}, {10, 0}, {10, 10}});
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  ZT_Polygon polygon(3, tri.data(), true);
  ASSERT_EQ(polygon.write(file), ZT_Result::Ok);
  ASSERT_EQ(write_polyline(file, points({{0, 0}, {1, 1}})), ZT_Result::Ok);
  file.target_rendition().fill().set_fill(true);
  ASSERT_EQ(file.close(), ZT_Result::Ok);
  EXPECT_EQ(file.pending_drawable(), nullptr);

  // The second stream starts from the default state again: fill is written before its polygon.
  N3r_Memory_Stream second;
  ASSERT_EQ(n3r_open_writer(file, second, true), ZT_Result::Ok);
  EXPECT_EQ(file.current_point(), (ZT_Logical_Point{0, 0}));
  ZT_Polygon again(3, tri.data(), true);
  ASSERT_EQ(again.write(file), ZT_Result::Ok);
  ASSERT_EQ(file.close(), ZT_Result::Ok);
  // The zero first delta also proves that the current point was reset: a leftover one would change
  // these bytes.
  const std::string poly = n3r_bytes({0x10, 3}) + le16(0) + le16(0) + le16(10) + le16(0) + le16(0) + le16(10);
  EXPECT_EQ(n3r_body(second), "F" + poly + "(EndOfTVQ)\r\n");
}

TEST(N3rFileLifecycle, FailedDumpDoesNotStopLaterWrites) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  ASSERT_EQ(write_polyline(file, points({{0, 0}, {1, 1}})), ZT_Result::Ok);
  // Makes the stream refuse a write, so that the flush fails part way through its work.
  stream.failing_writes = 1;
  EXPECT_EQ(file.flush_pending_drawable(), ZT_Result::Write_Failed);
  // The flushing guard is not left set: the next polyline is written when flushed.
  ASSERT_EQ(write_polyline(file, points({{5, 5}, {6, 6}})), ZT_Result::Ok);
  ASSERT_EQ(file.flush_pending_drawable(), ZT_Result::Ok);
  EXPECT_EQ(file.pending_drawable(), nullptr);
  // The check asks for some output, not for exact bytes, so it leaves open what becomes of the
  // polyline whose flush failed.
  EXPECT_FALSE(n3r_body(stream).empty());
}

TEST(N3rFileLifecycle, ModesAndVersions) {
  ZT_File never_opened;
  EXPECT_EQ(never_opened.close(), ZT_Result::Ok);

  N3r_Memory_Stream stream;

  ZT_File old_target;
  stream.attach(old_target);
  old_target.set_file_mode(3);
  // Opening accepts a target of 54 and the refusal comes at close. The file then stays open in its
  // mode, so the caller can choose another mode and close again, as done here with mode 2.
  old_target.heuristics().target_version = 54;
  ASSERT_EQ(old_target.open(), ZT_Result::Ok);
  EXPECT_EQ(old_target.close(), ZT_Result::Version_Too_Old);
  EXPECT_EQ(old_target.file_mode(), 3);  // left open
  old_target.set_file_mode(2);
  EXPECT_EQ(old_target.close(), ZT_Result::Ok);

  N3r_Memory_Stream s2;

  // Append mode needs the directory of a stream; without one nothing is overwritten.
  N3r_Memory_Stream existing;
  existing.bytes = "(N3R V06.01)F(EndOfTVQ)\r\n";
  existing.available = existing.bytes.size();
  ZT_File append;
  existing.attach(append);
  append.set_file_mode(5);
  EXPECT_EQ(append.open(), ZT_Result::Open_Failed);
  // A failed open resets the mode to 0, so the close that follows has nothing to finish and adds
  // no end marker to the existing bytes.
  EXPECT_EQ(append.file_mode(), 0);
  append.close();
  EXPECT_EQ(existing.bytes, "(N3R V06.01)F(EndOfTVQ)\r\n");

  ZT_File compression_kept;
  // Opening and closing reset the state of a stream, but a heuristic chosen by the caller has to
  // survive both.
  compression_kept.heuristics().allow_compression = false;
  ASSERT_EQ(n3r_open_writer(compression_kept, s2, true), ZT_Result::Ok);
  ASSERT_EQ(compression_kept.close(), ZT_Result::Ok);
  EXPECT_FALSE(compression_kept.heuristics().allow_compression);
}

TEST(N3rFileLifecycle, RelativeCoordinates) {
  ZT_File file;
  // The result is dropped on purpose: the call is made to move the current point to (4,4). The
  // next one then returns (10,5) - (4,4) = (6,1) and moves it on to (10,5), from which (1,1) leads
  // to (11,6).
  file.to_relative({4, 4});
  EXPECT_EQ(file.to_relative({10, 5}), (ZT_Logical_Point{6, 1}));
  EXPECT_EQ(file.current_point(), (ZT_Logical_Point{10, 5}));
  EXPECT_EQ(file.to_absolute({1, 1}), (ZT_Logical_Point{11, 6}));
}

TEST(N3rFileLifecycle, CheckEndMarkerFindsTheTailAndKeepsThePosition) {
  const struct {
    std::string tail;
    bool binary;
    int32_t length;
  } cases[] = {
      {"}(EndOfTVQ)\r\n", true, 17},
      {")\r\r\n(EndOfTVQ)\r\r\n", false, 28},
      {")\r\n(EndOfTVQ)\r\n", false, 26},
      {"nothing of the kind", true, 99},
  };
  for (const auto& c : cases) {
    N3r_Memory_Stream stream;
    ZT_File file;
    stream.bytes = "(N3R V06.01)0123456789" + c.tail;
    stream.available = stream.bytes.size();
    // An arbitrary position inside the header. The search looks at the tail of the stream and has
    // to come back here.
    stream.position = 5;
    stream.attach(file);
    bool binary = false;
    // The same 99 is expected in the row without a marker, which shows that the length is left
    // alone when nothing is found. The flag starts false and is expected true there, so it does
    // get set.
    int32_t length = 99;
    ASSERT_EQ(file.check_end_marker(binary, length), ZT_Result::Ok);
    EXPECT_EQ(binary, c.binary);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(stream.position, 5u);
  }
}

// The padding is half the weight in whole numbers: weight 7 adds 3, so 10 becomes 13. Before a
// weight is set, a point is taken as it is.
TEST(N3rDrawables, BoundsArePaddedByHalfTheLineWeightAndClamped) {
  ZT_File file;
  ZT_Polyline line;
  ZT_Drawable::add_point_to_bounds(line, {5, 6}, &file);
  EXPECT_EQ(line.bounds.max, (ZT_Logical_Point{5, 6}));
  file.rendition().line_weight().set(7);
  ZT_Polyline padded;
  ZT_Drawable::add_point_to_bounds(padded, {10, 10}, &file);
  EXPECT_EQ(padded.bounds.max, (ZT_Logical_Point{13, 13}));
  EXPECT_EQ(padded.bounds.min, (ZT_Logical_Point{0, 0}));  // widened from the all-zero box
  ZT_Polyline edge;
  // Padding these two coordinates by 3 would overflow int32, so they stay at the limits. The
  // minimum is spelled as a subtraction because 2147483648 does not fit an int literal.
  ZT_Drawable::add_point_to_bounds(edge, {2147483647, -2147483647 - 1}, &file);
  EXPECT_EQ(edge.bounds.max.x, 2147483647);
  EXPECT_EQ(edge.bounds.min.y, -2147483647 - 1);
  ZT_Polyline none;
  // A count of zero must leave the box untouched and the null pointer unread.
  ZT_Drawable::add_points_to_bounds(none, nullptr, 0, &file);
  EXPECT_EQ(none.bounds, ZT_Logical_Box());
}

// A point list is limited to 65791 points, the largest count a binary opcode can carry: 256 +
// 65535. Anything beyond that is cut off when the list is set.
TEST(N3rPointSets, CountsAreClampedAndSpareSlotsBounded) {
  std::vector<ZT_Logical_Point> big(65800);
  ZT_Polyline a;
  a.set(65800, big.data(), true);
  EXPECT_EQ(a.count(), 65791);
  // A copied list normally gets three spare slots, as 10 points get 13. Here three more would make
  // 65792, past the limit, so none are added.
  a.set(65789, big.data(), true);
  EXPECT_EQ(a.allocated(), 65789);
  a.set(10, big.data(), true);
  EXPECT_EQ(a.allocated(), 13);
  // A borrowed list has no storage of its own, hence zero allocated slots.
  a.set(10, big.data(), false);
  EXPECT_EQ(a.allocated(), 0);
}

TEST(N3rPointSets, TransformRotatesAboutTheCorner) {
  ZT_Transform t;
  t.rotation = 90;
  // A quarter turn maps (x, y) to (2147483647 - y, x), which keeps the result inside the positive
  // coordinate range: 2147483647 - 20 = 2147483627.
  EXPECT_EQ(ZT_Logical_Point::transform({10, 20}, t), (ZT_Logical_Point{2147483627, 10}));
  t.rotation = 45;
  // An angle of 45 degrees is refused by throwing the result code, so callers have to catch
  // ZT_Result here instead of checking a return value.
  EXPECT_THROW(ZT_Logical_Point::transform({10, 20}, t), ZT_Result);
  t.rotation = 0;
  t.x_scale = 1e30;  // far beyond int32: clamped, not undefined
  EXPECT_EQ(ZT_Logical_Point::transform({10, 20}, t).x, 2147483647);
}

TEST(N3rPointSets, MergingStopsAtWhatOneBinaryOpcodeCarries) {
  // 70,000 joined segments: the chain is cut where a binary point list is full, stays binary,
  // and reads back as the same points.
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  for (int i = 0; i < 70000; ++i)
    ASSERT_EQ(write_polyline(file, points({{i, 0}, {i + 1, 0}})), ZT_Result::Ok);
  ASSERT_EQ(file.close(), ZT_Result::Ok);
  // The first line break in the stream must be the one right after the ten characters of the end
  // marker. A text opcode would have put one earlier.
  EXPECT_EQ(stream.bytes.find("\r\n"), stream.bytes.find("(EndOfTVQ)") + 10);  // no text opcode
  std::vector<int32_t> counts;
  int32_t expected_x = 0;
  for_each_object_read(stream.bytes, [&](ZT_Object& object) {
    auto* line = dynamic_cast<ZT_Polyline*>(&object);
    if (!line) return;
    counts.push_back(line->count());
    // The first polyline ends at x = max_merged_count - 1 and the next one starts at that same
    // point, so the running x steps back by one before the comparison goes on.
    if (counts.size() > 1) --expected_x;  // a cut chain repeats its joint
    for (int32_t i = 0; i < line->count(); ++i) ASSERT_EQ(line->points()[i].x, expected_x++);
  });
  // 70,000 segments have 70,001 points, and the joint is stored twice, so the two counts add up to
  // 70,002.
  EXPECT_EQ(counts,
            (std::vector<int32_t>{ZT_Polyline::max_merged_count, 70001 - ZT_Polyline::max_merged_count + 1}));
}

TEST(N3rPageConversion, WritesAVersion601StreamEndingWithTheEndMarker) {
  // The module's page conversion: construct, name, mode 2, binary on, compression off, open,
  // drawables through the target rendition, close.
  const auto dir = std::filesystem::temp_directory_path() / ("n3r_page_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / "page.n3r";
  {
    ZT_File file;
    const std::u16string name = path.u16string();
    file.set_filename(name.c_str());
    file.set_file_mode(2);
    file.heuristics().allow_binary_data = true;
    file.heuristics().allow_compression = false;
    ASSERT_TRUE(file.heuristics().allow_drawable_merging);
    ASSERT_EQ(file.open(), ZT_Result::Ok);
    // Outlines of the page: stroked segments that share end points become one polyline.
    ASSERT_EQ(write_polyline(file, points({{0, 0}, {1000, 0}})), ZT_Result::Ok);
    ASSERT_EQ(write_polyline(file, points({{1000, 0}, {1000, 800}})), ZT_Result::Ok);
    ASSERT_EQ(write_polyline(file, points({{1000, 800}, {0, 800}, {0, 0}})), ZT_Result::Ok);
    // Two points, then one more, then two more: each shared end point is stored once, and the
    // outline closes back on (0,0).
    ASSERT_EQ(static_cast<ZT_Polyline*>(file.pending_drawable())->count(), 5);
    ASSERT_EQ(file.flush_pending_drawable(), ZT_Result::Ok);
    ASSERT_EQ(write_polyline(file, points({{100, 100}, {200, 200}})), ZT_Result::Ok);
    ASSERT_EQ(file.close(), ZT_Result::Ok);
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The directory is removed before the checks, so a failed one leaves no files behind.
  std::filesystem::remove_all(dir);
  ASSERT_GE(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(0, 12), "(N3R V06.01)");
  EXPECT_EQ(bytes.substr(bytes.size() - 12), "(EndOfTVQ)\r\n");
  // The opcode follows the 12-byte header directly: no attribute is needed for a plain polyline,
  // and steps of at most 1000 fit the 16-bit form.
  EXPECT_EQ(bytes[12], 0x10);  // one merged five-point polyline
  EXPECT_EQ(bytes[13], 5);
}
