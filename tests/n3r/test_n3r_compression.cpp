// Compressed blocks: the preset dictionary, the marker and block framing, LZ token encodings,
// and streams written with either codec that read back to the same objects in every chunking.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

#include "core/zt_file.h"
#include "core/zt_preset_dictionary.h"
#include "n3r_chunk_harness.h"
#include "n3r_memory_stream.h"

namespace {

// The count is passed along because parts of the dictionary hold zero bytes, which would end a C
// string early.
std::string dictionary(size_t from, size_t count) {
  return std::string(reinterpret_cast<const char*>(zt_preset_dictionary) + from, count);
}

// The body of a block written with target `target`: what `bytes` compress to, marker included.
std::string compressed(int32_t target, const std::vector<std::string>& writes) {
  N3r_Memory_Stream stream;
  ZT_File file;
  // The target is set before opening, since the header names the version. Compression comes after
  // opening, so the header is not part of the block.
  file.heuristics().target_version = target;
  EXPECT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  file.heuristics().allow_compression = true;
  for (const std::string& w : writes)
    EXPECT_EQ(file.write(static_cast<int32_t>(w.size()), w.data()), ZT_Result::Ok);
  // The write that follows the switch ends the block, so the '!' lands in the clear right behind
  // the closing brace. Every result of this function therefore ends in '!'.
  file.heuristics().allow_compression = false;
  EXPECT_EQ(file.write_byte('!'), ZT_Result::Ok);
  return n3r_body(stream);
}

// Seven bytes: the brace, a size of four zero bytes and a two-byte code, low byte first. The
// explicit length keeps the zeros in the string.
const std::string lz_marker = std::string("{\0\0\0\0\x10\0", 7);
const std::string zlib_marker = std::string("{\0\0\0\0\x11\0", 7);

// The sample stream with every class built so far, with compression switched on and off,
// written through a file of class File.
template <class File = ZT_File>
std::string sample_stream(int32_t target, bool binary, bool compress) {
  N3r_Memory_Stream stream;
  File file;
  file.heuristics().target_version = target;
  EXPECT_EQ(n3r_open_writer(file, stream, binary), ZT_Result::Ok);
  file.heuristics().allow_compression = compress;
  auto poly = [&file](std::vector<ZT_Logical_Point> p) {
    ZT_Polyline line(static_cast<int32_t>(p.size()), p.data(), true);
    EXPECT_EQ(line.write(file), ZT_Result::Ok);
  };
  // Small steps mixed with coordinates up to 49000 give the codecs both short and long operands to
  // work on.
  for (int i = 0; i < 50; ++i) poly({{i, 0}, {i + 3, 7}, {i * 1000, -i}});
  std::vector<ZT_Logical_Point> tri = {{0, 0}, {50, 0}, {50, 50}};
  ZT_Polygon polygon(3, tri.data(), true);
  EXPECT_EQ(polygon.write(file), ZT_Result::Ok);
  // A drawable can be held back by the file. Flushing puts it into the stream before the switch
  // below, so it still belongs to the first block.
  EXPECT_EQ(file.flush_pending_drawable(), ZT_Result::Ok);
  file.heuristics().allow_compression = false;  // a stretch in the clear, then a second block
  poly({{1, 1}, {2, 2}});
  // The same in the other direction: without the flush, the polyline meant for the clear could
  // slip into the second block.
  EXPECT_EQ(file.flush_pending_drawable(), ZT_Result::Ok);
  file.heuristics().allow_compression = compress;
  ZT_Origin origin({7, 8});
  EXPECT_EQ(origin.write(file), ZT_Result::Ok);
  poly({{9, 9}, {10, 10}});
  // Compression is still on here, so closing the file also has to end the second block.
  EXPECT_EQ(file.close(), ZT_Result::Ok);
  return stream.bytes;
}

// A file whose write is its own: every byte goes through the virtual write, none straight into
// the output or the compressor's pieces.
class Own_Write_File : public ZT_File {
public:
  ZT_Result write(int32_t count, const void* bytes) override { return ZT_File::write(count, bytes); }
};

// The object described as 8 is the block marker. A plain stream has none, so removing it makes the
// two lists comparable.
std::vector<std::string> without_markers(std::vector<std::string> objects) {
  std::erase(objects, "8");
  return objects;
}

}  // namespace

