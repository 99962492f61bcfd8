// Across the opcode classes: a skip of an object's operands consumes exactly those operands in
// every form the writers produce, and images of every format round-trip in both forms.
#include "zt_opcode_test_support.h"

namespace {

// Writes one object of each class in the stream's form, as the writers lay them out.
const std::vector<std::pair<const char*, std::function<void(ZT_File&)>>> writers = {
    {"colour", [](ZT_File& f) { EXPECT_EQ(ZT_Color(zt_bgra(1, 2, 3, 4)).write(f), ZT_Result::Ok); }},
    {"colour map", [](ZT_File& f) { EXPECT_EQ(ZT_Color_Map().write(f), ZT_Result::Ok); }},
    {"layer", [](ZT_File& f) { EXPECT_EQ(ZT_Layer(3, u"Walls", f).write(f), ZT_Result::Ok); }},
    // Wide names are UTF-16 blocks in binary streams; their bytes hold parentheses, quotes and braces.
    {"layer with a wide name",
     [](ZT_File& f) { EXPECT_EQ(ZT_Layer(3, u"\u00e4)('{x", f).write(f), ZT_Result::Ok); }},
    {"node with a wide name",
     [](ZT_File& f) { EXPECT_EQ(ZT_Object_Node(4, u"\u017d)").write(f), ZT_Result::Ok); }},
    {"layer short form",
     [](ZT_File& f) {
       ZT_Layer l(300, u"x", f);
       // Registering the layer before the write is what sets this case apart from the plain layer
       // above, which goes out without being in the file's list.
       f.layer_list().add_layer(l);
       EXPECT_EQ(l.write(f), ZT_Result::Ok);
     }},
    {"units", [](ZT_File& f) { EXPECT_EQ(ZT_Units().write(f), ZT_Result::Ok); }},
    {"contour set",
     [](ZT_File& f) {
       // 100000 does not fit in 16 bits, so this set exercises wide coordinates, unlike the small
       // contour in the viewport case.
       const auto p = zt_points({{0, 0}, {100000, 5}, {3, 3}});
       EXPECT_EQ(ZT_Contour_Set(f, 3, p.data()).write(f), ZT_Result::Ok);
     }},
    {"viewport",
     [](ZT_File& f) {
       const auto p = zt_points({{0, 0}, {9, 9}});
       ZT_Units m;
       EXPECT_EQ(m.units.set_from_ascii(1, "m"), ZT_Result::Ok);
       // The viewport takes ownership of the contour set, while the units are passed by address
       // and stay alive until the write has finished.
       EXPECT_EQ(ZT_Viewport(u"v w", std::make_unique<ZT_Contour_Set>(f, 2, p.data()), &m, f).write(f),
                 ZT_Result::Ok);
     }},
    {"circle",
     [](ZT_File& f) {
       // Equal radii with both angles 0 make a full circle; the next case differs in both, with
       // radii 5 and 3 and angles 9 to 99.
       EXPECT_EQ(ZT_Outline_Ellipse({1, 2}, 5, 5, 0, 0).write(f), ZT_Result::Ok);
     }},
    {"ellipse",
     [](ZT_File& f) {
       EXPECT_EQ(ZT_Outline_Ellipse({1, 2}, 5, 3, 9, 99).write(f), ZT_Result::Ok);
     }},
    {"image",
     [](ZT_File& f) {
       // Static storage keeps the pixels valid after the lambda returns, whatever the image or the
       // file still holds of the pointer.
       static uint8_t bytes[4] = {1, 2, 3, 4};
       ZT_Image i(ZT_Image::RGB);
       i.rows = i.columns = 1;
       i.set_data(4, bytes);
       EXPECT_EQ(i.write(f), ZT_Result::Ok);
     }},
    {"block meaning",
     [](ZT_File& f) {
       ZT_Block_Meaning m;
       m.value = 2;
       EXPECT_EQ(m.write(f), ZT_Result::Ok);
     }},
    {"password",
     [](ZT_File& f) {
       ZT_Password p;
       p.password[0] = 'x';
       EXPECT_EQ(p.write(f), ZT_Result::Ok);
     }},
    {"guid",
     [](ZT_File& f) {
       ZT_Guid g;
       g.data1 = 7;
       EXPECT_EQ(g.write(f), ZT_Result::Ok);
     }},
    {"lines overwrite", [](ZT_File& f) { EXPECT_EQ(ZT_Merge_Control(1).write(f), ZT_Result::Ok); }},
    {"contrast colour",
     [](ZT_File& f) { EXPECT_EQ(ZT_Contrast_Color(zt_bgra(1, 2, 3, 4)).write(f), ZT_Result::Ok); }},
    {"pen pattern", [](ZT_File& f) { EXPECT_EQ(ZT_Pen_Pattern(7, 2).write(f), ZT_Result::Ok); }},
    {"pen-pattern options", [](ZT_File& f) { EXPECT_EQ(ZT_PenPat_Options().write(f), ZT_Result::Ok); }},
    {"delineate", [](ZT_File& f) { EXPECT_EQ(ZT_Delineate(true).write(f), ZT_Result::Ok); }},
};

}  // namespace

