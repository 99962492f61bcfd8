// Copying a stream object by object: every object read is written to a new stream of the same
// form and target, and the copy holds exactly the bytes of the original, unrecognised opcodes,
// block references and their directory included.
#include "zt_opcode_test_support.h"

namespace {

// Writes every object of `bytes` (but the header, and the directory that close writes anew)
// into a new stream, and processes it there, so the copy's rendition follows what it wrote;
// the copy's bytes.
std::string copy_stream(const std::string& bytes, bool binary, int32_t target) {
  Zt_Reader in(bytes);
  N3r_Memory_Stream out;
  ZT_File copy;
  copy.heuristics().target_version = target;
  EXPECT_EQ(n3r_open_writer(copy, out, binary), ZT_Result::Ok);
  ZT_Result r = ZT_Result::Ok;
  while ((r = in.file.handle_next_object()) == ZT_Result::Ok) {
    ZT_Object& object = *in.file.current_object();
    if (object.object_id() == ZT_Id::ZT_TVQ_Header || object.object_id() == ZT_Id::ZT_Directory) continue;
    EXPECT_EQ(object.write(copy), ZT_Result::Ok) << n3r_describe(object);
    EXPECT_EQ(object.process(copy), ZT_Result::Ok) << n3r_describe(object);
    // As a reader does, a block reference also becomes the target's: what follows belongs to it.
    if (auto* blockref = dynamic_cast<ZT_BlockRef*>(&object)) copy.target_rendition().blockref() = *blockref;
  }
  EXPECT_EQ(r, ZT_Result::End_Of_Stream);
  EXPECT_EQ(copy.close(), ZT_Result::Ok);
  return out.bytes;
}

void write_sample(ZT_File& f, bool binary) {
  f.target_rendition().color() = ZT_Color(0xFF102030u);
  const auto line = zt_points({{0, 0}, {10, 5}, {-3, 70000}});
  ZT_Polyline polyline(3, line.data(), true);
  EXPECT_EQ(polyline.write(f), ZT_Result::Ok);
  const std::string unknown = binary ? "{" + zt_le32(5) + zt_le16(0x0199) + "xy}" : "(Foo 1 (2 3) 'x)')";
  EXPECT_EQ(f.flush_pending_drawable(), ZT_Result::Ok);
  EXPECT_EQ(f.write(static_cast<int32_t>(unknown.size()), unknown.data()), ZT_Result::Ok);
  ZT_User_Fill_Pattern fill;
  fill.pattern_id = 4;
  const uint8_t bits[] = {1, 2, 3};
  fill.set_bitmap(1, 3, 3, bits);
  fill.scale.value = 2;
  f.target_rendition().user_fill_pattern() = fill;
  const uint32_t colors[] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
  ZT_Gouraud_Polyline shaded(3, line.data(), colors);
  EXPECT_EQ(shaded.write(f), ZT_Result::Ok);
  ZT_Guid_List guids;
  ZT_Guid g;
  g.data1 = 99;
  guids.add_guid(g);
  EXPECT_EQ(guids.write(f), ZT_Result::Ok);
  if (f.target_version() < 600) {
    ZT_BlockRef block(ZT_BlockRef::Graphics);
    block.guid_2.data1 = 5;
    f.target_rendition().blockref() = block;
    ZT_SignData sign;
    sign.guids.add_guid(g);
    sign.set_data(3, bits);
    EXPECT_EQ(sign.write(f), ZT_Result::Ok);
  }
  ZT_Polygon polygon(3, line.data(), true);
  EXPECT_EQ(polygon.write(f), ZT_Result::Ok);
}

}  // namespace

TEST(ZtStreamCopy, AStreamReadAndWrittenAgainIsTheSameBytes) {
  for (bool binary : {true, false})
    for (int32_t target : {599, 601}) {
      SCOPED_TRACE(std::string(binary ? "binary " : "ascii ") + std::to_string(target));
      const std::string original = zt_write_stream(
          binary, [binary](ZT_File& f) { write_sample(f, binary); }, target);
      EXPECT_EQ(copy_stream(original, binary, target), original);
    }
}
