// Gouraud polylines and triangle strips: golden bytes of the 16-bit, 32-bit and text forms, the
// origin before a far first vertex, the fill state each needs, the version gate and the vertex
// minimum of the strip, writers that leave the object alone, and reading back in every chunking.
#include "zt_opcode_test_support.h"

namespace {

// Colours are held as 0xAARRGGBB, while the stream takes R, G, B, A one byte at a time: red goes
// out as 255, 0, 0, 255.
constexpr uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu;

// The vertex count is taken from points alone, so colors must hold at least as many entries. Both
// arrays end with this call, so it suits only a T that keeps its own copies.
template <class T>
T shaded(std::initializer_list<std::pair<int32_t, int32_t>> points, std::vector<uint32_t> colors) {
  const auto p = zt_points(points);
  return T(static_cast<int32_t>(p.size()), p.data(), colors.data());
}

ZT_Gouraud_Polyline rgb_line() {
  return shaded<ZT_Gouraud_Polyline>({{0, 0}, {10, 0}, {10, 10}}, {red, green, blue});
}

// Start and write are captured by value, so the returned writer stays usable after this call.
// Writing the origin first decides how far away the first vertex lies, and with it which form the
// polyline takes.
std::function<ZT_Result(ZT_File&)> from(ZT_Logical_Point start, std::function<ZT_Result(ZT_File&)> write) {
  return [=](ZT_File& f) {
    ZT_Origin origin(start);
    ZT_TRY(origin.write(f));
    return write(f);
  };
}

std::string origin_bytes(int32_t x, int32_t y) {
  return "O" + zt_le32(x) + zt_le32(y);
}

}  // namespace

TEST(ZtGouraud, GoldenOpcodes) {
  // Positions are deltas from the vertex before, in 16 bits: the third vertex (10, 10) follows
  // (10, 0) and is stored as 0, 10. Four colour bytes follow each position.
  const std::string rgb16 = n3r_bytes(
      {0x11, 3, 0, 0, 0, 0, 255, 0, 0, 255, 10, 0, 0, 0, 0, 255, 0, 255, 0, 0, 10, 0, 0, 0, 255, 255});
  auto line = [](ZT_File& f) { return rgb_line().write(f); };
  // From (100000, 0) the first delta, -100000, does not fit 16 bits. For two vertices the 32-bit
  // form takes 2 + 2 * 12 = 26 bytes, against 9 for an origin plus 2 + 2 * 8, which is 27. For
  // three it is 38 against 35, so there the origin is the shorter way.
  auto two_far = [](ZT_File& f) {
    return shaded<ZT_Gouraud_Polyline>({{0, 0}, {1, 1}}, {red, red}).write(f);
  };
  // The deltas are 0, 0, then -1, -2, then 6, 7, because (5, 5) is counted from (-1, -2).
  auto strip = [](ZT_File& f) {
    return shaded<ZT_Gouraud_Polytriangle>({{0, 0}, {-1, -2}, {5, 5}}, {red, green, blue}).write(f);
  };
  // The bool selects binary or text, and a number at the end of a row is the target version. The
  // empty strings for the strips cover the fill too: a strip that is not written leaves no "F"
  // behind.
  zt_check_goldens({
      {"16-bit deltas", true, line, rgb16},
      {"far first vertex of three: an origin, then 16-bit", true, from({100000, 0}, line),
       origin_bytes(100000, 0) + origin_bytes(0, 0) + n3r_bytes({0x11, 3, 0, 0, 0, 0}) + rgb16.substr(6)},
      {"far first vertex of two: 32-bit", true, from({100000, 0}, two_far),
       origin_bytes(100000, 0) + "q" + n3r_bytes({2}) + zt_le32(-100000) + zt_le32(0) +
           n3r_bytes({255, 0, 0, 255}) + zt_le32(1) + zt_le32(1) + n3r_bytes({255, 0, 0, 255})},
      {"strip, with the fill switched on first", true, strip,
       "F" + n3r_bytes({0x07, 3, 0,   0, 0,   0, 255, 0, 0, 255, 0xFF, 0xFF, 0xFE,
                        0xFF, 0, 255, 0, 255, 6, 0,   7, 0, 0,   0,    255,  255})},
      {"text, three vertices a line", false,
       [](ZT_File& f) {
         // Text carries absolute coordinates, not deltas, and the fourth vertex opens a new line.
         // The colour 0x01020304 has alpha 1, hence 2,3,4,1.
         return shaded<ZT_Gouraud_Polyline>({{0, 0}, {1, 2}, {3, 4}, {-5, 6}},
                                            {red, green, blue, 0x01020304u})
             .write(f);
       },
       "\r\n   (GourLine 4\r\n       0,0 255,0,0,255 1,2 0,255,0,255 3,4 0,0,255,255\r\n       -5,6 "
       "2,3,4,1)"},
      {"strip below 6.00: nothing", true, strip, "", 599},
      {"strip of two vertices: nothing", true,
       [](ZT_File& f) {
         return shaded<ZT_Gouraud_Polytriangle>({{0, 0}, {1, 1}}, {red, red}).write(f);
       },
       ""},
      {"no vertices: nothing", true, [](ZT_File& f) { return ZT_Gouraud_Polyline().write(f); }, ""},
  });
}

