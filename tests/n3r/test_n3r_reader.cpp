// The reading side of the N3R toolkit: every stream read in every chunk size gives the same
// objects and rendition; written streams read back to equal objects; the opcode reader, the
// factory with its statistics, the operand readers, and damaged streams that must end cleanly.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "core/zt_file.h"
#include "n3r_chunk_harness.h"
#include "n3r_memory_stream.h"

namespace {

// Gives the four bytes of a 32-bit value, lowest first, as the hand-written binary streams below
// need for sizes and coordinates: le32(3) is 03 00 00 00 and le32(-4) is FC FF FF FF.
std::string le32(int32_t v) {
  // The cast to unsigned makes the shifts of a negative value plain bit moves, so the top byte
  // comes out as 0 to 255 without sign bits.
  uint32_t u = static_cast<uint32_t>(v);
  return n3r_bytes({int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF), int(u >> 24)});
}

// A stream with every class built so far, written by the toolkit itself.
std::string sample_stream(bool binary) {
  // The writes below form one chain: each depends on the current point and fill state left by the
  // one before, so changing or reordering a line also changes expected_objects. Checks use EXPECT
  // because ASSERT returns without a value and cannot stand in a function that returns a string.
  N3r_Memory_Stream stream;
  ZT_File file;
  EXPECT_EQ(n3r_open_writer(file, stream, binary), ZT_Result::Ok);
  auto poly = [&file](std::vector<ZT_Logical_Point> p) {
    ZT_Polyline line(static_cast<int32_t>(p.size()), p.data(), true);
    EXPECT_EQ(line.write(file), ZT_Result::Ok);
  };
  // This list ends at 10,0, where the next one starts. The two writes therefore come back as a
  // single polyline of four points, the second entry of expected_objects.
  poly({{0, 0}, {10, 0}});
  poly({{10, 0}, {10, 10}, {20, 20}});                  // merges: 16-bit n points
  poly({{100000, 0}, {100001, 0}, {100002, 5}});        // origin, then 16-bit deltas
  // The step from -5 to 70000 is 70005, too far for a signed 16-bit delta.
  poly({{-5, -5}, {70000, 3}});                         // two points, 32-bit
  poly({{0, 0}, {40000, 40000}, {0, 1}, {-40000, 9}});  // n points, 32-bit
  std::vector<ZT_Logical_Point> tri = {{0, 0}, {50, 0}, {50, 50}};
  // The previous list ended at -40000,9, so the polygon's first point is 40000 away in x. In
  // binary this brings an origin at 0,0 between the fill change and the polygon.
  ZT_Polygon polygon(3, tri.data(), true);
  EXPECT_EQ(polygon.write(file), ZT_Result::Ok);  // fill on, then the polygon
  poly({{1, 1}, {2, 2}});                         // fill off again
  // An origin written by the caller appears in both forms, unlike the two that the binary writer
  // inserts by itself. In text it also decides the final current point.
  ZT_Origin origin({7, 8});
  EXPECT_EQ(origin.write(file), ZT_Result::Ok);
  poly({{9, 9}, {10, 10}});
  // The file must be closed before the bytes are copied: the end marker that readers of this
  // sample stop at has to be in them.
  EXPECT_EQ(file.close(), ZT_Result::Ok);
  return stream.bytes;
}

// One entry for each object before the end marker, as n3r_describe gives it: the object id, then
// its points or its fill state. The entries at index 2 and 7 are the origins that are absent from
// text streams, and a test below erases them by position, so inserting an entry before them means
// changing those indices.
const std::vector<std::string> expected_objects = {
    "16",
    "52 0,0 10,0 10,10 20,20",
    "48 100000,0",
    "52 100000,0 100001,0 100002,5",
    "52 -5,-5 70000,3",
    "52 0,0 40000,40000 0,1 -40000,9",
    "20 on",
    "48 0,0",
    "51 0,0 50,0 50,50",
    "20 off",
    "52 1,1 2,2",
    "48 7,8",
    "52 9,9 10,10",
};

// Reads the stream once with an empty schedule as the reference, then again under each schedule
// made for its length. The whole result is compared, so a difference in the final code or the
// rendition fails just like a different object.
void expect_same_in_every_chunking(const std::string& bytes) {
  const N3r_Read_Result whole = n3r_read_chunked(bytes, {});
  for (const auto& schedule : n3r_schedules(bytes.size())) {
    // Names the first chunk size of the failing schedule, or 0 for an empty one, which has no
    // first element to index.
    SCOPED_TRACE(schedule.empty() ? 0 : schedule[0]);
    EXPECT_EQ(n3r_read_chunked(bytes, schedule), whole);
  }
}

}  // namespace

TEST(N3rReadHarness, EveryChunkingGivesTheSameObjectsInBothForms) {
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    const std::string bytes = sample_stream(binary);
    const N3r_Read_Result whole = n3r_read_chunked(bytes, {});
    // The reference itself must reach the end marker. Without this check, a stream that failed in
    // the same way under every schedule would still pass the comparison.
    EXPECT_EQ(whole.last, ZT_Result::End_Of_Stream);
    EXPECT_FALSE(whole.waited_forever);
    expect_same_in_every_chunking(bytes);
  }
}

