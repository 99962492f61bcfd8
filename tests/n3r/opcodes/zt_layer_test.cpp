// Layers: the long form on first use and the short forms after it in both stream forms, names
// quoted or UTF-16, numbers the count coding cannot carry, sync, the layer list, and reading.
#include "zt_opcode_test_support.h"

namespace {

// The layer is taken by value, so both writes use one object with one stamp. The first puts the
// name into the stream and the second can then do without it.
ZT_Result write_twice(ZT_File& file, ZT_Layer layer) {
  ZT_TRY(layer.write(file));
  return layer.write(file);
}

}  // namespace

TEST(ZtLayer, GoldenOpcodes) {
  // The layer is built inside the writer because its constructor needs the file. The name is kept
  // as a bare pointer, which is sound for the string literals used here.
  auto layer = [](int32_t number, const char16_t* name) {
    return [number, name](ZT_File& f) { return write_twice(f, ZT_Layer(number, name, f)); };
  };
  // The short form carries 1 to 255 in one byte. A 0 byte announces a uint16 to which 256 is
  // added: 300 becomes 0, then 44, which is 0x2C. So 0 itself cannot be carried, nor can a
  // negative number, and those keep the text form even in a binary stream.
  zt_check_goldens({
      {"one-word name twice", false, layer(3, u"Walls"), "\r\n(Layer 3 Walls)\r\n(Layer 3 )"},
      {"one-word name twice", true, layer(3, u"Walls"), "(Layer 3 Walls)" + n3r_bytes({0xAC, 3})},
      {"number 300", true, layer(300, u"A"), "(Layer 300 A)" + n3r_bytes({0xAC, 0, 0x2C, 0})},
      {"a blank in the name is quoted", false, layer(4, u"Two words"),
       "\r\n(Layer 4 'Two words')\r\n(Layer 4 )"},
      {"a parenthesis in the name is quoted", true, layer(4, u"a(b"),
       "(Layer 4 'a(b')" + n3r_bytes({0xAC, 4})},
      {"UTF-16 name, binary", true, layer(5, u"\u00C9"),
       "(Layer 5 {" + zt_le32(1) + zt_le16(0xC9) + "})" + n3r_bytes({0xAC, 5})},
      {"UTF-16 name, text", false, layer(5, u"\u00C9"), "\r\n(Layer 5 \"00C9\")\r\n(Layer 5 )"},
      {"empty name", true, layer(6, u""), "(Layer 6 '')" + n3r_bytes({0xAC, 6})},
      {"number 0 keeps the text short form", true, layer(0, u"Z"), "(Layer 0 Z)(Layer 0 )"},
      {"negative number", true, layer(-2, u"N"), "(Layer -2 N)(Layer -2 )"},
  });
}

TEST(ZtLayer, ConstructorsAndStamps) {
  ZT_File file;
  ZT_Layer select(file);
  EXPECT_EQ(select.layer_number, 1);
  EXPECT_TRUE(select.name == "__SelectLayer");
  EXPECT_EQ(select.name.encoding(), ZT_String::Ascii);
  ZT_Layer named(7, u"Plan", file);
  EXPECT_GT(named.stamp, select.stamp);
  const int32_t before = named.stamp;
  // Renaming keeps the number but draws a new stamp, so the layer counts as changed.
  named.set(u"Other", file);
  EXPECT_EQ(named.layer_number, 7);
  EXPECT_GT(named.stamp, before);
  EXPECT_TRUE(named.name == "Other");
  ZT_Layer copy;
  // Assignment takes over the stamp as well, where a new layer or a rename would draw its own.
  copy = named;
  EXPECT_TRUE(copy.compare(named));
  EXPECT_EQ(copy.stamp, named.stamp);
  ZT_Layer renamed(7, u"other", file);
  EXPECT_FALSE(renamed.compare(named));  // names compare exactly
}

