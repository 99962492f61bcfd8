// Ellipses and circles: the short and long forms in both stream forms, the value constructor's
// angles, fill forced before filled and outline shapes, old-version angle fixes, reading back,
// and the bounds of arcs.
#include "zt_opcode_test_support.h"

namespace {

// An outline shape with the angles as given (no value-constructor normalisation).
ZT_Outline_Ellipse raw(ZT_Logical_Point centre, int32_t major, int32_t minor, uint16_t start, int32_t end,
                       uint16_t tilt = 0) {
  // A full turn is 65536. Setting the fields directly allows start and end to be equal, which the
  // value constructor would turn into a full turn, and the shortest circle form is written only
  // for equal angles.
  ZT_Outline_Ellipse e;
  e.centre = centre;
  e.major = major;
  e.minor = minor;
  e.start = start;
  e.end = end;
  e.tilt = tilt;
  return e;
}

std::function<ZT_Result(ZT_File&)> writing(ZT_Outline_Ellipse e) {
  // The shape is captured by value, so the function can be called after the argument is gone. It
  // is mutable because write may change its own copy.
  return [e](ZT_File& f) mutable { return e.write(f); };
}

}  // namespace

TEST(ZtEllipse, ValueConstructorAngles) {
  const struct {
    int32_t start, end;
    uint16_t want_start;
    int32_t want_end;
  } cases[] = {
      {0, 65536, 0, 65536}, {60000, 70000, 60000, 70000}, {100, 50, 100, 65586}, {70000, 80000, 4464, 14464},
      {5, 5, 5, 65541},
  };
  // The start is brought into 0 to 65535 and the end moves with it: 70000,80000 becomes
  // 4464,14464. An end not past the start gains a turn, so 100,50 becomes 100,65586 and 5,5
  // becomes 5,65541. An end above 65536 is kept when the start is in range, as in 60000,70000.
  for (const auto& c : cases) {
    const ZT_Outline_Ellipse e({0, 0}, 10, 10, c.start, c.end);
    EXPECT_EQ(e.start, c.want_start);
    EXPECT_EQ(e.end, c.want_end);
    EXPECT_EQ(e.tilt, 0);
  }
}

TEST(ZtEllipse, GoldenOpcodes) {
  // In binary a circle from 0 to 65536 takes the long form, whose 16-bit angles are both 0. Only
  // equal angles give the short one. A circle has no direction of its own, so its tilt is added to
  // both angles: 1000 and 2000 with tilt 100 become 1100 and 2100. An ellipse keeps its tilt as a
  // separate operand.
  zt_check_goldens({
      {"circle, 16-bit", true, writing(raw({10, -20}, 100, 100, 0, 0)),
       n3r_bytes({0x12}) + zt_le16(10) + zt_le16(-20) + zt_le16(100)},
      {"circle, radius past 16 bits", true, writing(raw({10, -20}, 40000, 40000, 0, 0)),
       "r" + zt_le32(10) + zt_le32(-20) + zt_le32(40000)},
      {"circle, centre past 16 bits", true, writing(raw({40000, 0}, 5, 5, 0, 0)),
       "r" + zt_le32(40000) + zt_le32(0) + zt_le32(5)},
      {"full circle from the value constructor", true,
       writing(ZT_Outline_Ellipse({10, -20}, 100, 100, 0, 65536)),
       n3r_bytes({0x92}) + zt_le32(10) + zt_le32(-20) + zt_le32(100) + zt_le16(0) + zt_le16(0)},
      {"full circle from the value constructor", false,
       writing(ZT_Outline_Ellipse({10, -20}, 100, 100, 0, 65536)), "\r\n   R 10,-20 100"},
      {"circular arc with tilt folded in", true, writing(raw({0, 0}, 7, 7, 1000, 2000, 100)),
       n3r_bytes({0x92}) + zt_le32(0) + zt_le32(0) + zt_le32(7) + zt_le16(1100) + zt_le16(2100)},
      {"arc past a turn", false, writing(ZT_Outline_Ellipse({1, 2}, 50, 50, 60000, 70000)),
       "\r\n   (Circle 1,2 50 60000,4464)"},
      {"ellipse", true, writing(raw({3, 4}, 100, 50, 0, 65536, 16384)),
       "e" + zt_le32(3) + zt_le32(4) + zt_le32(100) + zt_le32(50) + zt_le16(0) + zt_le16(0) + zt_le16(16384)},
      {"ellipse", false, writing(ZT_Outline_Ellipse({0, 0}, 100, 50, 0, 65536)),
       "\r\n   (Ellipse 0,0 100,50 0,65536 0)"},
      {"full ellipse without angles", false, writing(raw({0, 0}, 100, 50, 0, 0)), "\r\n   E 0,0 100,50"},
  });
}

TEST(ZtEllipse, FillIsForcedForTheShapeWritten) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  ZT_Filled_Ellipse disc({0, 0}, 5, 5, 0, 0);
  // The constructor has turned 0,0 into 0,65536, so the end is set back by hand.
  disc.end = disc.start;  // a full circle in its shortest form
  ASSERT_EQ(disc.write(file), ZT_Result::Ok);
  ASSERT_EQ(disc.write(file), ZT_Result::Ok);
  ZT_Outline_Ellipse ring({0, 0}, 5, 5, 0, 0);
  ring.end = ring.start;
  ASSERT_EQ(ring.write(file), ZT_Result::Ok);
  const std::string circle = n3r_bytes({0x12}) + zt_le16(0) + zt_le16(0) + zt_le16(5);
  // The fill switch is written only when it changes: "F" once for the two discs, then "f" before
  // the ring.
  EXPECT_EQ(n3r_body(stream), "F" + circle + circle + "f" + circle);
}

