// Background, view and visibility: the text forms written in both stream forms (and nothing for
// backgrounds of 6.00 targets), reading back in every chunking, views given by name, and syncs.
#include <cstring>

#include "zt_opcode_test_support.h"

namespace {

// Corners are stored as given, with no ordering, so a test can hand over a swapped box and see
// what the code under test makes of it.
ZT_Logical_Box box_of(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  ZT_Logical_Box box;
  box.min = {x1, y1};
  box.max = {x2, y2};
  return box;
}

// The helper returns void because ASSERT_EQ needs that. A failed assertion leaves just this
// function, so the caller carries on with the text unset. The length comes from strlen, which
// makes "" a call with count 0.
void set(ZT_String& s, const char* text) {
  ASSERT_EQ(s.set_from_ascii(static_cast<int32_t>(std::strlen(text)), text), ZT_Result::Ok);
}

// The box keeps its construction value. A test that syncs such a view fills the box in itself,
// since sync compares boxes.
ZT_View named(const char* name) {
  ZT_View view;
  set(view.name, name);
  view.named = true;
  return view;
}

ZT_View boxed(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  ZT_View view;
  view.box = box_of(x1, y1, x2, y2);
  return view;
}

// Handling the objects, rather than just fetching them, is what brings their values into
// file.rendition(), which the callers inspect afterwards. The first result other than Ok ends the
// loop and is returned; for a complete stream that is End_Of_Stream.
ZT_Result read_all(ZT_File& file) {
  ZT_Result r = ZT_Result::Ok;
  while ((r = file.handle_next_object()) == ZT_Result::Ok) {
  }
  return r;
}

}  // namespace

TEST(ZtBackground, GoldenOpcodes) {
  // An index of -1 means no index, so the channels are written; with another index the index is
  // written instead. The inner lambda captures by value because it runs after this call's
  // parameters are gone.
  auto background = [](uint32_t bgra, int32_t index) {
    return [=](ZT_File& f) {
      ZT_Background b;
      b.color.rgba = bgra;
      b.color.index = index;
      return b.write(f);
    };
  };
  // Each row gives a label, the binary flag, the writer, the expected bytes and the target
  // version. Background has the same text in both stream forms; the ASCII form merely puts a line
  // break before it. An empty expected string means that nothing may be written.
  zt_check_goldens({
      {"white by channels", false, background(0xFFFFFFFFu, -1), "\r\n(Background 255,255,255,255)", 500},
      {"channels in binary", true, background(zt_bgra(1, 2, 3, 4), -1), "(Background 1,2,3,4)", 500},
      {"indexed colours off", true,
       [](ZT_File& f) {
         // The option is set inside the writer because that is where the row gets hold of the
         // file. With indexed colours off, index 7 is dropped and the channels go out, here the
         // opaque black of a new background.
         f.heuristics().allow_indexed_colors = false;
         ZT_Background b;
         b.color.index = 7;
         return b.write(f);
       },
       "(Background 0,0,0,255)", 500},
      {"index, map unchanged", true, background(0xFFFFFFFFu, 255), "(Background 255)", 500},
      {"any background for 6.01", false, background(0xFFFFFFFFu, -1), "", 601},
      {"any background for 6.00", true, background(0xFFFFFFFFu, 3), "", 600},
  });
  // A changed colour map goes out before the index.
  N3r_Memory_Stream stream;
  ZT_File file;
  // The target has to be below 6.00, or the write would leave no Background to look for.
  file.heuristics().target_version = 500;
  ASSERT_EQ(n3r_open_writer(file, stream, false), ZT_Result::Ok);
  const uint32_t entries[2] = {zt_bgra(1, 2, 3, 255), zt_bgra(4, 5, 6, 255)};
  // Changing the map in the target rendition is what makes the next indexed write send it. The
  // golden row with index 255 leaves the map alone and gets the Background by itself.
  ASSERT_EQ(file.target_rendition().color_map().set(2, entries), ZT_Result::Ok);
  ZT_Background b;
  b.color.index = 255;
  ASSERT_EQ(b.write(file), ZT_Result::Ok);
  const std::string body = n3r_body(stream);
  // rfind with position 0 can match at the very start only, so this is a prefix test. Together
  // with the tail test below it pins the order, map first and Background last, without spelling
  // out the map's entries.
  EXPECT_EQ(body.rfind("\r\n(ColorMap 2", 0), 0u) << body.substr(0, 40);
  const std::string tail = "\r\n(Background 255)";
  // Stops the test before the subtraction below, which would wrap around for a body shorter than
  // the tail.
  ASSERT_GE(body.size(), tail.size());
  EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
}

