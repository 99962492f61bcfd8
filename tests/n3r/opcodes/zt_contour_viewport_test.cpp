// Contour sets and viewports: golden forms (nested text, 16- and 32-bit deltas, counts past
// 255, an origin before a far first point), the page viewport for old and new targets, the
// units option, sync by stamp, and reading back with bounded counts.
#include "zt_opcode_test_support.h"

namespace {

// The outline is left open: four corners, with the first one not repeated at the end.
const auto page = zt_points({{0, 0}, {0, 800}, {1000, 800}, {1000, 0}});

// The file is needed because the contour set takes its stamp from it. Two calls give sets with
// equal points but different stamps, which the comparison tests rely on.
std::unique_ptr<ZT_Contour_Set> page_contour(ZT_File& file) {
  return std::make_unique<ZT_Contour_Set>(file, 4, page.data());
}

// The points run on through all three contours, so every delta is step,-1. The step picks the
// binary form: 1 fits 16 bits, while 40000 is past 32767 and forces 32 bits.
std::unique_ptr<ZT_Contour_Set> three_contours(int32_t a, int32_t b, int32_t c, int32_t step) {
  std::vector<ZT_Logical_Point> pts;
  for (int32_t i = 0; i < a + b + c; ++i) pts.push_back({i * step, -i});
  const int32_t counts[3] = {a, b, c};
  auto set = std::make_unique<ZT_Contour_Set>();
  // The counts and points are locals that end with this function. The last argument makes the set
  // keep its own arrays, so it can be returned.
  set->set(77, 3, counts, a + b + c, pts.data(), true);
  return set;
}

// Deltas do not restart where a new contour begins, so three contours of 300, 2 and 5 points are
// simply one run of 307.
std::string points16(int32_t n, int32_t step) {
  std::string s = zt_le16(0) + zt_le16(0);
  for (int32_t i = 1; i < n; ++i) s += zt_le16(step) + zt_le16(-1);
  return s;
}

}  // namespace

TEST(ZtContourSet, GoldenOpcodes) {
  // A count past 255 is written as a 0 byte followed by the count less 256 in 16 bits: 300 gives 0
  // and then 44, the bytes 0x2C and 0. The largest count is therefore 256 + 65535 = 65791.
  zt_check_goldens({
      {"text", false, [](ZT_File& f) { return ZT_Contour_Set(f, 4, page.data()).write(f); },
       "\r\n   (Contour 1 4 0,0 0,800 1000,800 1000,0)"},
      {"16-bit deltas", true, [](ZT_File& f) { return ZT_Contour_Set(f, 4, page.data()).write(f); },
       n3r_bytes({0x0B, 1, 4}) + zt_le16(0) + zt_le16(0) + zt_le16(0) + zt_le16(800) + zt_le16(1000) +
           zt_le16(0) + zt_le16(0) + zt_le16(-800)},
      {"counts of 300, 2 and 5", true, [](ZT_File& f) { return three_contours(300, 2, 5, 1)->write(f); },
       n3r_bytes({0x0B, 3, 0, 0x2C, 0, 2, 5}) + points16(307, 1)},
      {"32-bit deltas", true, [](ZT_File& f) { return three_contours(1, 1, 1, 40000)->write(f); },
       n3r_bytes({'k', 3, 1, 1, 1}) + zt_le32(0) + zt_le32(0) + zt_le32(40000) + zt_le32(-1) +
           zt_le32(40000) + zt_le32(-1)},
      {"far first point: origin, then a first delta of 0,0", true,
       [](ZT_File& f) {
         // The first point does not fit 16 bits, but the deltas between the points do. An origin
         // of 9 bytes plus three 4-byte points takes 21 bytes, against 24 for three 8-byte points,
         // and the origin form is expected.
         const auto far = zt_points({{100000, 5}, {100010, 5}, {100010, 15}});
         return ZT_Contour_Set(f, 3, far.data()).write(f);
       },
       "O" + zt_le32(100000) + zt_le32(5) + n3r_bytes({0x0B, 1, 3}) + zt_le16(0) + zt_le16(0) + zt_le16(10) +
           zt_le16(0) + zt_le16(0) + zt_le16(10)},
      {"two far points: 32-bit", true,
       [](ZT_File& f) {
         // With one point fewer the sum turns round: 9 + 2*4 = 17 bytes with an origin against 2*8
         // = 16 without, so the 32-bit form is expected.
         const auto far = zt_points({{100000, 5}, {100010, 5}});
         return ZT_Contour_Set(f, 2, far.data()).write(f);
       },
       n3r_bytes({'k', 1, 2}) + zt_le32(100000) + zt_le32(5) + zt_le32(10) + zt_le32(0)},
  });
}