TEST(ZtGouraud, FillStateAndTheObjectAfterWriting) {
  N3r_Memory_Stream stream;
  ZT_File file;
  // The transform moves vertices by 1000 in x as they are written, so a line that stored the moved
  // values in itself would move again on the second write.
  file.heuristics().apply_transform = true;
  file.heuristics().transform.x_offset = 1000;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  file.target_rendition().fill().set_fill(true);
  ZT_Polygon polygon(3, zt_points({{0, 0}, {5, 0}, {5, 5}}).data(), true);
  // A filled polygon leaves the stream with its fill on, which gives the first shaded line
  // something to switch off.
  ASSERT_EQ(polygon.write(file), ZT_Result::Ok);
  ZT_Gouraud_Polyline line = rgb_line();
  // Written twice from the same point: the same bytes, and the object keeps its own vertices.
  std::string written[2];
  for (std::string& w : written) {
    // The line leaves the current point at its last vertex, so the point is put back before each
    // pass. Otherwise the second copy would begin with the delta -10, -10 and the two could not be
    // compared.
    ASSERT_EQ(ZT_Origin({1000, 0}).write(file), ZT_Result::Ok);
    // Measured after the origin, so that w holds the line's own bytes and whatever state they
    // needed.
    const size_t before = n3r_written(stream).size();
    ASSERT_EQ(line.write(file), ZT_Result::Ok);
    w = n3r_written(stream).substr(before);
  }
  EXPECT_EQ(written[0], "f" + written[1]);  // the fill goes off before the first shaded line
  EXPECT_FALSE(file.target_rendition().fill().fill());
  EXPECT_EQ(line.points()[2].x, 10);
  EXPECT_EQ(written[1].substr(0, 6), n3r_bytes({0x11, 3, 0, 0, 0, 0}));  // (0, 0) moved to (1000, 0)
}