TEST(ZtBackground, ReadInEveryChunkingIntoTheRenderingOptions) {
  // Streams for targets below 6.00 carry block references that this toolkit does not close
  // yet, so the stream is given as text.
  const std::string bytes = "(TVQ V00.55)\r\n(Background 10,20,30,40)\r\n(Background 2)(EndOfTVQ)";
  const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
  ASSERT_EQ(read.objects.size(), 3u);
  // The colour prints as hex with alpha on top: 40 is 28, then red 10 is 0a, green 20 is 14 and
  // blue 30 is 1e, giving 280a141e.
  EXPECT_EQ(read.objects[1], "3 280a141e index -1");
  // For the indexed background just the object id and the index are checked; the colour printed
  // between them is left open.
  EXPECT_EQ(read.objects[2].substr(0, 2), "3 ");
  EXPECT_NE(read.objects[2].find("index 2"), std::string::npos);

  Zt_Reader reader("(TVQ V00.55)(Background 1,2,3,4)(EndOfTVQ)");
  EXPECT_EQ(read_all(reader.file), ZT_Result::End_Of_Stream);
  const ZT_Rendering_Options& options = reader.file.rendition().rendering_options();
  // Masking tests the background's bit alone, so other change bits may be set as well.
  EXPECT_EQ(options.changed & 0x02u, 0x02u);
  EXPECT_EQ(options.background.color.rgba, zt_bgra(1, 2, 3, 4));
  // Channels above 255 are corrupt.
  N3R_EXPECT_ENDS_CLEANLY(std::string("(TVQ V00.55)(Background 1,2,300,4)(EndOfTVQ)"),
                          ZT_Result::Corrupt_Data);
}

TEST(ZtBackground, SyncWritesOnlyAChangedBackground) {
  N3r_Memory_Stream stream;
  ZT_File file;
  file.heuristics().target_version = 500;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  ZT_Background black;
  // A new background equals the state the file begins with, so sync has nothing to send and the
  // body stays empty.
  ASSERT_EQ(black.sync(file), ZT_Result::Ok);  // the stream starts with opaque black
  EXPECT_EQ(n3r_body(stream), "");
  ZT_Background red;
  red.assign(ZT_Color(zt_bgra(255, 0, 0, 255)));
  ASSERT_EQ(red.sync(file), ZT_Result::Ok);
  // The first sync also records red in the file's rendition, so this second one finds no
  // difference. The body below would hold the record twice otherwise.
  ASSERT_EQ(red.sync(file), ZT_Result::Ok);
  EXPECT_EQ(n3r_body(stream), "(Background 255,0,0,255)");
  EXPECT_EQ(file.rendition().rendering_options().background.color.rgba, zt_bgra(255, 0, 0, 255));
}

TEST(ZtView, GoldenOpcodes) {
  // The writer orders the corners on each axis separately: (-1,2) and (3,-4) become the minimum
  // -1,-4 and the maximum 3,2.
  zt_check_goldens({
      {"swapped box", false, [](ZT_File& f) { return boxed(100, 50, 0, 0).write(f); },
       "\r\n(View 0,0 100,50)"},
      {"box", true, [](ZT_File& f) { return boxed(-1, 2, 3, -4).write(f); }, "(View -1,-4 3,2)"},
      {"named", true, [](ZT_File& f) { return named("Front").write(f); }, "(View 'Front')"},
      {"empty name", false, [](ZT_File& f) { return named("").write(f); }, "\r\n(View '')"},
      {"box through the file's transform", true,
       [](ZT_File& f) {
         f.heuristics().apply_transform = true;
         f.heuristics().transform.x_scale = 2;
         f.heuristics().transform.x_offset = 5;
         // x is scaled and then shifted: 10 becomes 10*2+5 = 25 and 0 becomes 5. The y values 1
         // and 2 pass unchanged, and the corners come out in order.
         return boxed(10, 1, 0, 2).write(f);
       },
       "(View 5,1 25,2)"},
  });
}