TEST(ZtContourSet, ConstructionClampsAndEmptySetsAreRefused) {
  // The stream outlives the file, whose destructor writes the end of the stream into it.
  N3r_Memory_Stream stream;
  ZT_File file;
  std::vector<ZT_Logical_Point> many(70000);
  // The excess points are dropped without an error. 65791 is the largest count the binary form can
  // express.
  ZT_Contour_Set big(file, 70000, many.data());
  EXPECT_EQ(big.total_point_count, 65791);
  EXPECT_EQ(big.contour_point_counts[0], 65791);
  EXPECT_EQ(big.contour_count, 1);
  EXPECT_GT(big.stamp, 0);
  // Null points with a count above zero are allowed, and the set is filled with points at 0,0.
  ZT_Contour_Set zeros(file, 2, nullptr);
  EXPECT_EQ(zeros.points[1], (ZT_Logical_Point{0, 0}));
  // A copy keeps the stamp; an adopted copy shares the arrays.
  ZT_Contour_Set adopted(zeros, false);
  EXPECT_EQ(adopted.stamp, zeros.stamp);
  EXPECT_EQ(adopted.points, zeros.points);
  EXPECT_FALSE(adopted.points_owned);

  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  EXPECT_EQ(ZT_Contour_Set().write(file), ZT_Result::Not_Supported);
  EXPECT_EQ(ZT_Contour_Set(file, 0, nullptr).write(file), ZT_Result::Not_Supported);
  // The counts add up to the total given, so it is the empty second contour alone that gets the
  // set refused.
  const int32_t counts[2] = {2, 0};
  ZT_Contour_Set hole;
  hole.set(1, 2, counts, 2, many.data(), true);
  EXPECT_EQ(hole.write(file), ZT_Result::Not_Supported);
  // The contour claims 5 points while the set holds 2. Writing it would read past the end of the
  // array, so the counts are checked against the total first.
  const int32_t too_many[1] = {5};
  ZT_Contour_Set short_points;
  short_points.set(1, 1, too_many, 2, many.data(), true);
  EXPECT_EQ(short_points.write(file), ZT_Result::Not_Supported);
  // All four refusals come before any byte is written, so no half opcode is left in the stream.
  EXPECT_EQ(n3r_body(stream), "");
}

TEST(ZtContourSet, ReadBackInEveryChunking) {
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    const std::string bytes = zt_write_stream(binary, [](ZT_File& f) {
      EXPECT_EQ(three_contours(2, 1, 3, 40000)->write(f), ZT_Result::Ok);
      const auto far = zt_points({{100000, 5}, {100010, 5}, {100010, 15}});
      EXPECT_EQ(ZT_Contour_Set(f, 3, far.data()).write(f), ZT_Result::Ok);
    });
    const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
    std::vector<std::string> expected = {
        "16", "9 contours 3 2 1 3 0,0 40000,-1 80000,-2 120000,-3 160000,-4 200000,-5",
        "9 contours 1 3 100000,5 100010,5 100010,15"};
    // Only the binary form moves the origin, which the reader reports as an object of its own
    // between the two contour sets. In text the points are absolute and no origin is needed.
    if (binary) expected.insert(expected.begin() + 2, "48 100000,5");
    EXPECT_EQ(read.objects, expected);
  }
}

