// Colours and colour maps: golden opcodes by channels and by index in both forms, the mapping
// modes over the default palette, the palettes themselves, sync through the rendition, and
// reading back with bounded counts.
#include "zt_opcode_test_support.h"

namespace {

// Only the mode differs from a plain channel colour. The index is left as the constructor set it,
// so the form written depends on how the mode looks the value up in the map.
ZT_Color mapped(uint32_t bgra, int32_t mode) {
  ZT_Color c(bgra);
  c.mapping_mode = mode;
  return c;
}

// Alpha, the top byte, is left out of the text, and a blank follows each entry, the last one too.
// Expected strings therefore end in a blank, as in "1,2,3 5,6,7 ".
std::string map_entries_text(const ZT_Color_Map& map) {
  std::string s;
  for (int32_t i = 0; i < map.count(); ++i) {
    const uint32_t e = map.entries()[i];
    s += std::to_string((e >> 16) & 0xFF) + "," + std::to_string((e >> 8) & 0xFF) + "," +
         std::to_string(e & 0xFF);
    s += " ";
  }
  return s;
}

}  // namespace

TEST(ZtColor, GoldenOpcodes) {
  std::vector<Zt_Golden> cases;
  const struct {
    const char* name;
    ZT_Color color;
    std::string text, binary;
  } rows[] = {
      {"channels", ZT_Color(zt_bgra(10, 20, 30, 40)), "\r\n(Color 10,20,30,40)",
       n3r_bytes({3, 10, 20, 30, 40})},
      {"own index, mode 0",
       [] {
         // The colour has both channels and an index, and the index wins: 1,2,3,4 appears in
         // neither form. Mode 0 does no lookup of its own, so this is how an index gets written in
         // that mode.
         ZT_Color c(zt_bgra(1, 2, 3, 4));
         c.index = 7;
         return c;
       }(),
       "\r\nC 7", n3r_bytes({'c', 7})},
      {"mode 1: black is cube index 0", mapped(zt_bgra(0, 0, 0, 255), ZT_Color::Cube_If_Exact), "\r\nC 0",
       n3r_bytes({'c', 0})},
      {"mode 1: white has no cube entry", mapped(0xFFFFFFFFu, ZT_Color::Cube_If_Exact),
       "\r\n(Color 255,255,255,255)", n3r_bytes({3, 255, 255, 255, 255})},
      {"mode 2: the cube index untested", mapped(0xFFFFFFFFu, ZT_Color::Cube), "\r\nC 215",
       n3r_bytes({'c', 215})},
      {"mode 3: exact entry 225", mapped(0xFFFFFFFFu, ZT_Color::Exact), "\r\nC 225", n3r_bytes({'c', 225})},
      {"mode 3: no exact entry", mapped(zt_bgra(250, 250, 250, 255), ZT_Color::Exact),
       "\r\n(Color 250,250,250,255)", n3r_bytes({3, 250, 250, 250, 255})},
      {"mode 4: white", mapped(0xFFFFFFFFu, ZT_Color::Closest), "\r\nC 225", n3r_bytes({'c', 225})},
      {"mode 4: a tie goes to the lowest index", mapped(zt_bgra(250, 250, 250, 255), ZT_Color::Closest),
       "\r\nC 225", n3r_bytes({'c', 225})},
  };
  // White shows how the modes differ. Its cube index is 5*36 + 5*6 + 5 = 215, but the palette's
  // cube starts at entry 10, so entry 215 is not white. Cube_If_Exact therefore falls back to
  // channels, while Cube writes 215 regardless. Exact and Closest search the entries and find
  // white at 225, ahead of the equal entries 245 and 255.
  for (const auto& row : rows) {
    // The lambda holds its own copy of the colour, and mutable lets write change that copy. The
    // text case and the binary case therefore start from the same state.
    cases.push_back({row.name, false, [c = row.color](ZT_File& f) mutable { return c.write(f); }, row.text});
    cases.push_back({row.name, true, [c = row.color](ZT_File& f) mutable { return c.write(f); }, row.binary});
  }
  zt_check_goldens(cases);
}

