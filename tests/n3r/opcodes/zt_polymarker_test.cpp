// Polymarkers and polytriangles: their opcodes before and from target 601, concatenation of
// markers, the joining of triangle strips along shared edges, and reading them back.
#include "zt_opcode_test_support.h"

namespace {

// Tests markers and triangle strips through the writer, through direct merges and through the
// reader. A written drawable is held back as pending, so that a following one of the same class
// can join it before one opcode goes out; the golden helper therefore flushes before it compares.
// Below target 601 markers have opcodes of their own, while from 601 they become zero-length
// lines. Triangle strips join where they share an edge at their ends.
template <class T>
std::function<ZT_Result(ZT_File&)> writing(std::vector<ZT_Logical_Point> points) {
  return [points](ZT_File& f) {
    T drawable(static_cast<int32_t>(points.size()), points.data(), true);
    return drawable.write(f);
  };
}

// Writes two drawables of class T in a row.
template <class T>
std::function<ZT_Result(ZT_File&)> writing_two(std::vector<ZT_Logical_Point> first,
                                               std::vector<ZT_Logical_Point> second) {
  // Both writes go to the same file with no flush between them, which gives the second drawable
  // the chance to merge into the first. A failing first write ends the function with its result.
  return [first, second](ZT_File& f) {
    ZT_TRY(writing<T>(first)(f));
    return writing<T>(second)(f);
  };
}

// Builds the expected 16-bit strip: opcode 0x14, a one-byte point count, then x,y pairs. Each pair
// is relative to the point before it, and the first to the file's current point, so 0,0 10,0 0,10
// is passed as 0,0 10,0 -10,10.
std::string strip16(std::initializer_list<std::pair<int32_t, int32_t>> deltas) {
  std::string s = n3r_bytes({0x14, int(deltas.size())});
  for (auto [x, y] : deltas) s += zt_le16(x) + zt_le16(y);
  return s;
}

// The merge of strip B into strip A, as points.
std::vector<ZT_Logical_Point> merged(std::vector<ZT_Logical_Point> a, std::vector<ZT_Logical_Point> b,
                                     bool* joined = nullptr) {
  ZT_Polytriangle first(static_cast<int32_t>(a.size()), a.data(), true);
  ZT_Polytriangle second(static_cast<int32_t>(b.size()), b.data(), true);
  // The merge is called directly, with no file involved, so the result shows the point order
  // alone. On false, the first strip must still hold its old points.
  const bool ok = first.merge(second);
  if (joined) *joined = ok;
  // Copied into a vector because the strip is destroyed when this function returns.
  return std::vector<ZT_Logical_Point>(first.points(), first.points() + first.count());
}

}  // namespace

TEST(ZtPolymarker, GoldenOpcodes) {
  const auto three = zt_points({{1, 2}, {3, 4}, {5, 6}});
  // From 1,2 to 3,4 is a step of 2,2, and the line then ends where it began, with a step of 0,0.
  // The current point is left on the marker, so the step to 5,6 is again 2,2 and the same bytes
  // serve twice.
  const std::string marker_line = n3r_bytes({0x0C}) + zt_le16(2) + zt_le16(2) + zt_le16(0) + zt_le16(0);
  // At target 600 the offsets choose the form: steps of 2 fit in 16 bits, while 40000 exceeds
  // 32767 and needs the 32-bit opcode. Concatenation keeps repeated points: 1,1 then 9,9 and 1,1
  // gives steps of 8,8 and -8,-8.
  zt_check_goldens({
      {"three markers from 601: zero-length polylines", true, writing<ZT_Polymarker>(three),
       n3r_bytes({0x0C}) + zt_le16(1) + zt_le16(2) + zt_le16(0) + zt_le16(0) + marker_line + marker_line},
      {"three markers from 601, text", false, writing<ZT_Polymarker>(three),
       "\r\n   L 1,2 1,2\r\n   L 3,4 3,4\r\n   L 5,6 5,6"},
      {"three markers at 600", true, writing<ZT_Polymarker>(three),
       n3r_bytes({0x8D, 3}) + zt_le16(1) + zt_le16(2) + zt_le16(2) + zt_le16(2) + zt_le16(2) + zt_le16(2),
       600},
      {"markers past 16 bits at 600", true, writing<ZT_Polymarker>(zt_points({{0, 0}, {40000, 0}})),
       "m" + n3r_bytes({2}) + zt_le32(0) + zt_le32(0) + zt_le32(40000) + zt_le32(0), 600},
      {"three markers at 600, text", false, writing<ZT_Polymarker>(three), "\r\n   M 3 1,2 3,4 5,6", 600},
      {"two polymarkers concatenate", true,
       writing_two<ZT_Polymarker>(zt_points({{1, 1}}), zt_points({{9, 9}, {1, 1}})),
       n3r_bytes({0x8D, 3}) + zt_le16(1) + zt_le16(1) + zt_le16(8) + zt_le16(8) + zt_le16(-8) + zt_le16(-8),
       600},
  });
}