TEST(ZtContourSet, CountsReadAreBounded) {
  const struct {
    const char* name;
    std::string body;
  } cases[] = {
      {"text contour count 0", "(Contour 0)"},
      {"text contour of 0 points", "(Contour 2 1 0 5,5)"},
      {"text negative count", "(Contour 1 -4 5,5)"},
      {"text counts past the bound", "(Contour 2 16777216 1 0,0)"},
      {"binary total past 65791", n3r_bytes({'k', 2, 0, 0xFF, 0xFF, 0, 0xFF, 0xFF})},
      {"missing comma", "(Contour 1 1 5 5)"},
  };
  // The two binary counts are 65791 each. Either would pass alone, but their sum of 131582 is past
  // the bound. No points follow them, so the counts themselves must end the read.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    N3R_EXPECT_ENDS_CLEANLY("(N3R V06.01)" + c.body + "(EndOfTVQ)", ZT_Result::Corrupt_Data);
  }
}

TEST(ZtViewport, GoldenOpcodes) {
  // These units have a name and an identity transform, which is why the expected text shows ones
  // on the diagonal.
  ZT_Units metres;
  ASSERT_EQ(metres.units.set_from_ascii(1, "m"), ZT_Result::Ok);
  const std::string units_text =
      "\r\n     (Units m \r\n     \t\t((1 0 0 0)\r\n     \t\t(0 1 0 0)\r\n     \t\t(0 0 1 0)"
      "\r\n     \t\t(0 0 0 1)))";
  zt_check_goldens({
      {"no contour, binary", true, [](ZT_File& f) { return ZT_Viewport().write(f); }, "(Viewport)"},
      {"no contour, text", false, [](ZT_File& f) { return ZT_Viewport().write(f); }, "\r\n(Viewport)"},
      {"page viewport, target 601", true,
       [](ZT_File& f) {
         // Default units are passed here and a null pointer in other rows. Neither writes a units
         // option, since nothing differs from the stream's own units.
         ZT_Units none;
         return ZT_Viewport(u"pdf underlay", page_contour(f), &none, f).write(f);
       },
       "(Viewport 'pdf underlay' \r\n   (Contour 1 4 0,0 0,800 1000,800 1000,0) )"},
      {"page viewport, target 41", true,
       [](ZT_File& f) { return ZT_Viewport(u"pdf underlay", page_contour(f), nullptr, f).write(f); },
       "(Viewport 'pdf underlay' \r\n     4 0,0 0,800 1000,800 1000,0 )", 41},
      {"units that differ from the stream's", true,
       [&metres](ZT_File& f) { return ZT_Viewport(u"v", page_contour(f), &metres, f).write(f); },
       "(Viewport v \r\n   (Contour 1 4 0,0 0,800 1000,800 1000,0) " + units_text + ")"},
      {"text file", false, [](ZT_File& f) { return ZT_Viewport(u"v", page_contour(f), nullptr, f).write(f); },
       "\r\n(Viewport v \r\n   (Contour 1 4 0,0 0,800 1000,800 1000,0) )"},
  });
}

TEST(ZtViewport, SyncWritesTheSameViewportOnceAndKeepsTheBinarySwitch) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  ZT_Viewport page_view(u"p", page_contour(file), nullptr, file);
  const auto line = zt_points({{0, 0}, {1, 1}});
  for (int i = 0; i < 2; ++i) {
    // The assigned copy equals the viewport already written, so the second pass puts out the line
    // alone. The contour is nested as text even in a binary file, so the binary switch is turned
    // off while it is written and must be on again afterwards.
    file.target_rendition().viewport().assign(page_view);
    ZT_Polyline p(2, line.data(), true);
    ASSERT_EQ(p.write(file), ZT_Result::Ok);
    ASSERT_EQ(file.flush_pending_drawable(), ZT_Result::Ok);
  }
  EXPECT_TRUE(file.heuristics().allow_binary_data);
  const std::string seg0 = n3r_bytes({0x0C}) + zt_le16(0) + zt_le16(0) + zt_le16(1) + zt_le16(1);
  const std::string seg = n3r_bytes({0x0C}) + zt_le16(-1) + zt_le16(-1) + zt_le16(1) + zt_le16(1);
  EXPECT_EQ(n3r_body(stream), "(Viewport p \r\n   (Contour 1 4 0,0 0,800 1000,800 1000,0) )" + seg0 + seg);
  // A failing write restores the switch too, and the stream's viewport stays as it was. The
  // contour is longer than the file gathers, so its bytes reach the stream within the sync.
  const std::vector<ZT_Logical_Point> long_contour(5000, ZT_Logical_Point{100000, 200000});
  // Each of the 5000 points takes 14 characters as text, about 70000 bytes in all.
  ZT_Viewport other(u"q", std::make_unique<ZT_Contour_Set>(file, 5000, long_contour.data()), nullptr, file);
  stream.failing_writes = 1;
  EXPECT_EQ(other.sync(file), ZT_Result::Write_Failed);
  EXPECT_TRUE(file.heuristics().allow_binary_data);
  // The rendition may take over a viewport only once it is written. If it changed on failure, the
  // next sync would find nothing to write and the stream would lack the viewport.
  EXPECT_TRUE(file.rendition().viewport().name == "p");
}