TEST(ZtEllipse, ReadBackInEveryChunking) {
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    const std::string bytes = zt_write_stream(binary, [](ZT_File& f) {
      // Its equal angles are not in the form written, so the reader supplies 0,65536 and the shape
      // does not come back field by field.
      EXPECT_EQ(raw({10, -20}, 100, 100, 0, 0).write(f), ZT_Result::Ok);
      EXPECT_EQ(ZT_Outline_Ellipse({1, 2}, 50, 50, 60000, 70000).write(f), ZT_Result::Ok);
      EXPECT_EQ(ZT_Outline_Ellipse({0, 0}, 100, 50, 0, 65536).write(f), ZT_Result::Ok);
      EXPECT_EQ(raw({3, 4}, 100, 50, 1, 40000, 16384).write(f), ZT_Result::Ok);
      // The filled shape comes last, so the fill is switched on once. The outlines before it need
      // no switch, as fill is off at the start.
      EXPECT_EQ(ZT_Filled_Ellipse({-40000, 7}, 40000, 40000, 0, 65536).write(f), ZT_Result::Ok);
    });
    const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
    const std::vector<std::string> expected = {
        "16",
        "49 10,-20 100,100 0,65536 0",  // a full circle: no angles in its form
        "49 1,2 50,50 60000,70000 0",
        "49 0,0 100,50 0,65536 0",
        "49 3,4 100,50 1,40000 16384",
        "20 on",
        "22 -40000,7 40000,40000 0,65536 0",
    };
    EXPECT_EQ(read.objects, expected);
  }
}

TEST(ZtEllipse, OldStreamsFixTheirEndAngles) {
  // The angles take 16 bits each, so a full turn cannot be told from a pair of equal angles. What
  // such a pair means depends on the version of the stream.
  auto e_form = [](int start, int end) {
    return "e" + zt_le32(0) + zt_le32(0) + zt_le32(9) + zt_le32(4) + zt_le16(start) + zt_le16(end) +
           zt_le16(0);
  };
  const struct {
    const char* name;
    std::string stream;
    std::string object;
  } cases[] = {
      {"version 30: end + 1", "(TVQ V00.30)" + e_form(0, 16383), "49 0,0 9,4 0,16384 0"},
      {"version 30: equal angles stay", "(TVQ V00.30)" + e_form(0, 0), "49 0,0 9,4 0,0 0"},
      {"version 31: end only past the start", "(TVQ V00.31)" + e_form(0, 16383), "49 0,0 9,4 0,16383 0"},
      {"version 31: equal angles make a full turn", "(TVQ V00.31)" + e_form(0, 0), "49 0,0 9,4 0,65536 0"},
  };
  // At version 30 the end is stored one short, so 16383 is read as 16384, but equal angles are
  // left alone. At version 31 the end is taken as stored, and only an end not past the start gains
  // 65536.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto objects = zt_read_objects(c.stream + "(EndOfTVQ)");
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0], c.object);
  }
}

TEST(ZtEllipse, BadTextOperandsAreCorrupt) {
  // The first body lacks the comma between the axes, the second has a negative start angle, and
  // the third lacks the comma between the angles of the circle.
  for (const std::string body :
       {"(Ellipse 0,0 5 3 0,1 0)", "(Ellipse 0,0 5,3 -1,1 0)", "(Circle 0,0 5 0 1)"}) {
    SCOPED_TRACE(body);
    N3R_EXPECT_ENDS_CLEANLY("(N3R V06.01)" + body + "(EndOfTVQ)", ZT_Result::Corrupt_Data);
  }
}

TEST(ZtEllipse, BoundsOfArcs) {
  ZT_File file;
  ZT_Outline_Ellipse full({100, 100}, 50, 50, 0, 65536);
  // With centre 100 and radius 50 the box must reach from 50 to 150. The checks let it be larger
  // but not smaller, since a box that is too small would cut off part of the shape.
  full.update_bounds(file);
  EXPECT_LE(full.bounds.min.x, 50);
  EXPECT_GE(full.bounds.max.x, 150);
  EXPECT_LE(full.bounds.min.y, 50);
  EXPECT_GE(full.bounds.max.y, 150);
  // A quarter arc from 0 to 90 degrees stays in the first quadrant of its centre.
  ZT_Outline_Ellipse quarter({0, 0}, 50, 50, 0, 16384);
  // The box starts as the single point 0,0, so a minimum below -1 can come only from the update.
  // One unit of slack is left for rounding, while a box for the whole circle would reach -50 and
  // fail.
  quarter.bounds.min = quarter.bounds.max = {0, 0};
  quarter.update_bounds(file);
  EXPECT_GE(quarter.bounds.min.x, -1);
  EXPECT_GE(quarter.bounds.min.y, -1);
  EXPECT_GE(quarter.bounds.max.x, 50);
  EXPECT_GE(quarter.bounds.max.y, 50);
}