TEST(N3rPresetDictionary, FollowsItsStructure) {
  EXPECT_EQ(dictionary(0, 66), "(Viewport (Circle (ColorMap (LineWeight (Background (FillPattern {");
  // After these 7 bytes come 1024 bytes of table, and 66 + 7 + 1024 = 1097 is where the text
  // begins.
  EXPECT_EQ(dictionary(66, 7), std::string("\x04\x04\0\0\x01\0\0", 7));  // size 1028, code 1, count 0
  EXPECT_EQ(zt_preset_dictionary[1097], '(');
  // The text runs to 1097 + 10370 = 11467, and its last 10003 characters are the digits checked
  // next. The second table starts at 11467 with its brace and 7 bytes, which leaves 2048 bytes
  // from 11475 to the end, 13523 in all.
  const std::string text = dictionary(1097, 10370);
  EXPECT_EQ(std::count(text.begin(), text.end(), '('), 32);  // thirty names, the embed and the URL
  const std::string digits = dictionary(11467 - 10003, 10003);
  EXPECT_TRUE(std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }));
  EXPECT_EQ(zt_preset_dictionary[11467], '{');
  EXPECT_EQ(dictionary(11468, 7), std::string("\x04\x04\0\0\x01\0\0", 7));
  EXPECT_EQ(zt_preset_dictionary_size - 11475, 2048u);
}

TEST(N3rPresetDictionary, MatchesItsGenerator) {
  const std::string out = std::string(VX_TEST_BUILD_DIR) + "/n3rdict_check.cpp";
  // This needs the generator to have been built. A failed run ends the test here, so the
  // comparison never sees half an output.
  ASSERT_EQ(std::system((std::string(VX_TEST_BIN_DIR) + "/n3rdict > " + out).c_str()), 0);
  std::ifstream generated(out),
      committed(std::string(VX_TEST_SOURCE_DIR) + "/n3r/core/zt_preset_dictionary.cpp");
  // The extra parentheses keep this from being parsed as a function declaration. A file that
  // cannot be opened reads as an empty string.
  const std::string a((std::istreambuf_iterator<char>(generated)), std::istreambuf_iterator<char>());
  const std::string b((std::istreambuf_iterator<char>(committed)), std::istreambuf_iterator<char>());
  EXPECT_EQ(a, b);
  std::remove(out.c_str());
}

TEST(N3rCompression, ZlibMarkerPiecesAndEnd) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  file.heuristics().allow_compression = true;
  ASSERT_EQ(file.write_text("x"), ZT_Result::Ok);
  EXPECT_EQ(n3r_body(stream), zlib_marker);  // nothing more until a piece is full or the block ends
  // Random bytes hardly compress, so 100000 of them are sure to fill pieces; the fixed seed keeps
  // every run the same.
  std::mt19937 random(3);
  std::string noise(100000, 0);
  for (char& c : noise) c = static_cast<char>(random());
  ASSERT_EQ(file.write(static_cast<int32_t>(noise.size()), noise.data()), ZT_Result::Ok);
  // Apart from the 7 bytes of the marker, output leaves in whole pieces of 8192 bytes. The next
  // check rules out zero pieces, which would also pass this one.
  EXPECT_EQ((n3r_body(stream).size() - 7) % 8192, 0u);
  EXPECT_GE(n3r_body(stream).size(), 7u + 8192u);
  file.heuristics().allow_compression = false;
  ASSERT_EQ(file.write_text("!"), ZT_Result::Ok);
  const std::string body = n3r_body(stream);
  // Ending the block sends the last, partly filled piece, then the brace, and only then the new
  // byte.
  EXPECT_EQ(body.substr(body.size() - 2), "}!");
}