TEST(ZtLayer, ListPutsNewLayersFirst) {
  // The stream outlives the file, whose destructor writes the end of the stream into it.
  N3r_Memory_Stream stream;
  ZT_File file;
  ZT_Layer_List list;
  // New numbers go in at the head, so adding 1, 2, 3 leaves 3 at the head and 1 at the tail.
  for (int32_t n : {1, 2, 3}) list.add_layer(ZT_Layer(n, u"x", file));
  ASSERT_NE(list.head, nullptr);
  EXPECT_EQ(static_cast<ZT_Layer*>(list.head)->layer_number, 3);
  EXPECT_EQ(static_cast<ZT_Layer*>(list.tail)->layer_number, 1);
  EXPECT_EQ(list.find(2)->layer_number, 2);
  EXPECT_EQ(list.find(4), nullptr);
  // The most recent values of a number are the ones found, in the one item the number keeps;
  // an emptied list finds nothing.
  list.add_layer(ZT_Layer(2, u"newer", file));
  EXPECT_TRUE(list.find(2)->name == "newer");
  EXPECT_EQ(list.count(), 3);
  list.remove_all();
  EXPECT_EQ(list.find(2), nullptr);
  EXPECT_EQ(list.head, nullptr);
  // Up to here the file was needed just to construct layers. It is opened now so that the error
  // below comes from the list and not from a file without a stream.
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  EXPECT_EQ(list.write(file), ZT_Result::Internal_Error);  // a list is never an opcode
}

TEST(ZtLayer, ManyDistinctLayersEachCarryTheirNameOnce) {
  // 80,000 layers, each written twice: the second use is the short form, found in the list.
  const std::string bytes = zt_write_stream(true, [](ZT_File& f) {
    // The numbers run past 65791, the highest that 256 plus a uint16 can carry, so the later
    // layers are beyond the reach of the count coding. Searching the whole list for each new
    // number would add up to about 3.2 billion steps.
    for (int32_t n = 1; n <= 80000; ++n) {
      ZT_Layer layer(n, u"L", f);
      ASSERT_EQ(write_twice(f, layer), ZT_Result::Ok);
    }
  });
  const N3r_Read_Result read = n3r_read_chunked(bytes, {});
  // Two objects for each of the 80,000 layers and one ahead of them.
  ASSERT_EQ(read.objects.size(), 160001u);
  EXPECT_EQ(read.objects[159999], "28 80000 'L'");
  // The short form has no name to give, so the second use reads as an empty one.
  EXPECT_EQ(read.objects[160000], "28 80000 ''");
}

TEST(ZtLayer, SetTwiceInTheTargetIsWrittenOnce) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  const auto line = zt_points({{0, 0}, {1, 1}});
  file.target_rendition().layer() = ZT_Layer(2, u"L", file);
  // The same number and name, but a newer stamp than the line before: setting the layer again must
  // not cost a second opcode.
  file.target_rendition().layer() = ZT_Layer(2, u"L", file);
  ZT_Polyline a(2, line.data(), true);
  ASSERT_EQ(a.write(file), ZT_Result::Ok);
  // The line is pushed out before the target's layer changes, so that it stays under the layer it
  // was drawn with.
  ASSERT_EQ(file.flush_pending_drawable(), ZT_Result::Ok);
  file.target_rendition().layer() = ZT_Layer(9, u"M", file);
  ZT_Polyline b(2, line.data(), true);
  ASSERT_EQ(b.write(file), ZT_Result::Ok);
  ASSERT_EQ(file.flush_pending_drawable(), ZT_Result::Ok);
  // This is a new object, yet layer 2 is already in the stream by number, so the return to it
  // takes the two-byte short form.
  file.target_rendition().layer() = ZT_Layer(2, u"L", file);
  ZT_Polyline c(2, line.data(), true);
  ASSERT_EQ(c.write(file), ZT_Result::Ok);
  ASSERT_EQ(file.flush_pending_drawable(), ZT_Result::Ok);
  // The first line starts from (0, 0). The later ones start from (1, 1), where the one before
  // ended, so their first delta is -1, -1.
  const std::string seg0 = n3r_bytes({0x0C}) + zt_le16(0) + zt_le16(0) + zt_le16(1) + zt_le16(1);
  const std::string seg = n3r_bytes({0x0C}) + zt_le16(-1) + zt_le16(-1) + zt_le16(1) + zt_le16(1);
  EXPECT_EQ(n3r_body(stream), "(Layer 2 L)" + seg0 + "(Layer 9 M)" + seg + n3r_bytes({0xAC, 2}) + seg);
}