TEST(ZtSkip, ConsumesExactlyTheOperands) {
  for (bool binary : {true, false}) {
    for (const auto& [name, writer] : writers) {
      SCOPED_TRACE(std::string(name) + (binary ? " binary" : " ascii"));
      const std::function<void(ZT_File&)>& write = writer;  // a plain reference lambdas can capture
      const std::string bytes = zt_write_stream(binary, [&write](ZT_File& f) {
        write(f);
        // The fill is the landmark behind the tested object. A skip that stops short or runs over
        // would make the last fetch fail or return something other than a fill.
        ZT_Fill fill;
        fill.set_fill(true);
        EXPECT_EQ(fill.write(f), ZT_Result::Ok);
      });
      // The same bytes arrive at once or in small chunks. The small sizes split operands in the
      // middle, so a skip has to carry on from where it ran out of data.
      for (const auto& schedule : std::vector<std::vector<size_t>>{{}, {1}, {3}}) {
        N3r_Memory_Stream stream;
        stream.bytes = bytes;
        stream.schedule = schedule;
        ZT_File file;
        stream.attach(file);
        file.set_file_mode(1);
        ASSERT_EQ(file.open(), ZT_Result::Ok);
        // Every step waits for the next chunk until it completes.
        auto step = [&](auto call) {
          ZT_Result r;
          // The same call is repeated after Need_More_Data, and a chunk is fed just when the call
          // has asked for one. When feed() has nothing left it returns false, so a skip that wants
          // too much ends with Need_More_Data instead of looping for ever.
          while ((r = call()) == ZT_Result::Need_More_Data && stream.feed()) {
          }
          return r;
        };
        ASSERT_EQ(step([&] { return file.handle_next_object(); }), ZT_Result::Ok);  // header
        // This fetch creates the object under test from its opcode and leaves the operands unread;
        // the next fetch has to skip them before it can reach another opcode.
        ASSERT_EQ(step([&] { return file.fetch_next_object(); }), ZT_Result::Ok);
        // An origin may precede a far-away contour in binary streams: skip it too.
        if (file.current_object()->object_id() == ZT_Id::ZT_Origin) {
          ASSERT_EQ(step([&] { return file.fetch_next_object(); }), ZT_Result::Ok);
        }
        ASSERT_EQ(step([&] { return file.fetch_next_object(); }), ZT_Result::Ok);
        EXPECT_EQ(file.current_object()->object_id(), ZT_Id::ZT_Fill);
      }
    }
  }
  // The inked area belongs to targets below those the writers above use.
  zt_expect_skip_lands_on_the_next_opcode("(InkedArea 0,0 10,0 10,10 0,10)");
}