TEST(ZtViewport, CompareByStampThenContent) {
  ZT_File file;
  ZT_Viewport a(u"v", page_contour(file), nullptr, file);
  ZT_Viewport b(u"v", page_contour(file), nullptr, file);
  EXPECT_TRUE(a.compare(b));  // different stamps, equal content
  ZT_Viewport c(u"v", nullptr, nullptr, file);
  EXPECT_FALSE(a.compare(c));
  ZT_Viewport d(u"w", page_contour(file), nullptr, file);
  EXPECT_FALSE(a.compare(d));
  ZT_Viewport copy;
  // The copy gets a contour set of its own. It compares equal to the source although the pointers
  // differ, and either one can be destroyed without harming the other.
  copy.assign(d);
  EXPECT_TRUE(copy.compare(d));
  EXPECT_NE(copy.contour.get(), d.contour.get());
}

TEST(ZtViewport, ReadBackInEveryChunking) {
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    const std::string bytes = zt_write_stream(binary, [](ZT_File& f) {
      ZT_Units metres;
      EXPECT_EQ(metres.units.set_from_ascii(1, "m"), ZT_Result::Ok);
      metres.transform.at(0, 0) = 0.5;
      EXPECT_EQ(ZT_Viewport(u"pdf underlay", page_contour(f), &metres, f).write(f), ZT_Result::Ok);
      // The second viewport has no name, contour or units. Reading it back empty shows that
      // nothing of the first one carries over.
      EXPECT_EQ(ZT_Viewport().write(f), ZT_Result::Ok);
    });
    const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
    const std::vector<std::string> expected = {"16",
                                               "66 'pdf underlay' flags 1 contours 1 4 0,0 0,800 1000,800 "
                                               "1000,0 units 'm' 0.5 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1",
                                               "66 '' flags 0"};
    EXPECT_EQ(read.objects, expected);
  }
}

TEST(ZtViewport, ReadingOtherFormsAndOptions) {
  const struct {
    const char* name;
    std::string stream;
    std::vector<std::string> objects;
    ZT_Result last;
  } cases[] = {
      {"no contour", "(N3R V06.01)(Viewport)(EndOfTVQ)", {"66 '' flags 0"}, ZT_Result::End_Of_Stream},
      {"name and no outline",
       "(N3R V06.01)(Viewport v )(EndOfTVQ)",
       {"66 'v' flags 0"},
       ZT_Result::End_Of_Stream},
      {"other options are skipped",
       "(N3R V06.01)(Viewport v (Contour 1 1 5,5) (Other 1 (2)) )(EndOfTVQ)",
       {"66 'v' flags 0 contours 1 1 5,5"},
       ZT_Result::End_Of_Stream},
      {"old stream: a point list",
       "(TVQ V00.41)(Viewport v   2 1,2 3,4 )(EndOfTVQ)",
       {"66 'v' flags 0 contours 1 2 1,2 3,4"},
       ZT_Result::End_Of_Stream},
      {"an outline that is not a contour set",
       "(N3R V06.01)(Viewport v (Color 1,2,3,4) )(EndOfTVQ)",
       {},
       ZT_Result::Corrupt_Data},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every stream is read under all the schedules for its length, so an operand may be split at
    // different places. The objects and the final result must not depend on where the chunks end.
    for (const auto& schedule : n3r_schedules(c.stream.size())) {
      N3r_Read_Result read = n3r_read_chunked(c.stream, schedule);
      read.objects.erase(read.objects.begin());
      EXPECT_EQ(read.objects, c.objects);
      EXPECT_EQ(read.last, c.last);
      EXPECT_FALSE(read.waited_forever);
    }
  }
}