TEST(ZtPolytriangle, GoldenOpcodes) {
  // In the joined case the second triangle begins with the first one's last two points, so just
  // 10,10 is added, a step of 10,0 from 0,10. In the separate case the new strip starts relative
  // to that same last point: 50,50 minus 0,10 is 50,40.
  zt_check_goldens({
      {"two points write nothing", true, writing<ZT_Polytriangle>(zt_points({{0, 0}, {1, 1}})), ""},
      {"one triangle", true, writing<ZT_Polytriangle>(zt_points({{0, 0}, {10, 0}, {0, 10}})),
       strip16({{0, 0}, {10, 0}, {-10, 10}})},
      {"one triangle, text", false, writing<ZT_Polytriangle>(zt_points({{0, 0}, {10, 0}, {0, 10}})),
       "\r\n   T 3 0,0 10,0 0,10"},
      {"two triangles sharing an edge join", true,
       writing_two<ZT_Polytriangle>(zt_points({{0, 0}, {10, 0}, {0, 10}}),
                                    zt_points({{10, 0}, {0, 10}, {10, 10}})),
       strip16({{0, 0}, {10, 0}, {-10, 10}, {10, 0}})},
      {"triangles apart stay apart", true,
       writing_two<ZT_Polytriangle>(zt_points({{0, 0}, {10, 0}, {0, 10}}),
                                    zt_points({{50, 50}, {60, 50}, {50, 60}})),
       strip16({{0, 0}, {10, 0}, {-10, 10}}) + strip16({{50, 40}, {10, 0}, {-10, 10}})},
  });
}