TEST(N3rReadHarness, WrittenStreamsReadBackToEqualObjects) {
  for (bool binary : {true, false}) {
    // Chunks of one byte make the reader stop and resume inside opcodes, numbers and point lists.
    const N3r_Read_Result read = n3r_read_chunked(sample_stream(binary), {1});
    // A copy, because the text form removes entries and the shared list must stay whole for the
    // other tests.
    std::vector<std::string> expected = expected_objects;
    // Origins precede far-away 16-bit lists only in binary streams; text points are absolute
    // and leave the current point at the last origin.
    if (!binary) {
      // The higher index goes first; erasing entry 2 before it would move this origin down to
      // index 6.
      expected.erase(expected.begin() + 7);
      expected.erase(expected.begin() + 2);
    }
    EXPECT_EQ(read.objects, expected);
    // The extra one is the end marker, which is counted but is not in the list: 13 + 1 = 14
    // objects in binary, 11 + 1 = 12 in text. Fill is 0 because the last fill change turned it
    // off.
    EXPECT_EQ(read.state, std::string("version 601 fill 0 point ") + (binary ? "10,10" : "7,8") +
                              " objects " + std::to_string(expected.size() + 1));
  }
}

// Each row gives the reader one opcode and checks its result, form and token. The limit on names
// is tested from both sides: 39 letters after the parenthesis pass, 40 are corrupt.
TEST(N3rOpcodeReader, FormsAndTokens) {
  const struct {
    const char* name;
    std::string bytes;
    // Passed on as the second argument of read_opcode. It decides what a lone ")" means: corrupt
    // data when false, a Close_Paren opcode when true.
    bool sub_option;
    ZT_Result result;
    ZT_Opcode::Form form;
    std::string token;
  } cases[] = {
      {"extended ascii after blanks", "  \r\n(Color 1", false, ZT_Result::Ok, ZT_Opcode::Extended_ASCII,
       "(Color"},
      {"single byte", "C", false, ZT_Result::Ok, ZT_Opcode::Single_Byte, "C"},
      {"39-letter name", "(" + std::string(39, 'a') + " ", false, ZT_Result::Ok, ZT_Opcode::Extended_ASCII,
       "(" + std::string(39, 'a')},
      {"40-letter name", "(" + std::string(40, 'a') + " ", false, ZT_Result::Corrupt_Data,
       ZT_Opcode::Extended_ASCII, ""},
      {"name ended by a brace", "(Color{", false, ZT_Result::Corrupt_Data, ZT_Opcode::Extended_ASCII, ""},
      {"stray close", ")", false, ZT_Result::Corrupt_Data, ZT_Opcode::Single_Byte, ""},
      {"close in sub-option mode", ")", true, ZT_Result::Ok, ZT_Opcode::Close_Paren, ""},
      {"bare word", "Bold ", true, ZT_Result::Ok, ZT_Opcode::Bare_Word, "Bold"},
      {"binary", "{" + le32(3) + n3r_bytes({1, 0}), false, ZT_Result::Ok, ZT_Opcode::Extended_Binary, "{"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    N3r_Memory_Stream stream;
    stream.bytes = c.bytes;
    stream.available = stream.bytes.size();
    ZT_File file;
    stream.attach(file);
    // Marks the header as already read, so that rows can start with any opcode. Without it the
    // first opcode would be judged as a stream header, as the next test shows with "(XYZ V".
    file.set_header_seen(true);
    ZT_Opcode opcode;
    EXPECT_EQ(opcode.read_opcode(file, c.sub_option), c.result);
    // After a failure there is no opcode to look at; the form and token in such rows merely fill
    // the columns.
    if (c.result != ZT_Result::Ok) continue;
    EXPECT_EQ(opcode.form(), c.form);
    if (c.form != ZT_Opcode::Extended_Binary) {
      EXPECT_EQ(std::string(opcode.text()), c.token);
    } else {
      // Binary opcodes carry a number instead of a name: the two bytes 01 00 after the size are
      // code 1, low byte first.
      EXPECT_EQ(opcode.binary_code(), 1);
    }
  }
}

// Here the header has not been seen, so the first opcode must be a known header name. Both known
// names give Ok, and the n3r_header flag tells them apart afterwards.
TEST(N3rOpcodeReader, HeaderIsRecognisedFirst) {
  const struct {
    std::string bytes;
    ZT_Result result;
    bool n3r;
  } cases[] = {
      {"(N3R V", ZT_Result::Ok, true},
      {"(TVQ V", ZT_Result::Ok, false},
      {"(XYZ V", ZT_Result::Not_A_Stream, false},
  };
  for (const auto& c : cases) {
    N3r_Memory_Stream stream;
    stream.bytes = c.bytes;
    stream.available = stream.bytes.size();
    ZT_File file;
    stream.attach(file);
    ZT_Opcode opcode;
    EXPECT_EQ(opcode.read_opcode(file, false), c.result);
    EXPECT_EQ(file.heuristics().n3r_header, c.n3r);
    if (c.result == ZT_Result::Ok) {
      // The header's parenthesis is still open at this point, since the version and the ")" have
      // not been read.
      EXPECT_EQ(file.parenthesis_depth(), 1);
    }
  }
}

// Checks which class is made for an opcode. The same letter can give different classes: "P" is 51
// with fill on and 52 with it off, "G" is 107 under version 6.01 and 37 under 6.00.
TEST(N3rFactory, ClassesByByteFillVersionNameAndCode) {
  const struct {
    const char* name;
    std::string header;
    std::string opcode;
    bool fill;
    ZT_Result result;
    // The expected object id, or -1 when no object may exist. An unknown name or binary code still
    // gives Ok with an object of id 0, while an unknown single byte gives Unknown_Opcode and no
    // object.
    int id;
  } cases[] = {
      {"P with fill on", "06.01)", "P", true, ZT_Result::Ok, 51},
      {"P with fill off", "06.01)", "P", false, ZT_Result::Ok, 52},
      {"Ellipse with fill on", "06.01)", "(Ellipse ", true, ZT_Result::Ok, 22},
      {"Circle with fill off", "06.01)", "(Circle ", false, ZT_Result::Ok, 49},
      {"G in 6.01", "06.01)", "G", false, ZT_Result::Ok, 107},
      {"G in 6.00", "06.00)", "G", false, ZT_Result::Ok, 37},
      {"M in 6.01", "06.01)", "M", false, ZT_Result::Ok, 105},
      {"M in 6.00", "06.00)", "M", false, ZT_Result::Ok, 53},
      {"S in 6.00", "06.00)", "S", false, ZT_Result::Ok, 36},
      {"Comments by prefix", "06.01)", "(Comments ", false, ZT_Result::Ok, 7},
      {"unknown name", "06.01)", "(Nonsense ", false, ZT_Result::Ok, 0},
      {"block reference code", "06.01)", "{" + le32(2) + n3r_bytes({0x50, 0x01}), false, ZT_Result::Ok, 96},
      {"unknown code", "06.01)", "{" + le32(2) + n3r_bytes({0x44, 0x01}), false, ZT_Result::Ok, 0},
      {"byte 0x01", "06.01)", n3r_bytes({1}), false, ZT_Result::Unknown_Opcode, -1},
      {"letter A", "06.01)", "A", false, ZT_Result::Unknown_Opcode, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    N3r_Memory_Stream stream;
    stream.bytes = "(N3R V" + c.header + c.opcode;
    stream.available = stream.bytes.size();
    ZT_File file;
    stream.attach(file);
    file.set_file_mode(1);
    ASSERT_EQ(file.open(), ZT_Result::Ok);
    // Reads the header, so the version is known before the class of the next opcode is chosen.
    ASSERT_EQ(file.read_next_object(), ZT_Result::Ok);
    // Must come before the fetch, because the fill state is consulted when the object is made.
    file.rendition().fill().set_fill(c.fill);
    // A fetch makes the object without reading its operands, which is why the rows can end
    // straight after the opcode.
    EXPECT_EQ(file.fetch_next_object(), c.result);
    if (c.id >= 0) {
      ASSERT_NE(file.current_object(), nullptr);
      EXPECT_EQ(file.current_object()->object_id(), c.id);
    } else {
      EXPECT_EQ(file.current_object(), nullptr);
    }
  }
}

// Reads a whole stream and compares counts and byte totals for several kinds. The three colours
// share one count although their values differ.
TEST(N3rFactory, StatisticsCountEachKind) {
  N3r_Memory_Stream stream;
  // The hex escape for byte 1 ends at "(", which is not a hex digit; a letter from a to f or a
  // digit placed there would become part of the escape.
  stream.bytes =
      "(N3R V06.01)(Color 1,2,3,4)(Color 1,2,3,4)(Color 5,6,7,8)(PenPattern 7 0)(PenPat_Options 1 1 1 0)"
      "\x01(EndOfTVQ)\r\n";
  stream.available = stream.bytes.size();
  ZT_File file;
  stream.attach(file);
  file.set_file_mode(1);
  ASSERT_EQ(file.open(), ZT_Result::Ok);
  ZT_Result r;
  // An unknown opcode does not end the stream, so the loop goes on past the byte 0x01 and stops at
  // the end marker. All the work is in the condition.
  while ((r = file.handle_next_object()) == ZT_Result::Ok || r == ZT_Result::Unknown_Opcode) {
  }
  EXPECT_EQ(r, ZT_Result::End_Of_Stream);
  ZT_File_Stats& stats = *file.statistics();
  EXPECT_EQ(stats.counts(268), 1u);
  EXPECT_EQ(stats.counts(260), 3u);
  EXPECT_EQ(stats.counts(357), 2u);
  EXPECT_EQ(stats.counts(1), 1u);
  EXPECT_EQ(stats.counts(272), 1u);
  // "(N3R V06.01)" is 12 bytes long, and each "(Color 1,2,3,4)" is 15, parentheses included.
  EXPECT_EQ(stats.byte_totals(268), 12u);
  EXPECT_EQ(stats.byte_totals(260), 3 * 15u);
  EXPECT_EQ(stats.byte_totals(272), 0u);  // only the start of a following opcode adds them
}

TEST(N3rOperandReaders, ExamplesInEveryChunking) {
  using Reader = std::function<ZT_Result(ZT_File&, std::string&)>;
  // Each reader may be called many times for one value, again after every Need_More_Data. The
  // number and text readers start with fresh locals on each call, so their progress has to be kept
  // in the file; the ZT_String readers keep theirs in the captured string.
  const struct {
    const char* name;
    std::string bytes;
    Reader read;
    ZT_Result result;
    std::string value;
  } cases[] = {
      {"count 512", n3r_bytes({0, 0, 1}),
       [](ZT_File& f, std::string& v) {
         // A zero first byte leads to two more bytes. Low byte first, 00 01 is 256, and the
         // expected count is 256 above that, 512. In the next row the first byte, 5, is the count
         // itself.
         int32_t n = 0;
         ZT_Result r = f.read_count(n);
         v = std::to_string(n);
         return r;
       },
       ZT_Result::Ok, "512"},
      {"count 5", n3r_bytes({5}),
       [](ZT_File& f, std::string& v) {
         int32_t n = 0;
         ZT_Result r = f.read_count(n);
         v = std::to_string(n);
         return r;
       },
       ZT_Result::Ok, "5"},
      {"int32 -12", " - 12)",
       [](ZT_File& f, std::string& v) {
         // Blanks are allowed both before the sign and between the sign and the digits.
         int32_t n = 0;
         ZT_Result r = f.read_ascii_int32(n);
         uint8_t next = 0;
         if (r == ZT_Result::Ok) {  // the byte after a whole value
           // The reader has to see the ")" to know that the number is over, yet must leave it for
           // the next read. Being already fetched, it can be read at once even in one-byte chunks.
           EXPECT_EQ(ZT_Result::Ok, f.read(1, &next));
         }
         v = std::to_string(n) + static_cast<char>(next);
         return r;
       },
       ZT_Result::Ok, "-12)"},
      {"int32 letter", "x",
       [](ZT_File& f, std::string&) {
         int32_t n = 0;
         return f.read_ascii_int32(n);
       },
       ZT_Result::Corrupt_Data, ""},
      {"int32 too large", "99999999999 ",
       [](ZT_File& f, std::string&) {
         // Eleven nines do not fit in 32 bits and must be refused, not wrapped round to some other
         // number.
         int32_t n = 0;
         return f.read_ascii_int32(n);
       },
       ZT_Result::Corrupt_Data, ""},
      {"uint32 1234", "1234 ",
       [](ZT_File& f, std::string& v) {
         uint32_t n = 0;
         ZT_Result r = f.read_ascii_uint32(n);
         v = std::to_string(n);
         return r;
       },
       ZT_Result::Ok, "1234"},
      {"int16 -32768", "-32768 ",
       [](ZT_File& f, std::string&) {
         // The reader refuses -32768 although int16_t can hold it; 32767 in the next row is
         // accepted.
         int16_t n = 0;
         return f.read_ascii_int16(n);
       },
       ZT_Result::Corrupt_Data, ""},
      {"int16 32767", "32767 ",
       [](ZT_File& f, std::string& v) {
         int16_t n = 0;
         ZT_Result r = f.read_ascii_int16(n);
         v = std::to_string(n);
         return r;
       },
       ZT_Result::Ok, "32767"},
      {"double 1.5E3", "1.5E3 ",
       [](ZT_File& f, std::string& v) {
         double d = 0;
         ZT_Result r = f.read_ascii_double(d);
         v = std::to_string(d);
         return r;
       },
       ZT_Result::Ok, std::to_string(1500.0)},
      {"double ,5", ",5 ",
       [](ZT_File& f, std::string& v) {
         // A comma is taken as the decimal point, and no digit is needed before it. Both sides go
         // through std::to_string, so they are compared to six decimals.
         double d = 0;
         ZT_Result r = f.read_ascii_double(d);
         v = std::to_string(d);
         return r;
       },
       ZT_Result::Ok, std::to_string(0.5)},
      {"double -.25", "-.25 ",
       [](ZT_File& f, std::string& v) {
         double d = 0;
         ZT_Result r = f.read_ascii_double(d);
         v = std::to_string(d);
         return r;
       },
       ZT_Result::Ok, std::to_string(-0.25)},
      {"colour by value", "255,0,0,255 ",
       [](ZT_File& f, std::string& v) {
         // Four numbers are red, green, blue and alpha. Alpha lands in the top byte and red in the
         // next, so 255,0,0,255 becomes 0xFFFF0000, and index -1 says that no index was given.
         ZT_Color c;
         ZT_Result r = f.read_ascii_color(c, true);
         v = std::to_string(c.rgba) + "/" + std::to_string(c.index);
         return r;
       },
       ZT_Result::Ok, std::to_string(0xFFFF0000u) + "/-1"},
      {"colour by index", "7 ",
       [](ZT_File& f, std::string& v) {
         // A single number with no comma after it is an index, not a first channel.
         ZT_Color c;
         ZT_Result r = f.read_ascii_color(c, true);
         v = std::to_string(c.index);
         return r;
       },
       ZT_Result::Ok, "7"},
      {"colour channel out of range", "300,",
       [](ZT_File& f, std::string&) {
         // The input stops after "300,", so the range check has to fail on the first channel;
         // waiting for the others would end in Need_More_Data.
         ZT_Color c;
         return f.read_ascii_color(c, true);
       },
       ZT_Result::Corrupt_Data, ""},
      {"quoted string with escape", "'it\\'s' ",
       [](ZT_File& f, std::string& v) {
         // In the stream the text is 'it\'s': the backslash keeps the inner quote from ending the
         // string and is itself dropped.
         std::unique_ptr<char[]> text;
         ZT_Result r = f.read_string(text, 100);
         v = text ? text.get() : "";
         return r;
       },
       ZT_Result::Ok, "it's"},
      {"bare string before paren", "abc)",
       [](ZT_File& f, std::string& v) {
         std::unique_ptr<char[]> text;
         ZT_Result r = f.read_string(text, 100);
         uint8_t next = 0;
         if (r == ZT_Result::Ok) {  // the byte after a whole value
           EXPECT_EQ(ZT_Result::Ok, f.read(1, &next));
         }
         v = std::string(text ? text.get() : "") + static_cast<char>(next);
         return r;
       },
       ZT_Result::Ok, "abc)"},
      {"paren inside a bare string", "ab(c ",
       [](ZT_File& f, std::string&) {
         // A ")" ends a bare string, as the row above shows, but a "(" inside one is corrupt.
         std::unique_ptr<char[]> text;
         return f.read_string(text, 100);
       },
       ZT_Result::Corrupt_Data, ""},
      {"string too long", std::string(200, 'a') + " ",
       [](ZT_File& f, std::string&) {
         std::unique_ptr<char[]> text;
         return f.read_string(text, 100);
       },
       ZT_Result::Corrupt_Data, ""},
      {"utf-16 hex string", "\"00480069\" ",
       [s = ZT_String()](ZT_File& f, std::string& v) mutable {
         // Four hex digits make one UTF-16 unit, high digits first: 0048 is H and 0069 is i, so
         // the length is 2. The next row has seven digits, which do not divide into units.
         ZT_Result r = s.read(f);
         if (r == ZT_Result::Ok && s.encoding() == ZT_String::Unicode)
           v = std::to_string(s.length()) + ":" + char(s.unicode()[0]) + char(s.unicode()[1]);
         return r;
       },
       ZT_Result::Ok, "2:Hi"},
      {"utf-16 hex string of seven digits", "\"0048006\" ",
       [s = ZT_String()](ZT_File& f, std::string&) mutable { return s.read(f); }, ZT_Result::Corrupt_Data,
       ""},
      {"utf-16 binary string", "{" + n3r_bytes({2, 0, 0, 0, 0x48, 0, 0x69, 0}) + "}",
       [s = ZT_String()](ZT_File& f, std::string& v) mutable {
         // The 32-bit size counts UTF-16 units, not bytes: 2 stands for the four bytes 48 00 69
         // 00.
         ZT_Result r = s.read(f);
         v = std::to_string(s.length());
         return r;
       },
       ZT_Result::Ok, "2"},
      {"utf-16 binary string of huge size", "{" + le32(0x7FFFFFFF) + "}",
       [s = ZT_String()](ZT_File& f, std::string&) mutable { return s.read(f); }, ZT_Result::Corrupt_Data,
       ""},
      {"empty string", "''",
       [s = ZT_String()](ZT_File& f, std::string& v) mutable {
         ZT_Result r = s.read(f);
         v = std::to_string(s.encoding());
         return r;
       },
       ZT_Result::Ok, "0"},
      {"skip to the matching paren", "a ')' \\) (b)) x",
       [started = false](ZT_File& f, std::string& v) mutable {
         // Opens the level to be closed on the first call and not on a retry. Raising the depth
         // again after Need_More_Data would leave the matching ")" one level short of 0.
         if (!std::exchange(started, true)) f.change_parenthesis_depth(1);
         // The ")" in quotes and the one after the backslash do not count, and "(b)" opens and
         // closes its own level. The match is the 13th byte, which gives 13/0 and leaves " x"
         // unread.
         ZT_Result r = f.skip_to_closing_paren(0);
         v = std::to_string(f.bytes_read()) + "/" + std::to_string(f.parenthesis_depth());
         return r;
       },
       ZT_Result::Ok, "13/0"},
      {"skip over a negative binary size", "{" + le32(-4) + "))",
       [started = false](ZT_File& f, std::string&) mutable {
         if (!std::exchange(started, true)) f.change_parenthesis_depth(1);
         return f.skip_to_closing_paren(0);
       },
       ZT_Result::Corrupt_Data, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Chunk 0 sets no schedule; the other sizes split the values at different places, size 1
    // between every two bytes.
    for (size_t chunk : {size_t{0}, size_t{1}, size_t{2}, size_t{3}}) {
      N3r_Memory_Stream stream;
      stream.bytes = c.bytes;
      if (chunk) stream.schedule = {chunk};
      ZT_File file;
      stream.attach(file);
      file.set_header_seen(true);
      stream.feed();
      std::string value;
      Reader read = c.read;  // a fresh copy: string readers keep their stage in the lambda
      ZT_Result r = ZT_Result::Need_More_Data;
      // The limit turns a reader that asks for more forever into a failed check instead of a hang.
      // The longest row, about 200 bytes, stays well below it even one byte at a time.
      for (int i = 0; i < 1000 && r == ZT_Result::Need_More_Data; ++i) {
        r = read(file, value);
        // With nothing left to feed, the result stays Need_More_Data, which matches no row and so
        // fails below.
        if (r == ZT_Result::Need_More_Data && !stream.feed()) break;
      }
      EXPECT_EQ(r, c.result) << "chunk " << chunk;
      if (c.result == ZT_Result::Ok) {
        EXPECT_EQ(value, c.value) << "chunk " << chunk;
      }
    }
  }
}

// A read takes all the bytes asked for or none, so a caller can repeat the same call once more
// data has come.
TEST(N3rOperandReaders, ShortReadConsumesNothingAndUnreadComesFirst) {
  N3r_Memory_Stream stream;
  stream.bytes = "abcdefgh";
  stream.schedule = {3};
  ZT_File file;
  stream.attach(file);
  stream.feed();
  char buf[8] = {};
  EXPECT_EQ(file.read(4, buf), ZT_Result::Need_More_Data);
  EXPECT_EQ(file.bytes_read(), 0);
  stream.feed();
  ASSERT_EQ(file.read(4, buf), ZT_Result::Ok);
  EXPECT_EQ(std::string(buf, 4), "abcd");
  EXPECT_EQ(file.bytes_read(), 4);
  // The byte put back need not be the one that was read. The next read delivers it first and then
  // goes on with "e", the fifth byte of the stream.
  ASSERT_EQ(file.unread('Z'), ZT_Result::Ok);
  ASSERT_EQ(file.read(2, buf), ZT_Result::Ok);
  EXPECT_EQ(std::string(buf, 2), "Ze");
}

TEST(N3rOperandReaders, LazySkipDropsHeldBytesThenSeeks) {
  N3r_Memory_Stream stream;
  // Each byte's value equals its position, so the byte read after the skip shows exactly where the
  // file stands.
  for (int i = 0; i < 200; ++i) stream.bytes += static_cast<char>(i);
  ZT_File file;
  stream.attach(file);
  stream.available = 3;
  char buf[8];
  EXPECT_EQ(file.read(4, buf), ZT_Result::Need_More_Data);  // three bytes now held
  stream.available = stream.bytes.size();
  // The failed read consumed nothing, so the skip counts from position 0 although three bytes are
  // already held. Seeking the full 100 from where the source stands would land on 103.
  ASSERT_EQ(file.skip(100), ZT_Result::Ok);
  ASSERT_EQ(file.read(1, buf), ZT_Result::Ok);
  EXPECT_EQ(static_cast<uint8_t>(buf[0]), 100);
  EXPECT_EQ(file.skip(-1), ZT_Result::Corrupt_Data);
}

TEST(N3rReadLoop, DamagedStreamsEndCleanly) {
  // The result tells where a stream broke off: between objects without an end marker it is
  // At_End_Of_File, inside a name or point list it is Corrupt_Data.
  const struct {
    const char* name;
    std::string bytes;
    ZT_Result result;
  } cases[] = {
      {"not a stream", "(XYZ V06.01)", ZT_Result::Not_A_Stream},
      {"TVQ header of a 6.00 stream", "(TVQ V06.00)", ZT_Result::Header_Version_Mismatch},
      {"missing version digit", "(N3R V6.01))", ZT_Result::Not_A_Stream},
      {"ends inside a point list", "(N3R V06.01)p" + n3r_bytes({5, 1, 0, 0}), ZT_Result::Corrupt_Data},
      {"ends inside a name", "(N3R V06.01)(Col", ZT_Result::Corrupt_Data},
      {"ends without end marker", "(N3R V06.01)", ZT_Result::At_End_Of_File},
      {"text count negative", "(N3R V06.01)P -3 1,1", ZT_Result::Corrupt_Data},
      {"text count beyond the accumulator", "(N3R V06.01)P 123456789012 1,1", ZT_Result::Corrupt_Data},
      {"missing comma in a point", "(N3R V06.01)L 1 2 3,4", ZT_Result::Corrupt_Data},
      {"binary opcode of size 0", "(N3R V06.01){" + le32(0) + n3r_bytes({0x44, 0x01}),
       ZT_Result::Unsupported_Format},
      {"negative size inside a skipped opcode", "(N3R V06.01)(Foo {" + le32(-9) + "))",
       ZT_Result::Corrupt_Data},
      {"skip beyond the 2 GB count",
       "(N3R V06.01){" + le32(0x7FFFFFF0) + n3r_bytes({0x44, 0x01}) + "(EndOfTVQ)", ZT_Result::Corrupt_Data},
      {"skip beyond the end", "(N3R V06.01){" + le32(0x10000) + n3r_bytes({0x44, 0x01}) + "(EndOfTVQ)",
       ZT_Result::Corrupt_Data},
      {"single byte of no class", "(N3R V06.01)\x01", ZT_Result::Unknown_Opcode},
      {"stray close", "(N3R V06.01))", ZT_Result::Corrupt_Data},
  };
  // The two oversized skips fail for different reasons. In the first, 17 bytes are read up to the
  // end of the size field, and 17 + 0x7FFFFFF0 passes the largest signed 32-bit count; in the
  // second, 0x10000 fits the count but lies far past the end of the data.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    N3R_EXPECT_ENDS_CLEANLY(c.bytes, c.result)
  }
}

TEST(N3rReadLoop, CallerOwnedObjectsStayAlive) {
  const std::string bytes = sample_stream(true);
  N3r_Memory_Stream stream;
  stream.bytes = bytes;
  stream.available = bytes.size();
  ZT_File file;
  stream.attach(file);
  file.set_file_mode(1);
  // With this set, the file leaves each object to the caller, who must then delete it.
  file.heuristics().caller_owns_objects = true;
  ASSERT_EQ(file.open(), ZT_Result::Ok);
  // Takes over each object as the loop reads it. If the file deleted them too, each would be freed
  // twice.
  std::vector<std::unique_ptr<ZT_Object>> kept;
  ZT_Result r;
  while ((r = file.handle_next_object()) == ZT_Result::Ok) kept.emplace_back(file.current_object());
  // End_Of_Stream leaves the loop before its body runs, yet the end marker is an object as well
  // and would leak if not taken here.
  kept.emplace_back(file.current_object());  // the end marker
  EXPECT_EQ(r, ZT_Result::End_Of_Stream);
  EXPECT_EQ(kept.size(), expected_objects.size() + 1);
  // Looks at an early object after the whole stream has been read, when a file that reused or
  // freed its objects would have destroyed it.
  EXPECT_EQ(n3r_describe(*kept[1]), expected_objects[1]);
  EXPECT_EQ(ZT_Result::Ok, file.close());
}

TEST(N3rReadLoop, FetchTwiceSkipsTheFirstObject) {
  N3r_Memory_Stream stream;
  stream.bytes = "(N3R V06.01)(Color 1,2,3,4)F(EndOfTVQ)";
  stream.available = stream.bytes.size();
  ZT_File file;
  stream.attach(file);
  file.set_file_mode(1);
  ASSERT_EQ(file.open(), ZT_Result::Ok);
  // From here the test runs the steps one by one instead of through handle_next_object, so it can
  // leave an object with its operands unread.
  ASSERT_EQ(file.read_next_object(), ZT_Result::Ok);  // header
  ASSERT_EQ(file.fetch_next_object(), ZT_Result::Ok);
  EXPECT_EQ(file.current_object()->object_id(), 5);
  ASSERT_EQ(file.fetch_next_object(), ZT_Result::Ok);  // the colour is skipped to its ")"
  EXPECT_EQ(file.current_object()->object_id(), 20);
  // The fetch alone changes no state: read takes the operands and process applies them to the
  // rendition, which is what turns the fill on below.
  ASSERT_EQ(file.current_object()->read(file.opcode(), file), ZT_Result::Ok);
  ASSERT_EQ(file.current_object()->process(file), ZT_Result::Ok);
  EXPECT_TRUE(file.rendition().fill().fill());
  EXPECT_EQ(file.handle_next_object(), ZT_Result::End_Of_Stream);
}

TEST(N3rReadLoop, AFileThatReplacesTheCoordinateStepGetsEveryPoint) {
  // Point lists are made absolute a list at a time, but a derived file's own step still sees
  // every point, in order, and decides the result.
  struct Shifting_File : ZT_File {
    std::vector<int32_t> seen;
    // Records the delta as it arrives, then moves the point the base class worked out. The
    // qualified call is needed, since a plain one would call this override again without end.
    ZT_Logical_Point to_absolute(const ZT_Logical_Point& delta) override {
      seen.push_back(delta.x);
      const ZT_Logical_Point p = ZT_File::to_absolute(delta);
      return {p.x, p.y + 1000};
    }
  };
  N3r_Memory_Stream stream;
  // The count 3 is followed by the deltas 5,6 then 1,1 then -2,0. They add up to 5,6 then 6,7 then
  // 4,7.
  stream.bytes = "(N3R V06.01)p" + n3r_bytes({3}) + le32(5) + le32(6) + le32(1) + le32(1) + le32(-2) +
                 le32(0) + "(EndOfTVQ)";
  stream.available = stream.bytes.size();
  Shifting_File file;
  stream.attach(file);
  file.set_file_mode(1);
  ASSERT_EQ(file.open(), ZT_Result::Ok);
  ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);  // header
  ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);
  // Each y is 1000 higher just once: the second is 1007, not 2007, because the base class adds
  // deltas to its own current point and not to the shifted result.
  EXPECT_EQ(n3r_describe(*file.current_object()), "52 5,1006 6,1007 4,1007");
  EXPECT_EQ(file.seen, (std::vector<int32_t>{5, 1, -2}));
  EXPECT_EQ(ZT_Result::Ok, file.close());
}