TEST(ZtColor, IndexedColoursOffWritesChannelsUnlessTheColourHasAnIndex) {
  // The stream is declared before the file so that it is destroyed after it, because the file's
  // destructor still writes the end of the stream.
  N3r_Memory_Stream stream;
  ZT_File file;
  file.heuristics().allow_indexed_colors = false;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  // With indexed colours allowed, this colour would go out as 'c' 225. The option stops the lookup
  // by mode, so all four channels are written instead.
  ZT_Color white = mapped(0xFFFFFFFFu, ZT_Color::Closest);
  ASSERT_EQ(white.write(file), ZT_Result::Ok);
  // The unsigned literal is a packed channel value, not an index. The index is set separately, and
  // it is still written with the option off because it needs no lookup.
  ZT_Color seven(3u);
  seven.index = 7;
  ASSERT_EQ(seven.write(file), ZT_Result::Ok);
  EXPECT_EQ(n3r_body(stream), n3r_bytes({3, 255, 255, 255, 255, 'c', 7}));
}

TEST(ZtColor, IndexConstructorRefusesAnIndexBeyondTheMap) {
  ZT_Color_Map map;
  // The constructor copies the entry's channels into the colour and keeps the index. A default map
  // has 256 entries, so 255 is the last index accepted; 256 and -1 are refused by throwing a
  // ZT_Result, since a constructor has no result to return.
  ZT_Color c(249, map);
  EXPECT_EQ(c.rgba, zt_bgra(255, 0, 0, 255));
  EXPECT_EQ(c.index, 249);
  EXPECT_THROW(ZT_Color(256, map), ZT_Result);
  EXPECT_THROW(ZT_Color(-1, map), ZT_Result);
}

TEST(ZtColorMap, Palettes) {
  // The number given to the constructor selects the palette: 38 gives the modern one and 37 the
  // legacy one.
  const ZT_Color_Map modern(38), legacy(37);
  ASSERT_EQ(modern.count(), 256);
  const struct {
    const ZT_Color_Map& map;
    int32_t index;
    uint32_t rgba;
  } cases[] = {
      {modern, 0, zt_bgra(0, 0, 0, 255)},
      {modern, 9, zt_bgra(166, 202, 240, 255)},
      {modern, 10, zt_bgra(0, 0, 0, 255)},
      {modern, 10 + 36 * 5 + 6 * 2 + 1, zt_bgra(255, 102, 51, 255)},
      {modern, 225, zt_bgra(255, 255, 255, 255)},
      {modern, 227, zt_bgra(13, 13, 13, 255)},
      {modern, 229, zt_bgra(40, 40, 40, 255)},
      {modern, 245, zt_bgra(255, 255, 255, 255)},
      {modern, 246, zt_bgra(255, 251, 240, 255)},
      {modern, 255, zt_bgra(255, 255, 255, 255)},
      {legacy, 1, zt_bgra(255, 0, 0, 255)},
      {legacy, 9, zt_bgra(220, 220, 220, 255)},
      // Hue 0, level 0: red full and pale; hue 5 (sector 1, step 1) level 2: q = (3, 4, 0).
      {legacy, 10, zt_bgra(255, 0, 0, 255)},
      {legacy, 11, zt_bgra(255, 127, 127, 255)},
      {legacy, 10 + 50 + 4, zt_bgra(138, 184, 0, 255)},
      {legacy, 11 + 50 + 4, zt_bgra(161, 184, 92, 255)},
      {legacy, 250, zt_bgra(84, 84, 84, 255)},
      {legacy, 255, zt_bgra(255, 255, 255, 255)},
  };
  // In the modern map the cube entry is 10 + 36*r + 6*g + b in steps of 51, so r 5, g 2, b 1 gives
  // 255,102,51. In the legacy map the entry after a full colour is its pale partner, each channel
  // averaged with the largest one: 138,184,0 becomes (138+184)/2 = 161, 184 and (0+184)/2 = 92.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(c.map.entries()[c.index], c.rgba);
  }
  // Entry of an index beyond the count is opaque black; indexes are taken modulo 256.
  ZT_Color_Map small;
  // The source array has 256 entries, but only the first 16 belong to the small map. Its entry 20
  // must come back opaque black, although the modern palette has a colour there. Index 265 wraps
  // to 9, which is within the count.
  ASSERT_EQ(small.set(16, modern.entries()), ZT_Result::Ok);
  EXPECT_EQ(small.entry(20), 0xFF000000u);
  EXPECT_EQ(small.entry(256 + 9), modern.entries()[9]);
}