TEST(ZtPolytriangle, MergeCases) {
  // Two strips join when an end edge of one matches an end edge of the other, and the result has
  // both counts minus the two shared points, such as 4 + 4 - 2 = 6. Longer strips may be reversed
  // but not reordered: 3,3 9,9 8,8 4,4 holds both points of A's last edge, yet not side by side,
  // so it is refused. A single triangle may be reordered, so 1,1 2,2 7,7 becomes 7,7 1,1 2,2 and
  // goes before A.
  const struct {
    const char* name;
    std::vector<ZT_Logical_Point> a, b, want;
    bool joins;
  } cases[] = {
      {"shared edge after", zt_points({{0, 0}, {10, 0}, {0, 10}}), zt_points({{10, 0}, {0, 10}, {10, 10}}),
       zt_points({{0, 0}, {10, 0}, {0, 10}, {10, 10}}), true},
      {"single triangle reordered to attach", zt_points({{0, 0}, {10, 0}, {0, 10}}),
       zt_points({{0, 10}, {10, 10}, {10, 0}}), zt_points({{0, 0}, {10, 0}, {0, 10}, {10, 10}}), true},
      {"case 1: B before A", zt_points({{5, 5}, {6, 6}, {7, 7}, {8, 8}}),
       zt_points({{1, 1}, {2, 2}, {5, 5}, {6, 6}}),
       zt_points({{1, 1}, {2, 2}, {5, 5}, {6, 6}, {7, 7}, {8, 8}}), true},
      {"case 2: B reversed after A", zt_points({{1, 1}, {2, 2}, {3, 3}, {4, 4}}),
       zt_points({{9, 9}, {8, 8}, {4, 4}, {3, 3}}),
       zt_points({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {8, 8}, {9, 9}}), true},
      {"case 3: B reversed before A", zt_points({{1, 1}, {2, 2}, {3, 3}, {4, 4}}),
       zt_points({{2, 2}, {1, 1}, {8, 8}, {9, 9}}),
       zt_points({{9, 9}, {8, 8}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}), true},
      {"strips without a shared edge", zt_points({{1, 1}, {2, 2}, {3, 3}, {4, 4}}),
       zt_points({{3, 3}, {9, 9}, {8, 8}, {4, 4}}), zt_points({{1, 1}, {2, 2}, {3, 3}, {4, 4}}), false},
      {"triangle meeting A's start: case 1 after reordering", zt_points({{1, 1}, {2, 2}, {3, 3}, {4, 4}}),
       zt_points({{1, 1}, {2, 2}, {7, 7}}), zt_points({{7, 7}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}), true},
      {"triangle sharing one point only", zt_points({{1, 1}, {2, 2}, {3, 3}, {4, 4}}),
       zt_points({{1, 1}, {8, 8}, {7, 7}}), zt_points({{1, 1}, {2, 2}, {3, 3}, {4, 4}}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool joined = false;
    EXPECT_EQ(merged(c.a, c.b, &joined), c.want);
    EXPECT_EQ(joined, c.joins);
  }
}

TEST(ZtPolytriangle, ManyMergesGrowTheArray) {
  // A strip of 200 triangles written one by one becomes one strip of 202 points.
  std::vector<ZT_Logical_Point> all;
  // The points zigzag between y = 0 and y = 1, so each run of three is a triangle that shares two
  // points with the next run.
  for (int32_t i = 0; i < 202; ++i) all.push_back({i, i % 2});
  const std::string bytes = zt_write_stream(true, [&all](ZT_File& f) {
    // Adding 2 to i avoids subtracting from an unsigned size. For 202 points i runs from 0 to 199:
    // the first triangle brings 3 points and the other 199 bring one each.
    for (size_t i = 0; i + 2 < all.size(); ++i) {
      ZT_Polytriangle t(3, all.data() + i, true);
      // A failed ASSERT leaves just this lambda, not the test; it compiles here because the lambda
      // returns void.
      ASSERT_EQ(t.write(f), ZT_Result::Ok);
    }
  });
  const std::vector<std::string> objects = zt_read_objects(bytes);
  ASSERT_EQ(objects.size(), 1u);
  std::string want = "54";
  for (auto p : all) want += ' ' + std::to_string(p.x) + ',' + std::to_string(p.y);
  EXPECT_EQ(objects[0], want);
}

TEST(ZtPolymarker, ReadBackInEveryChunking) {
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary);
    const std::string bytes = zt_write_stream(
        binary,
        [](ZT_File& f) {
          // The step to -70000 does not fit in 16 bits, and neither does the 90000 in the strip
          // below, so the binary pass covers the wide forms.
          EXPECT_EQ(writing<ZT_Polymarker>(zt_points({{1, 2}, {-70000, 4}}))(f), ZT_Result::Ok);
          EXPECT_EQ(f.flush_pending_drawable(), ZT_Result::Ok);
          EXPECT_EQ(writing<ZT_Polytriangle>(zt_points({{0, 0}, {10, 0}, {0, 10}, {90000, 1}}))(f),
                    ZT_Result::Ok);
        },
        600);
    const N3r_Read_Result whole = zt_read_in_every_chunking(bytes);
    // The count is a lower bound and the strip is looked up from the back, which leaves room for
    // further objects between the markers and the strip.
    ASSERT_GE(whole.objects.size(), 3u);
    EXPECT_EQ(whole.objects[1], "53 1,2 -70000,4");
    EXPECT_EQ(whole.objects.back(), "54 0,0 10,0 0,10 90000,1");
  }
}

TEST(ZtPolymarker, SkipsLandOnTheNextOpcode) {
  // 'M' in a 601 stream is a macro draw; the triangle skips are ours.
  for (const std::string& first :
       {n3r_bytes({0x14, 3}) + zt_le16(0) + zt_le16(0) + zt_le16(1) + zt_le16(1) + zt_le16(2) + zt_le16(2),
        "t" + n3r_bytes({3}) + zt_le32(0) + zt_le32(0) + zt_le32(1) + zt_le32(1) + zt_le32(2) + zt_le32(2),
        std::string("T 3 0,0 1,1 2,2")})
    zt_expect_skip_lands_on_the_next_opcode(first);
}

TEST(ZtPolymarker, WrongOpcodeByte) {
  Zt_Reader r("(N3R V06.00)F");
  ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
  // Fetching without handling leaves the opcode of "F" available, and the same opcode is then
  // offered to both classes, which must reject it.
  ASSERT_EQ(r.file.fetch_next_object(), ZT_Result::Ok);
  ZT_Opcode& fill_opcode = r.file.opcode();
  ZT_Polymarker marker;
  ZT_Polytriangle triangle;
  EXPECT_EQ(marker.read(fill_opcode, r.file), ZT_Result::Wrong_Opcode_Form);
  EXPECT_EQ(marker.skip_operands(fill_opcode, r.file), ZT_Result::Wrong_Opcode_Form);
  EXPECT_EQ(triangle.read(fill_opcode, r.file), ZT_Result::Wrong_Opcode_Form);
}