// The read-ahead's held bytes stay in order through refills that move or grow their memory and
// through bytes put back in front, with room and without.
TEST(N3rHeldBytes, PopsOfEverySizeDeliverTheirBytesAndNoMore) {
  // Small pops copy in words; every size up to past that path takes exactly its bytes in order.
  for (int32_t n = 1; n <= 40; ++n) {
    ZT_Held_Bytes held;
    std::string bytes;
    // At most 48 bytes are made, fewer than the 50 values available, so all of them differ and a
    // misplaced byte shows up.
    for (int32_t i = 0; i < n + 8; ++i) bytes += static_cast<char>('A' + i % 50);
    uint8_t* room = held.room(static_cast<int32_t>(bytes.size()));
    ASSERT_NE(room, nullptr);
    std::copy(bytes.begin(), bytes.end(), room);
    // Room only offers memory to write into; the bytes count as held once they are committed.
    held.commit(static_cast<int32_t>(bytes.size()));
    uint8_t out[64];
    // None of the test bytes is "#", so a pop that writes one byte too many is seen at out[n].
    std::fill(std::begin(out), std::end(out), uint8_t{'#'});
    held.pop(n, out);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), static_cast<size_t>(n)), bytes.substr(0, n))
        << n;
    EXPECT_EQ(out[n], '#') << n;
    // Eight bytes must remain, starting with byte n. This catches a pop that copies the right
    // bytes but removes too many or too few.
    EXPECT_EQ(held.count(), 8) << n;
    EXPECT_EQ(held.at(0), static_cast<uint8_t>(bytes[static_cast<size_t>(n)])) << n;
  }
}