TEST(ZtGouraud, ReadBackInEveryChunking) {
  for (bool binary : {true, false})
    for (bool compressed : {false, true})
      for (int32_t target : {599, 600}) {
        SCOPED_TRACE(std::string(binary ? "binary" : "ascii") + (compressed ? " compressed " : " ") +
                     std::to_string(target));
        const std::string bytes = zt_write_stream(
            binary,
            [&](ZT_File& f) {
              f.heuristics().allow_compression = compressed;
              EXPECT_EQ(rgb_line().write(f), ZT_Result::Ok);
              // The same vertices after a distant origin have to read back as the same absolute
              // points, whatever opcodes carried them.
              EXPECT_EQ(from({100000, -7}, [](ZT_File& g) { return rgb_line().write(g); })(f), ZT_Result::Ok);
              // From -1 to 70000 is a delta of 70001, past the 16-bit range, so the binary passes
              // cannot use the short strip form. The write also returns Ok at target 599, where it
              // puts out nothing.
              EXPECT_EQ(shaded<ZT_Gouraud_Polytriangle>({{0, 0}, {-1, -2}, {70000, 5}}, {red, green, blue})
                            .write(f),
                        ZT_Result::Ok);
            },
            target);
        std::vector<std::string> objects = zt_read_in_every_chunking(bytes).objects;
        // Dropping these records lets one expected list serve binary, text and compressed streams
        // alike.
        std::erase_if(objects, [](const std::string& o) {
          return o == "8" || o.rfind("97 ", 0) == 0 || o.rfind("48 ", 0) == 0;
        });
        std::vector<std::string> expected = {"16", "23 0,0:ffff0000 10,0:ff00ff00 10,10:ff0000ff",
                                             "23 0,0:ffff0000 10,0:ff00ff00 10,10:ff0000ff"};
        // The strip brings two objects, the fill change and the strip itself, and below 600
        // neither is there.
        if (target >= 600) {
          expected.push_back("20 on");
          expected.push_back("24 0,0:ffff0000 -1,-2:ff00ff00 70000,5:ff0000ff");
        }
        EXPECT_EQ(objects, expected);
      }
}

TEST(ZtGouraud, OddInputReadsAsTheFormAllows) {
  // A count byte of 0 and a uint16 of 0: 256 vertices.
  std::string many = n3r_bytes({0x11, 0, 0, 0});
  // A vertex is the delta (1, -1) and the colour bytes 1, 2, 3, 4, so vertex n lands on (n, -n)
  // and the last of the 256 on (256, -256). The colour becomes 0x04010203, printed without its
  // leading zero.
  for (int i = 0; i < 256; ++i) many += n3r_bytes({1, 0, 0xFF, 0xFF, 1, 2, 3, 4});
  std::vector<std::string> objects = zt_read_objects("(N3R V06.01)" + many + "(EndOfTVQ)");
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].rfind("23 1,-1:4010203 2,-2:4010203", 0), 0u);
  EXPECT_NE(objects[0].find(" 256,-256:4010203"), std::string::npos);
  // Skipping has to read the extended count as well: taking the 0 byte for no vertices would land
  // inside the 2048 bytes of vertex data. The 32-bit form needs 8 bytes of position and 4 of
  // colour, hence the twelve zeros.
  for (const std::string& opcode :
       {many, std::string("q") + n3r_bytes({1}) + std::string(12, '\0'),
        std::string("(Gouraud 1 1,2 3,4,5,6)"), std::string("(GourLine 1 1,2 3,4,5,6)")})
    zt_expect_skip_lands_on_the_next_opcode(opcode);
  // In text a count of 0 is an error, while in binary a 0 byte announces a wider count.
  N3R_EXPECT_ENDS_CLEANLY(std::string("(N3R V06.01)(GourLine 0)(EndOfTVQ)"), ZT_Result::Corrupt_Data);
  // A colour component above 255 is refused and not cut down to a byte.
  N3R_EXPECT_ENDS_CLEANLY(std::string("(N3R V06.01)(GourLine 2 1,2 3,4,5,6 7,8 300,0,0,0)(EndOfTVQ)"),
                          ZT_Result::Corrupt_Data);
  // The count promises two vertices and the group closes after one.
  N3R_EXPECT_ENDS_CLEANLY(std::string("(N3R V06.01)(GourLine 2 1,2 3,4,5,6)(EndOfTVQ)"),
                          ZT_Result::Corrupt_Data);
  N3R_EXPECT_ENDS_CLEANLY("(N3R V06.01)q" + n3r_bytes({3, 1, 2}), ZT_Result::Corrupt_Data);
}