TEST(ZtColorMap, GoldenOpcodes) {
  const ZT_Color_Map full;
  // The size counts what follows it: 2 bytes of opcode, 1 count byte, 4 bytes for each entry and
  // the closing brace. For 256 entries that is 2 + 1 + 1024 + 1 = 1028, and for two entries 12.
  // The count 256 does not fit a byte and is written as 0.
  std::string full_binary = "{" + zt_le32(1028) + zt_le16(1) + n3r_bytes({0});
  for (int32_t i = 0; i < 256; ++i) {
    const uint32_t e = full.entries()[i];
    // Entries are packed with alpha on top and blue lowest, but the stream holds red, green, blue,
    // alpha, so the bytes have to be picked out one by one.
    full_binary += n3r_bytes({int((e >> 16) & 0xFF), int((e >> 8) & 0xFF), int(e & 0xFF), int(e >> 24)});
  }
  full_binary += "}";
  const uint32_t two[2] = {zt_bgra(0, 0, 0, 255), zt_bgra(1, 2, 3, 4)};
  zt_check_goldens({
      {"256 entries: count byte 0, size 1028", true,
       [](ZT_File& f) {
         ZT_Color_Map m;
         return m.write(f);
       },
       full_binary},
      {"two entries, text", false,
       [&two](ZT_File& f) {
         ZT_Color_Map m;
         EXPECT_EQ(m.set(2, two), ZT_Result::Ok);
         return m.write(f);
       },
       "\r\n(ColorMap 2\r\n\t0,0,0,255 1,2,3,4)"},
      {"two entries, binary", true,
       [&two](ZT_File& f) {
         ZT_Color_Map m;
         EXPECT_EQ(m.set(2, two), ZT_Result::Ok);
         return m.write(f);
       },
       "{" + zt_le32(12) + zt_le16(1) + n3r_bytes({2, 0, 0, 0, 255, 1, 2, 3, 4}) + "}"},
      {"five entries: four a line", false,
       [](ZT_File& f) {
         ZT_Color_Map m;
         // These are packed values, so 1 means blue 1 with alpha 0 and is written as 0,0,1,0. The
         // fifth entry is there to force a second line.
         const uint32_t five[5] = {1, 2, 3, 4, 5};
         EXPECT_EQ(m.set(5, five), ZT_Result::Ok);
         return m.write(f);
       },
       "\r\n(ColorMap 5\r\n\t0,0,1,0 0,0,2,0 0,0,3,0 0,0,4,0\r\n\t0,0,5,0)"},
      {"300 entries do not fit the count byte: text form", true,
       [](ZT_File& f) {
         ZT_Color_Map m;
         std::vector<uint32_t> e(300, 0);
         EXPECT_EQ(m.set(300, e.data()), ZT_Result::Ok);
         ZT_Result r = m.write(f);
         return r;
       },
       [] {
         std::string s = "(ColorMap 300";
         // In a binary stream the text form has no line breaks. Where a text file would start a
         // new line of four entries, only a blank and a tab are written.
         for (int i = 0; i < 300; ++i) s += std::string(i % 4 == 0 ? " \t" : " ") + "0,0,0,0";
         return s + ")";
       }()},
  });
}

