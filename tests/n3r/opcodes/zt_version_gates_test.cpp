// The readers' version gates: for targets on both sides of each gate, what the writers put in
// a stream (binary or text, compressed or not) reads back as the values written.
#include "zt_opcode_test_support.h"

namespace {

struct Read_Back {
  std::vector<uint32_t> colours;
  std::vector<std::pair<int32_t, int32_t>> arcs;
  std::vector<std::string> texts;
  std::vector<std::string> fonts;
};

Read_Back read_back(const std::string& bytes) {
  Read_Back out;
  Zt_Reader reader(bytes);
  ZT_File& file = reader.file;
  ZT_Result r;
  // The loop stops at the first result other than Ok. The check after it tells a proper end from
  // an error, which would otherwise pass as a short list.
  while ((r = file.handle_next_object()) == ZT_Result::Ok) {
    const ZT_Object* object = file.current_object();
    if (auto* c = dynamic_cast<const ZT_Color*>(object)) out.colours.push_back(c->rgba);
    if (auto* e = dynamic_cast<const ZT_Ellipse*>(object)) out.arcs.emplace_back(e->start, e->end);
    if (auto* t = dynamic_cast<const ZT_Text*>(object)) out.texts.push_back(n3r_describe(*t));
    if (auto* f = dynamic_cast<const ZT_Font*>(object)) {
      // Field number n is bit n - 1 of the mask. Fonts that carry no name are passed over, so
      // font_name() is read only when it was in the stream.
      if (f->fields & (1u << (ZT_Font::Name - 1)))
        out.fonts.push_back(std::string(f->font_name().name().ascii()) + " " +
                            std::to_string(f->height().value));
    }
  }
  EXPECT_EQ(r, ZT_Result::End_Of_Stream);
  return out;
}

}  // namespace

TEST(ZtVersionGates, EveryGateRoundTrips) {
  const uint32_t direct = zt_bgra(10, 20, 30, 255), red = zt_bgra(255, 0, 0, 255);
  // Each gate's last version below and first version at or above it: LZ blocks (23), ellipse
  // ends (31), fonts (31), text (32), colour channels (33), the palette of indexes (38).
  for (int32_t target : {22, 23, 30, 31, 32, 33, 37, 38, 601})
    for (bool binary : {true, false})
      for (bool compress : {false, true}) {
        SCOPED_TRACE(std::to_string(target) + (binary ? " binary" : " text") +
                     (compress ? " compressed" : ""));
        const std::string bytes = zt_write_stream(
            binary,
            [&](ZT_File& f) {
              // Set once the file is open, so the header stays in the clear.
              f.heuristics().allow_compression = compress;
              EXPECT_EQ(ZT_Color(direct).write(f), ZT_Result::Ok);
              ZT_Color indexed(red);
              // Even under Closest the colour has to read back as exactly red; a near match would
              // fail the comparison below.
              indexed.mapping_mode = ZT_Color::Closest;
              EXPECT_EQ(indexed.write(f), ZT_Result::Ok);
              // Both ends are odd enough to show a loss of precision: 100 and 30000 must return
              // unchanged on either side of the ellipse gate.
              EXPECT_EQ(ZT_Outline_Ellipse({1000, 2000}, 50, 20, 100, 30000).write(f), ZT_Result::Ok);
              ZT_Text text;
              text.position = {5, 6};
              EXPECT_EQ(text.string.set_from_ascii(2, "Hi"), ZT_Result::Ok);
              EXPECT_EQ(text.write(f), ZT_Result::Ok);
              // Last, so no font the text syncs comes after it.
              ZT_String name;
              EXPECT_EQ(name.set_from_ascii(5, "Arial"), ZT_Result::Ok);
              ZT_Font font(name);
              font.height().value = 12;
              EXPECT_EQ(font.write(f), ZT_Result::Ok);
              // Turned off again before the callback returns, so that what is written next falls
              // outside the compressed block.
              f.heuristics().allow_compression = false;
            },
            target);
        const Read_Back read = read_back(bytes);
        // At least two, not exactly two, because writing the text may bring further colours with
        // it. The two written on purpose come first.
        ASSERT_GE(read.colours.size(), 2u);
        EXPECT_EQ(read.colours[0], direct);
        EXPECT_EQ(read.colours[1], red);
        EXPECT_EQ(read.arcs, (std::vector<std::pair<int32_t, int32_t>>{{100, 30000}}));
        ASSERT_EQ(read.texts.size(), 1u);
        // The first word of the description is cut off; position, string and the three counts are
        // compared.
        EXPECT_EQ(read.texts[0].substr(read.texts[0].find(' ')), " 5,6 'Hi' over0 under0 chars0");
        ASSERT_FALSE(read.fonts.empty());
        // The text may bring a font of its own, so the one written on purpose is looked for at the
        // end.
        EXPECT_EQ(read.fonts.back(), "Arial 12");
      }
}

TEST(ZtVersionGates, AnArcOneStepLongIsRefusedWhereTheReaderCannotTellIt) {
  N3r_Memory_Stream stream;
  ZT_File file;
  // Version 30 is the last below the ellipse gate. The arc from 100 to 101 is refused with nothing
  // written, rather than stored in a form that would read back as something else.
  file.heuristics().target_version = 30;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  EXPECT_EQ(ZT_Outline_Ellipse({0, 0}, 50, 20, 100, 101).write(file), ZT_Result::Not_Supported);
  EXPECT_EQ(n3r_body(stream), "");
}