TEST(ZtImage, EveryFormatRoundTripsInBothForms) {
  // Being static, the array can be used inside the lambda below without being captured. Every
  // format gets the same eight bytes, since the test compares stored data and does not decode
  // pixels.
  static uint8_t bytes[8] = {10, 20, 30, 40, 50, 60, 70, 80};
  const struct {
    bool png;
    uint8_t format;
    bool with_map;
  } formats[] = {{false, 3, true},  {false, 4, false}, {false, 5, true},
                 {false, 6, false}, {false, 7, false}, {false, 8, false},
                 {true, 9, false},  {true, 12, false}, {true, 13, true}};
  for (bool binary : {true, false}) {
    for (const auto& c : formats) {
      SCOPED_TRACE(std::to_string(c.format) + (binary ? " binary" : " ascii"));
      std::vector<std::string> expected;
      const std::string stream = zt_write_stream(binary, [&c](ZT_File& f) {
        ZT_Color_Map map;
        const uint32_t two[2] = {zt_bgra(0, 0, 0, 255), zt_bgra(255, 255, 255, 255)};
        EXPECT_EQ(map.set(2, two), ZT_Result::Ok);
        // Both image classes are filled and written through their common base, so the code below
        // is the same for either kind.
        std::unique_ptr<ZT_Image_Data> image;
        if (c.png)
          image = std::make_unique<ZT_PNG_Group4_Image>(c.format);
        else
          image = std::make_unique<ZT_Image>(c.format);
        // The dump prints columns before rows, so one row of two columns reads back as 2x1. The
        // negative identifier and corner check that signs survive, and 70000 needs more than 16
        // bits.
        image->rows = 1;
        image->columns = 2;
        image->identifier = -7;
        image->first_corner = {-5, 6};
        image->second_corner = {70000, 8};
        image->set_data(8, bytes);
        // The map is passed by address and lives until the lambda ends, after the write. Images
        // without one read back as "map -1", those with one as "map 2" for its two entries.
        if (c.with_map) image->set_color_map(&map);
        EXPECT_EQ(image->write(f), ZT_Result::Ok);
      });
      const auto objects = zt_read_objects(stream);
      // With the header dropped, one object must remain, so a map attached to the image travels
      // inside the image opcode and not as a colour map of its own.
      ASSERT_EQ(objects.size(), 1u);
      EXPECT_EQ(objects[0], std::string(c.png ? "85" : "25") + " format " + std::to_string(c.format) +
                                " 2x1 id -7 -5,6 70000,8 map " + (c.with_map ? "2" : "-1") +
                                " data 10 20 30 40 50 60 70 80");
    }
  }
}

TEST(ZtImage, IndexedImagesSyncTheColourMapFirst) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  const uint32_t one[1] = {zt_bgra(1, 2, 3, 4)};
  // Setting the map on the target rendition writes nothing yet. The image has no map of its own,
  // and writing it brings the rendition's map into the stream first.
  ASSERT_EQ(file.target_rendition().color_map().set(1, one), ZT_Result::Ok);
  static uint8_t index[1] = {0};
  ZT_Image image(ZT_Image::Indexed);
  image.rows = image.columns = 1;
  image.set_data(1, index);
  ASSERT_EQ(image.write(file), ZT_Result::Ok);
  // The colour map takes 13 bytes: a brace, a 4-byte size, a 2-byte opcode, the count, 4 colour
  // bytes and the closing brace. Its size field of 8 covers what follows the size.
  EXPECT_EQ(n3r_body(stream).substr(0, 13), "{" + zt_le32(8) + zt_le16(1) + n3r_bytes({1, 1, 2, 3, 4}) + "}");
  // The image starts at offset 13; its brace and 4-byte size end at 17, so offset 18 is the low
  // byte of its opcode.
  EXPECT_EQ(n3r_body(stream)[18], 4);  // then the image opcode 0x0004
}