TEST(ZtColor, SyncWritesTheColourOnceAndTheMapBeforeAnIndex) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  const auto line = zt_points({{0, 0}, {1, 1}});
  // Setting the target rendition writes nothing by itself. The colour goes out when a drawable is
  // written, which is why a polyline follows each change, and each is flushed so that the bytes
  // show what preceded it.
  file.target_rendition().color() = ZT_Color(zt_bgra(9, 8, 7, 6));
  ZT_Polyline a(2, line.data(), true);
  ASSERT_EQ(a.write(file), ZT_Result::Ok);
  ASSERT_EQ(file.flush_pending_drawable(), ZT_Result::Ok);
  file.target_rendition().color() = ZT_Color(zt_bgra(9, 8, 7, 6));  // unchanged: nothing written
  ZT_Polyline b(2, line.data(), true);
  ASSERT_EQ(b.write(file), ZT_Result::Ok);
  ASSERT_EQ(file.flush_pending_drawable(), ZT_Result::Ok);
  // A changed map goes out just before the colour that indexes it.
  const uint32_t two[2] = {zt_bgra(5, 5, 5, 255), zt_bgra(6, 6, 6, 255)};
  ASSERT_EQ(file.target_rendition().color_map().set(2, two), ZT_Result::Ok);
  // The map must be set first, because the constructor takes the channels from the entry it is
  // given. Here index 1 yields 6,6,6; with the default map still in place it would yield another
  // colour under the same index.
  file.target_rendition().color() = ZT_Color(1, file.target_rendition().color_map());
  ZT_Polyline c(2, line.data(), true);
  ASSERT_EQ(c.write(file), ZT_Result::Ok);
  ASSERT_EQ(file.flush_pending_drawable(), ZT_Result::Ok);
  const std::string seg0 = n3r_bytes({0x0C}) + zt_le16(0) + zt_le16(0) + zt_le16(1) + zt_le16(1);
  // Points are written relative to the last one. The first line starts at 0,0 and ends at 1,1, so
  // going back to 0,0 for the next line is a delta of -1,-1.
  const std::string seg = n3r_bytes({0x0C}) + zt_le16(-1) + zt_le16(-1) + zt_le16(1) + zt_le16(1);
  EXPECT_EQ(n3r_body(stream), n3r_bytes({3, 9, 8, 7, 6}) + seg0 + seg + "{" + zt_le32(12) + zt_le16(1) +
                                  n3r_bytes({2, 5, 5, 5, 255, 6, 6, 6, 255}) + "}" + n3r_bytes({'c', 1}) +
                                  seg);
  // The file's own rendition records what the stream now holds, and it is what later target values
  // are compared with. It must have taken over both the index and the new map.
  EXPECT_EQ(file.rendition().color().index, 1);
  EXPECT_EQ(file.rendition().color_map().count(), 2);
}

TEST(ZtColor, ReadBackInEveryChunking) {
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    const std::string bytes = zt_write_stream(binary, [](ZT_File& f) {
      ZT_Color channels(zt_bgra(10, 20, 30, 40));
      EXPECT_EQ(channels.write(f), ZT_Result::Ok);
      ZT_Color_Map map;
      const uint32_t three[3] = {zt_bgra(1, 2, 3, 255), zt_bgra(4, 5, 6, 255), zt_bgra(7, 8, 9, 255)};
      EXPECT_EQ(map.set(3, three), ZT_Result::Ok);
      EXPECT_EQ(map.write(f), ZT_Result::Ok);
      // Its own channels are 0,0,2,0, but only the index is written. Reading back 7,8,9,255 shows
      // that the reader resolved index 2 through the map that came just before it.
      ZT_Color indexed(2u);
      indexed.index = 2;
      EXPECT_EQ(indexed.write(f), ZT_Result::Ok);
    });
    const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
    const std::vector<std::string> expected = {"16", "5 280a141e index -1",
                                               "6 count 3 ff010203 ff040506 ff070809", "5 ff070809 index 2"};
    EXPECT_EQ(read.objects, expected);
  }
}