TEST(ZtLayer, ReadBackInEveryChunking) {
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    const std::string bytes = zt_write_stream(binary, [](ZT_File& f) {
      EXPECT_EQ(write_twice(f, ZT_Layer(3, u"Walls", f)), ZT_Result::Ok);
      EXPECT_EQ(write_twice(f, ZT_Layer(300, u"Two words", f)), ZT_Result::Ok);
      EXPECT_EQ(ZT_Layer(12, u"\u00C9t\u00E9", f).write(f), ZT_Result::Ok);
    });
    const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
    // The last name was written as UTF-16 and the dump shows it in plain letters: 0xC9 without its
    // top bit is 0x49, an I, and 0xE9 likewise gives i.
    const std::vector<std::string> expected = {"16",        "28 3 'Walls'", "28 3 ''", "28 300 'Two words'",
                                               "28 300 ''", "28 12 'Iti'"};
    EXPECT_EQ(read.objects, expected);
  }
}

TEST(ZtLayer, ReadingShortAndLongForms) {
  // A binary short form, a long form and a text short form, none of them repeating a number, so
  // the reader cannot fill in a name from an earlier use.
  Zt_Reader reader("(N3R V06.01)" + n3r_bytes({0xAC, 5}) + "(Layer 8 Name)(Layer 9 )(EndOfTVQ)");
  ZT_File& file = reader.file;
  ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);
  // The first call takes the header, so it is this second one that reads layer 5.
  ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);
  EXPECT_EQ(file.rendition().layer().layer_number, 5);
  // No long form of layer 5 came before, so its name stays empty and reading it is still no error.
  EXPECT_EQ(file.rendition().layer().name.length(), 0);
  ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);
  EXPECT_TRUE(file.rendition().layer().name == "Name");
  ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);
  EXPECT_EQ(file.rendition().layer().layer_number, 9);
  // Every layer read goes into the file's list, the newest number first.
  EXPECT_EQ(static_cast<ZT_Layer*>(file.layer_list().head)->layer_number, 9);
  EXPECT_EQ(static_cast<ZT_Layer*>(file.layer_list().tail)->layer_number, 5);
  EXPECT_EQ(file.handle_next_object(), ZT_Result::End_Of_Stream);
}

// A layer that recurs keeps one item in the file's list, with the values read last: reading a
// long stream does not grow the list past its distinct layers.
TEST(ZtLayer, ARecurringNumberKeepsOneItemWithItsLatestValues) {
  std::string body;
  // A long and a short form in turn give 2000 reads of one number, which must still leave a single
  // item.
  for (int i = 0; i < 1000; ++i) body += "(Layer 4 Old)" + n3r_bytes({0xAC, 4});
  Zt_Reader reader("(N3R V06.01)" + body + "(Layer 4 New)(Layer 6 Other)(EndOfTVQ)");
  ZT_File& file = reader.file;
  ZT_Result r;
  // The loop runs until a result other than Ok, and r keeps that result, so a damaged stream would
  // show up in the check below.
  while ((r = file.handle_next_object()) == ZT_Result::Ok) {
  }
  EXPECT_EQ(r, ZT_Result::End_Of_Stream);
  EXPECT_EQ(file.layer_list().count(), 2);
  ASSERT_NE(file.layer_list().find(4), nullptr);
  EXPECT_TRUE(file.layer_list().find(4)->name == "New");
  // Layer 6 was the last number to be added, so it stands at the head.
  EXPECT_EQ(static_cast<ZT_Layer*>(file.layer_list().head)->layer_number, 6);
}

TEST(ZtLayer, NamesWithControlCharactersReadBackWhole) {
  // The line break and the tab could be taken for layout in the text form, the trailing 0x1F would
  // be lost to any trimming, and the parentheses could close the opcode early. In "x\x01y" the
  // escape ends before y, which is not a hex digit.
  const char16_t* names[] = {u"Layer\t3", u"a\r\nb", u"x\x01y", u"end\x1f", u"(p)"};
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    const std::string bytes = zt_write_stream(binary, [&](ZT_File& f) {
      int32_t number = 1;
      // The layers are numbered by their place in the array, so a name that came back under the
      // wrong number would show.
      for (const char16_t* name : names) EXPECT_EQ(ZT_Layer(number++, name, f).write(f), ZT_Result::Ok);
    });
    const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
    const std::vector<std::string> expected = {
        "16", "28 1 'Layer\t3'", "28 2 'a\r\nb'", "28 3 'x\x01y'", "28 4 'end\x1f'", "28 5 '(p)'"};
    EXPECT_EQ(read.objects, expected);
  }
}