TEST(ZtView, ReadByBoxOrByNamedView) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    const std::string bytes = zt_write_stream(binary, [](ZT_File& f) {
      ZT_String front;
      set(front, "Front");
      // The named view has to come before the view that refers to it, because the reader looks the
      // name up among those already read.
      EXPECT_EQ(ZT_Named_View(box_of(0, 0, 100, 50), front).write(f), ZT_Result::Ok);
      EXPECT_EQ(named("Front").write(f), ZT_Result::Ok);
      EXPECT_EQ(boxed(7, 8, 1, 2).write(f), ZT_Result::Ok);
    });
    const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
    ASSERT_EQ(read.objects.size(), 4u);
    // The record carried no more than the name; the box 0,0 100,50 was filled in from the named
    // view.
    EXPECT_EQ(read.objects[2], "65 0,0 100,50 'Front' named");
    EXPECT_EQ(read.objects[3], "65 1,2 7,8 ''");
  }
  Zt_Reader reader("(N3R V06.01)(NamedView 1,2 3,4 Front)(View 'Front')(EndOfTVQ)");
  EXPECT_EQ(read_all(reader.file), ZT_Result::End_Of_Stream);
  const ZT_Rendering_Options& options = reader.file.rendition().rendering_options();
  EXPECT_EQ(options.changed & 0x01u, 0x01u);
  EXPECT_EQ(options.view.box, box_of(1, 2, 3, 4));
  EXPECT_TRUE(options.view.name == "Front");
  EXPECT_FALSE(options.view.named);  // the flag is not copied

  // A name with no named views read before, or a name none of them has, is corrupt.
  N3R_EXPECT_ENDS_CLEANLY(std::string("(N3R V06.01)(View 'Front')(EndOfTVQ)"), ZT_Result::Corrupt_Data);
  // The lookup is case-sensitive: 'front' does not find Front.
  N3R_EXPECT_ENDS_CLEANLY(std::string("(N3R V06.01)(NamedView 1,2 3,4 Front)(View 'front')(EndOfTVQ)"),
                          ZT_Result::Corrupt_Data);
  // The parentheses inside the quoted name must not be taken for the end of the opcode when it is
  // skipped.
  zt_expect_skip_lands_on_the_next_opcode("(View 'a (b)')");
  zt_expect_skip_lands_on_the_next_opcode("(Background 1,2,3,4)");
}

TEST(ZtView, SyncComparesBoxesAndWritesTheNamedViewFirst) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  ZT_View missing = named("Front");
  // The box must differ from the file's current view, or sync would find them equal and never look
  // for the name.
  missing.box = box_of(1, 1, 2, 2);
  EXPECT_EQ(missing.sync(file), ZT_Result::Named_View_Not_Found);
  ZT_String front;
  set(front, "Front");
  // The list takes ownership of the named view. It belongs to the target rendition, which is where
  // sync searches for the name.
  file.target_rendition().drawing_info().named_views.append(
      std::make_unique<ZT_Named_View>(box_of(1, 1, 2, 2), front));
  // The same view now succeeds. The body shows one NamedView and one View, so the failed attempt
  // above wrote nothing.
  ASSERT_EQ(missing.sync(file), ZT_Result::Ok);
  EXPECT_EQ(n3r_body(stream), "(NamedView 1,1 2,2 Front)(View 'Front')");
  // Same box under another name: equal, nothing written.
  ZT_View other = named("Back");
  // No named view is called Back, so sync would fail if it went on to the name; Ok shows that the
  // equal box settles it first.
  other.box = box_of(1, 1, 2, 2);
  ASSERT_EQ(other.sync(file), ZT_Result::Ok);
  ASSERT_EQ(boxed(0, 0, 5, 5).sync(file), ZT_Result::Ok);
  EXPECT_EQ(n3r_body(stream), "(NamedView 1,1 2,2 Front)(View 'Front')(View 0,0 5,5)");
  EXPECT_EQ(file.rendition().rendering_options().view.box, box_of(0, 0, 5, 5));
}

TEST(ZtVisibility, WriteReadAndSync) {
  auto visibility = [](bool visible) {
    return [=](ZT_File& f) {
      ZT_Visibility v;
      v.assign(visible);
      return v.write(f);
    };
  };
  zt_check_goldens({
      {"invisible", true, visibility(false), "v"},
      {"visible", false, visibility(true), "\r\nV"},
  });
  // Both states are written explicitly, since write, unlike sync, does not compare with the
  // current state.
  const std::string bytes = zt_write_stream(true, [&](ZT_File& f) {
    EXPECT_EQ(visibility(false)(f), ZT_Result::Ok);
    EXPECT_EQ(visibility(true)(f), ZT_Result::Ok);
  });
  const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
  ASSERT_EQ(read.objects.size(), 3u);
  EXPECT_EQ(read.objects[1], "68 invisible");
  EXPECT_EQ(read.objects[2], "68 visible");

  // The opcode is a single letter without parentheses, so the next opcode follows it directly.
  Zt_Reader reader("(N3R V06.01)v(EndOfTVQ)");
  EXPECT_EQ(read_all(reader.file), ZT_Result::End_Of_Stream);
  EXPECT_FALSE(reader.file.rendition().visibility().visible);

  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  ZT_Visibility shown;
  ASSERT_EQ(shown.sync(file), ZT_Result::Ok);  // already visible
  shown.assign(false);
  ASSERT_EQ(shown.sync(file), ZT_Result::Ok);
  // The previous sync made the file's state invisible, so this one adds no second "v".
  ASSERT_EQ(shown.sync(file), ZT_Result::Ok);
  EXPECT_EQ(n3r_body(stream), "v");
  ZT_Visibility other;
  EXPECT_FALSE(other.compare(shown));
  // Comparing with an object of another kind gives false rather than reading it as a visibility.
  EXPECT_FALSE(other.compare(ZT_Background()));
}