TEST(N3rCompression, LzTokenEncodings) {
  std::mt19937 random(11);
  std::string unique(300, 0);
  for (char& c : unique) c = static_cast<char>(random());
  const std::string eight = "\xF1\x02\xE3\x04\xD5\x06\xC7\x08";
  // The low half of a token is the number of literals and the high half the match length less 3; a
  // zero token ends the block. A half of 15 is continued in the next byte, so 0F FF stands for 15
  // + 255 = 270 literals and 0F 0F for the remaining 30. In 0x58, eight literals are followed by a
  // match of 5 + 3 = 8 bytes, and the distance is stored less one, as 7.
  const struct {
    const char* name;
    std::vector<std::string> writes;
    // Splitting the same bytes over two writes must not change the output: the match reaches back
    // across the boundary.
    std::string expected;
  } cases[] = {
      {"nothing", {""}, lz_marker + std::string("\0}", 2)},
      {"three bytes", {"\xF1\x02\xE3"}, lz_marker + "\x03\xF1\x02\xE3" + std::string("\0}", 2)},
      {"300 unique bytes",
       {unique},
       lz_marker + "\x0F\xFF" + unique.substr(0, 270) + "\x0F\x0F" + unique.substr(270) +
           std::string("\0}", 2)},
      {"eight bytes twice", {eight + eight}, lz_marker + "\x58" + eight + std::string("\x07\0\0}", 4)},
      {"eight bytes twice, in two writes",
       {eight, eight},
       lz_marker + "\x58" + eight + std::string("\x07\0\0}", 4)},
      {"a dictionary word",
       {"(Viewport "},
       [] {
         // All ten bytes match the dictionary's first bytes, 13,523 bytes back.
         const int distance = 13523 - 1;
         // The token 0x70 has no literals and a match of 7 + 3 = 10 bytes. The stored distance
         // 13522 is 0x34D2 and goes out as D2 34.
         return lz_marker + "\x70" + std::string(1, char(distance & 0xFF)) +
                std::string(1, char(distance >> 8)) + std::string("\0}", 2);
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(compressed(38, c.writes), c.expected + "!");
  }
}

TEST(N3rCompression, EveryStreamReadsBackWithEitherCodecInEveryChunking) {
  for (int32_t target : {601, 38}) {
    for (bool binary : {true, false}) {
      SCOPED_TRACE(std::to_string(target) + (binary ? " binary" : " ascii"));
      // The uncompressed stream, read in one go, is the reference for all chunkings of the
      // compressed one.
      const N3r_Read_Result plain = n3r_read_chunked(sample_stream(target, binary, false), {});
      ASSERT_EQ(plain.last, ZT_Result::End_Of_Stream);
      const std::string bytes = sample_stream(target, binary, true);
      // Without this the test would still pass if nothing had been compressed. Targets below 39
      // use LZ, later ones zlib.
      EXPECT_NE(bytes.find(target < 39 ? lz_marker : zlib_marker), std::string::npos);
      for (const auto& schedule : n3r_schedules(bytes.size())) {
        N3r_Read_Result read = n3r_read_chunked(bytes, schedule);
        EXPECT_EQ(read.last, ZT_Result::End_Of_Stream);
        // The reader must not keep asking for data once the stream has been delivered in full.
        EXPECT_FALSE(read.waited_forever);
        EXPECT_EQ(without_markers(read.objects), plain.objects);
      }
    }
  }
}

TEST(N3rCompression, DamagedBlocksEndCleanly) {
  const std::string header = "(N3R V06.01)";
  const std::string full = sample_stream(601, true, true);
  const std::string lz_full = sample_stream(38, true, true);
  // A block cut short is corrupt data, not a normal end of the stream. In the distance case the
  // token 0x10 asks for 4 bytes from 65536 back, while a block starts with just the 13523 bytes of
  // the dictionary behind it. In the next, x follows the end token where the brace belongs. In the
  // last, the token 0x07 carries a complete marker as seven literals, so it surfaces only after
  // decompression.
  const struct {
    const char* name;
    std::string bytes;
    ZT_Result result;
  } cases[] = {
      {"zlib block cut short", full.substr(0, 40), ZT_Result::Corrupt_Data},
      {"lz block cut short", lz_full.substr(0, 40), ZT_Result::Corrupt_Data},
      {"zlib garbage", header + zlib_marker + "garbage and more garbage", ZT_Result::Corrupt_Data},
      {"lz distance beyond the history", header + lz_marker + "\x10\xFF\xFF", ZT_Result::Internal_Error},
      {"lz block ended by another byte", header + lz_marker + std::string("\x01P\0x", 4),
       ZT_Result::Corrupt_Data},
      {"second marker inside a block", header + lz_marker + "\x07" + lz_marker, ZT_Result::Corrupt_Data},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    N3R_EXPECT_ENDS_CLEANLY(c.bytes, c.result)
  }
}

TEST(N3rCompression, BlocksLongerThanTheHistoryRoundTrip) {
  for (int32_t target : {601, 38}) {
    SCOPED_TRACE(target);
    std::string streams[2];
    for (bool compress : {false, true}) {
      N3r_Memory_Stream stream;
      ZT_File file;
      file.heuristics().target_version = target;
      ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
      file.heuristics().allow_compression = compress;
      // Seeded anew for each pass, so the plain and the compressed stream hold the same points.
      std::mt19937 random(5);
      std::vector<ZT_Logical_Point> pts(100);
      for (int line = 0; line < 2000; ++line) {
        for (auto& p : pts)
          p = {static_cast<int32_t>(random() % 100000), static_cast<int32_t>(random() % 300)};
        ZT_Polyline polyline(100, pts.data(), true);
        ASSERT_EQ(polyline.write(file), ZT_Result::Ok);
      }
      ASSERT_EQ(file.close(), ZT_Result::Ok);
      // The flag serves as the index: 0 is the plain stream, 1 the compressed one.
      streams[compress] = stream.bytes;
    }
    // A two-byte distance reaches back at most 65536 bytes. Measuring the plain stream makes sure
    // the history is outgrown several times, however well the data packs.
    ASSERT_GT(streams[0].size(), 4u * 65536u);
    const N3r_Read_Result plain = n3r_read_chunked(streams[0], {});
    // Chunks of 4093 bytes drift against buffers sized in powers of two, so the breaks fall at
    // ever different places.
    const N3r_Read_Result packed = n3r_read_chunked(streams[1], {4093});
    EXPECT_EQ(packed.last, ZT_Result::End_Of_Stream);
    EXPECT_EQ(without_markers(packed.objects), plain.objects);
  }
}

TEST(N3rCompression, SkippingTheLastObjectOfABlockLandsAfterIt) {
  // A compressed block holding one polyline, then a fill in the clear: fetching twice skips the
  // polyline's operands up to the block's end and lands on the fill, for both codecs and in
  // every chunking.
  for (int32_t target : {601, 38}) {  // zlib, LZ
    SCOPED_TRACE(target);
    N3r_Memory_Stream out;
    ZT_File writer;
    writer.heuristics().target_version = target;
    ASSERT_EQ(n3r_open_writer(writer, out, true), ZT_Result::Ok);
    writer.heuristics().allow_compression = true;
    std::vector<ZT_Logical_Point> p = {{0, 0}, {70000, 5}, {3, 9}};
    ZT_Polyline line(3, p.data(), true);
    ASSERT_EQ(line.write(writer), ZT_Result::Ok);
    // Flushed while compression is still on, so the polyline lands inside the block and the fill
    // outside it.
    ASSERT_EQ(writer.flush_pending_drawable(), ZT_Result::Ok);
    writer.heuristics().allow_compression = false;
    ZT_Fill fill;
    fill.set_fill(true);
    ASSERT_EQ(fill.write(writer), ZT_Result::Ok);
    ASSERT_EQ(writer.close(), ZT_Result::Ok);
    for (const auto& schedule : n3r_schedules(out.bytes.size())) {
      N3r_Memory_Stream in;
      in.bytes = out.bytes;
      in.schedule = schedule;
      ZT_File file;
      in.attach(file);
      file.set_file_mode(1);
      ASSERT_EQ(file.open(), ZT_Result::Ok);
      // Repeats a call for as long as it wants more data and the stream can feed some. When the
      // feed runs dry, Need_More_Data is returned and the assertions fail instead of looping
      // forever.
      auto step = [&](auto call) {
        ZT_Result r;
        while ((r = call()) == ZT_Result::Need_More_Data && in.feed()) {
        }
        return r;
      };
      ASSERT_EQ(step([&] { return file.handle_next_object(); }), ZT_Result::Ok);  // header
      ZT_Result r;
      int skipped = 0;
      // Objects are fetched but never read, so each further fetch has to skip the operands of the
      // one before. For the last object in the block, that means passing the block's end too.
      while ((r = step([&] { return file.fetch_next_object(); })) == ZT_Result::Ok &&
             file.current_object()->object_id() != ZT_Id::ZT_Fill)
        ++skipped;
      ASSERT_EQ(r, ZT_Result::Ok);
      // At least one object must have been passed over; otherwise finding the fill would prove
      // nothing about skipping.
      EXPECT_GE(skipped, 1);
    }
  }
}

TEST(N3rCompression, BytesTakenStraightIntoThePiecesMatchTheWritePath) {
  // A file of a derived class takes every byte through write; a ZT_File itself puts most of them
  // straight into its output or compressor pieces. The streams are the same, in both forms,
  // plain and with either codec.
  for (const int32_t target : {601, 38})
    for (const bool binary : {true, false})
      for (const bool compress : {false, true}) {
        SCOPED_TRACE(testing::Message() << "target " << target << (binary ? " binary" : " text")
                                        << (compress ? " compressed" : ""));
        // Both calls write the same objects and differ just in the file's class, so any difference
        // comes from the path the bytes took.
        EXPECT_EQ(sample_stream(target, binary, compress),
                  sample_stream<Own_Write_File>(target, binary, compress));
      }
}