TEST(N3rHeldBytes, OrderSurvivesMovesGrowthAndBytesPutBack) {
  ZT_Held_Bytes held;
  std::string expected;
  // Adds the same bytes to the buffer and to the expected text. A failed ASSERT leaves this lambda
  // but not the test.
  auto add = [&](const std::string& bytes) {
    uint8_t* room = held.room(static_cast<int32_t>(bytes.size()));
    ASSERT_NE(room, nullptr);
    std::copy(bytes.begin(), bytes.end(), room);
    held.commit(static_cast<int32_t>(bytes.size()));
    expected += bytes;
  };
  // Returns the first unbroken run of held bytes. Matching it against the whole expected text also
  // proves that everything held lies in one piece.
  auto contents = [&] {
    const uint8_t* first = nullptr;
    const int32_t n = held.front_run(first);
    return n == 0 ? std::string() : std::string(reinterpret_cast<const char*>(first), static_cast<size_t>(n));
  };
  EXPECT_EQ(contents(), "");
  const uint8_t front[3] = {'x', 'y', 'z'};
  ASSERT_EQ(held.add_front(3, front), ZT_Result::Ok);  // into an empty buffer
  expected = "xyz";
  add(std::string(40, 'a'));
  uint8_t out[64];
  // Takes "xyz" and 27 of the 40 letters, leaving 13 held bytes with free space in front of them.
  held.pop(30, out);
  expected.erase(0, 30);
  add(std::string(20, 'b'));  // moves the held bytes to the front
  EXPECT_EQ(contents(), expected);
  ASSERT_EQ(held.add_front(3, front), ZT_Result::Ok);  // no room in front: they move back
  expected = "xyz" + expected;
  add(std::string(5000, 'c'));  // grows
  EXPECT_EQ(contents(), expected);
  held.pop(2, out);
  // Two bytes were just popped, so one fits in front without a move. It is a second "z" before the
  // one already there, and the contents now start with "zz".
  ASSERT_EQ(held.add_front(1, front + 2), ZT_Result::Ok);  // into the room left in front
  expected = "z" + expected.substr(2);
  EXPECT_EQ(contents(), expected);
  EXPECT_EQ(held.at(1), expected[1]);
  // Removes all that is held, without copying it out, and must leave the count at exactly 0.
  held.remove(held.count());
  EXPECT_EQ(held.count(), 0);
}