TEST(ZtColor, ReadingIndexesAndMapCounts) {
  const struct {
    const char* name;
    std::string body;
    std::vector<std::string> objects;
    ZT_Result last;
  } cases[] = {
      {"'c' beyond a 16-entry map gives 0,0,0,0",
       "{" + zt_le32(68) + zt_le16(1) + n3r_bytes({16}) + std::string(64, '\0') + "}" +
           n3r_bytes({'c', 0xFF}),
       {"6 count 16 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "5 0 index 255"},
       ZT_Result::End_Of_Stream},
      {"count byte 0 is 256 entries",
       "{" + zt_le32(1028) + zt_le16(1) + n3r_bytes({0}) + std::string(1024, '\0') + "}",
       {"6 count 256" +
        [] {
          std::string s;
          for (int i = 0; i < 256; ++i) s += " 0";
          return s;
        }()},
       ZT_Result::End_Of_Stream},
      {"text index into the map", "(Color 3)", {"5 ff808000 index 3"}, ZT_Result::End_Of_Stream},
      {"text index beyond the map", "(Color 256)", {}, ZT_Result::Corrupt_Data},
      {"channel above 255", "(Color 1,2,256,4)", {}, ZT_Result::Corrupt_Data},
      {"negative 'C' index", "C -1", {}, ZT_Result::Corrupt_Data},
      {"text map count above 65535", "(ColorMap 65536 0,0,0,0)", {}, ZT_Result::Corrupt_Data},
      {"binary map not closed by a brace",
       "{" + zt_le32(8) + zt_le16(1) + n3r_bytes({1, 1, 2, 3, 4}) + ")",
       {},
       ZT_Result::Corrupt_Data},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = "(N3R V06.01)" + c.body + "(EndOfTVQ)";
    N3r_Read_Result read = n3r_read_chunked(bytes, {1});
    // The first object reported precedes the body and is the same in all rows. It is there even
    // when the body is corrupt, so the list is not empty here and a refused body leaves an empty
    // one.
    read.objects.erase(read.objects.begin());
    EXPECT_EQ(read.objects, c.objects);
    EXPECT_EQ(read.last, c.last);
    EXPECT_FALSE(read.waited_forever);
  }
}

TEST(ZtColorMap, OldStreamsDeliverTheBackgroundFromTheFirstEntry) {
  // The action is a lambda without captures, so it can reach its results only through variables of
  // static storage.
  static uint32_t background = 0;
  static int calls = 0;
  Zt_Reader reader("(TVQ V00.24)(ColorMap 2 1,2,3,4 5,6,7,8)(EndOfTVQ)", [](ZT_File& file) {
    file.set_action(static_cast<ZT_Background_Action>([](ZT_Background& b, ZT_File&) {
      background = b.color.rgba;
      ++calls;
      return ZT_Result(ZT_Result::Ok);
    }));
  });
  ZT_File& file = reader.file;
  ZT_Result r = ZT_Result::Ok;
  // The action returns Ok, so the loop runs on to the end of the stream. A second delivery of the
  // background would therefore show in the call count.
  while ((r = file.handle_next_object()) == ZT_Result::Ok) {
  }
  EXPECT_EQ(r, ZT_Result::End_Of_Stream);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(background, zt_bgra(1, 2, 3, 4));
  EXPECT_EQ(map_entries_text(file.rendition().color_map()), "1,2,3 5,6,7 ");
}

TEST(ZtColor, SkipConsumesExactlyTheOperands) {
  // Fetching twice skips the first object's operands; the next opcode must still be found.
  for (const std::string& first : {n3r_bytes({3, 1, 2, 3, 4}), std::string("C 12 "), n3r_bytes({'c', 9}),
                                   std::string("(Color 1,2,3,4)"), std::string("(ColorMap 1 1,2,3,4)"),
                                   "{" + zt_le32(8) + zt_le16(1) + n3r_bytes({1, 1, 2, 3, 4}) + "}"})
    zt_expect_skip_lands_on_the_next_opcode(first);
}

TEST(ZtColorMap, StreamsBefore038GetTheLegacyPalette) {
  for (const char* version : {"00.37", "00.38"}) {
    SCOPED_TRACE(version);
    Zt_Reader r(std::string("(TVQ V") + version + ")c" + n3r_bytes({1}) + "(EndOfTVQ)");
    // Two calls are needed, because an earlier object is reported before the colour. Only after
    // the second does the rendition hold entry 1 of the palette chosen by the stream's version.
    ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
    ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
    const bool legacy = version[4] == '7';
    EXPECT_EQ(r.file.rendition().color().rgba, legacy ? zt_bgra(255, 0, 0, 255) : zt_bgra(128, 0, 0, 255));
  }
}

TEST(ZtPointLists, ListsOfNoPointsAreRefused) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  // The refusal must come before the shape is held back as pending. Otherwise the flush below
  // would still write something or fail.
  EXPECT_EQ(ZT_Polyline(0, nullptr, true).write(file), ZT_Result::Not_Supported);
  EXPECT_EQ(ZT_Polygon(0, nullptr, true).write(file), ZT_Result::Not_Supported);
  EXPECT_EQ(file.flush_pending_drawable(), ZT_Result::Ok);
  EXPECT_EQ(n3r_body(stream), "");
}

TEST(ZtColor, AnIndexBeyondOneByteIsWrittenAsTheColourInBinary) {
  for (bool binary : {true, false}) {
    N3r_Memory_Stream stream;
    ZT_File file;
    ASSERT_EQ(n3r_open_writer(file, stream, binary), ZT_Result::Ok);
    ZT_Color color(zt_bgra(1, 2, 3, 255));
    // 299 is 256 + 43, so cutting it to one byte would name a different entry. The channels are
    // taken from the colour itself, and no map entry is looked up.
    color.index = 299;
    ASSERT_EQ(color.write(file), ZT_Result::Ok);
    // Never the low byte (43): the binary form keeps the colour, the text form the index.
    EXPECT_EQ(n3r_body(stream), binary ? n3r_bytes({3, 1, 2, 3, 255}) : std::string("\r\nC 299"));
  }
}
