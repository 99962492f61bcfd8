// Block references, the directory and file times: golden bytes, multi-block streams closed with
// their sizes patched in place (both forms, compressed, targets on both sides of the gates),
// reading through the directory (mode 4), appending (mode 5), and reading back in every chunking.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "zt_opcode_test_support.h"

namespace {

// A Graphics_Hdr reference with a value in every field it carries.
ZT_BlockRef graphics_header() {
  ZT_BlockRef b(ZT_BlockRef::Graphics_Hdr);
  b.guid_2.data1 = 77;
  b.time_3.first_half = 3;
  b.time_4.second_half = 4;
  b.encryption_5.value = 2;
  b.flag_6 = true;
  b.int_21 = -21;
  b.flag_23 = true;
  b.real_25 = 2.5;
  b.orientation_26.value = 4;
  b.short_27 = -27;
  b.alignment_28.value = 8;
  b.reals_29[1] = 0.1;  // needs more digits than "%011g" gives
  b.short_30 = 30;
  b.reals_31[0] = -1e-7;
  b.points_32[1] = {-5, 70000};
  return b;
}

ZT_BlockRef preview() {
  ZT_BlockRef b(ZT_BlockRef::Preview);
  b.guid_9.data4[7] = 9;
  b.ints_34[2] = 34;
  b.matrix_35.values[13] = 1.25;
  for (int i = 0; i < 4; ++i) b.password_33.password[i] = 'p';  // not carried by a preview
  return b;
}

ZT_BlockRef global() {
  ZT_BlockRef b(ZT_BlockRef::Global);
  b.guid_13.data3 = 13;
  b.flag_15 = true;
  b.time_20.second_half = 20;
  return b;
}

void polyline(ZT_File& file, int32_t x) {
  const auto points = zt_points({{x, 0}, {x + 10, 10}});
  ZT_Polyline p(2, points.data(), true);
  EXPECT_EQ(p.write(file), ZT_Result::Ok);
}

// Three blocks, each opened by a block reference and holding one polyline.
void write_blocks(ZT_File& file) {
  file.target_rendition().blockref() = graphics_header();
  polyline(file, 0);
  file.target_rendition().blockref() = preview();
  polyline(file, 100);
  file.target_rendition().blockref() = global();
  polyline(file, 200);
}

// The stream copies of the block references, read object by object, and the entries of the
// last directory read (which carry the offsets).
std::vector<ZT_BlockRef> stream_blockrefs(const std::string& bytes,
                                          std::vector<ZT_BlockRef>* entries = nullptr) {
  std::vector<ZT_BlockRef> out;
  Zt_Reader r(bytes);
  while (r.file.handle_next_object() == ZT_Result::Ok) {
    if (auto* b = dynamic_cast<ZT_BlockRef*>(r.file.current_object())) out.push_back(*b);
    if (auto* d = dynamic_cast<ZT_Directory*>(r.file.current_object()); d && entries) {
      entries->clear();
      for (const ZT_Item* item = d->head; item; item = item->next)
        entries->push_back(*static_cast<const ZT_BlockRef*>(item));
    }
  }
  return out;
}

// A file on `bytes`, all of them present, in `mode`.
struct Whole_Stream {
  N3r_Memory_Stream stream;
  ZT_File file;
  Whole_Stream(const std::string& bytes, int32_t mode, int32_t target = 601) {
    stream.bytes = bytes;
    stream.available = bytes.size();
    file.heuristics().target_version = target;
    stream.attach(file);
    file.set_file_mode(mode);
  }
};

}  // namespace

TEST(ZtBlockRef, GoldenOpcodes) {
  auto null_ref = [](ZT_File& f) {
    ZT_BlockRef b;
    b.flag_6 = true;
    return b.write(f);
  };
  auto null_entry = [](ZT_File& f) {
    ZT_BlockRef b;
    b.file_offset = 40;
    b.block_size = 9;
    return b.write_fields(f, true, false);
  };
  auto time = [](ZT_File& f) {
    ZT_FileTime t;
    t.first_half = 1;
    t.second_half = 2;
    return t.write(f);
  };
  zt_check_goldens({
      {"null", true, null_ref, "{" + zt_le32(9) + zt_le16(0x015A) + zt_le32(0) + "10}", 599},
      {"null entry", true, null_entry, "{" + zt_le32(13) + zt_le16(0x015A) + zt_le32(40) + zt_le32(9) + "00}",
       599},
      {"null", false, null_ref, "\r\n(BlockRef 'Null' 00000000000 1 0 )", 599},
      {"time", false, time, "\r\n   (Time 00000000001 00000000002)"},
      {"time", true, time, "{" + zt_le32(11) + zt_le16(0x014D) + zt_le32(1) + zt_le32(2) + "}"},
      {"empty directory", true, [](ZT_File& f) { return ZT_Directory().write(f); },
       "{" + zt_le32(11) + zt_le16(0x0160) + zt_le32(0) + zt_le32(12) + "}", 599},
      {"empty directory", false, [](ZT_File& f) { return ZT_Directory().write(f); },
       "\r\n(Directory 00000000000  00000000012)", 599},
  });
  // A file time standing alone reads back in every chunking, in both forms.
  for (bool binary : {true, false}) {
    const std::string bytes =
        zt_write_stream(binary, [&time](ZT_File& f) { EXPECT_EQ(time(f), ZT_Result::Ok); });
    EXPECT_EQ(zt_read_in_every_chunking(bytes).objects, (std::vector<std::string>{"16", "95 1 2"}));
  }
  // The binary sizes of the field table.
  const std::pair<int32_t, uint32_t> sizes[] = {
      {0x014F, 162}, {0x0150, 236}, {0x0151, 226}, {0x0152, 242}, {0x0154, 266}, {0x0155, 64},
      {0x0159, 88},  {0x015A, 9},   {0x015B, 84},  {0x015C, 201}, {0x015E, 3},
  };
  for (auto [format, size] : sizes) {
    SCOPED_TRACE(format);
    EXPECT_EQ(ZT_BlockRef(format).binary_size(false), size);
    EXPECT_EQ(ZT_BlockRef(format).entry_size(), format == 0x015E ? 8u : size + 9);
  }
}

TEST(ZtBlockRef, RefusedWritesLeaveNothingBehind) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, false), ZT_Result::Ok);
  const size_t header = stream.bytes.size();
  ZT_BlockRef b = graphics_header();
  EXPECT_EQ(b.write(file), ZT_Result::Not_Supported);  // target 601
  file.heuristics().target_version = 599;
  ZT_BlockRef unnamed(0x015E);
  EXPECT_EQ(unnamed.write(file), ZT_Result::Internal_Error);
  b.real_25 = std::nan("");
  EXPECT_EQ(b.write(file), ZT_Result::Not_Supported);
  EXPECT_EQ(stream.bytes.size(), header);
  EXPECT_EQ(file.directory().head, nullptr);
}

TEST(ZtBlockRef, CompareAndCopyFollowTheFormat) {
  ZT_BlockRef a = preview(), b = preview();
  b.block_size = 99;
  b.password_33.password[0] = 'x';  // not carried
  EXPECT_TRUE(a.compare(b));
  b.matrix_35.values[0] = 2;
  EXPECT_FALSE(a.compare(b));
  // An assignment takes the fields of the new format and keeps the others.
  ZT_BlockRef c = graphics_header();
  c = global();
  EXPECT_EQ(c.format, ZT_BlockRef::Global);
  EXPECT_EQ(c.guid_13.data3, 13);
  EXPECT_EQ(c.real_25, 2.5);
  EXPECT_FALSE(c.compare(graphics_header()));
}

TEST(ZtBlockRef, CloseWritesTheDirectoryAndPatchesEveryBlock) {
  struct Case {
    const char* name;
    bool binary;
    bool compressed;
    int32_t target;
  };
  const Case cases[] = {
      {"binary 599", true, false, 599},         {"text 599", false, false, 599},
      {"binary 55", true, false, 55},           {"compressed 599", true, true, 599},
      {"text 55, compressed", false, true, 55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    N3r_Memory_Stream stream;
    ZT_File file;
    file.heuristics().target_version = c.target;
    ASSERT_EQ(n3r_open_writer(file, stream, c.binary), ZT_Result::Ok);
    file.heuristics().allow_compression = c.compressed;
    write_blocks(file);
    ASSERT_EQ(file.close(), ZT_Result::Ok);
    EXPECT_TRUE(file.heuristics().allow_compression == c.compressed);
    const std::string bytes = stream.bytes;
    EXPECT_EQ(bytes.find(std::string("{\0\0\0\0\x11\0", 7)) != std::string::npos, c.compressed);

    // Each block reference spans the bytes to the next one; the last reaches the directory.
    std::vector<ZT_BlockRef> entries;
    const std::vector<ZT_BlockRef> refs = stream_blockrefs(bytes, &entries);
    ASSERT_EQ(refs.size(), 3u);
    ASSERT_EQ(entries.size(), 3u);
    const size_t directory_at =
        bytes.find(c.binary ? std::string("{") + zt_le32(11 + 171 + 251 + 210) : "\r\n(Directory");
    ASSERT_NE(directory_at, std::string::npos);
    for (size_t i = 0; i < refs.size(); ++i) {
      const uint32_t next = i + 1 < refs.size() ? entries[i + 1].file_offset : uint32_t(directory_at);
      EXPECT_EQ(entries[i].block_size, next - entries[i].file_offset);
      EXPECT_EQ(refs[i].block_size, entries[i].block_size);
      EXPECT_TRUE(refs[i].compare(entries[i]));
      EXPECT_EQ(bytes.substr(entries[i].file_offset, 2),
                c.binary ? std::string("{") + char(refs[i].binary_size(false)) : std::string("\r\n"));
    }
    EXPECT_TRUE(refs[0].compare(graphics_header()));
    EXPECT_EQ(refs[0].reals_29[1], 0.1);
    EXPECT_EQ(refs[0].reals_31[0], -1e-7);
    EXPECT_TRUE(refs[1].compare(preview()));
    EXPECT_TRUE(refs[2].compare(global()));

    // The tail names the directory; the read loop hands it over and the file keeps a copy.
    Zt_Reader r(bytes);
    bool binary = false;
    int32_t tail = 0;
    ASSERT_EQ(r.file.check_end_marker(binary, tail), ZT_Result::Ok);
    EXPECT_EQ(binary, c.binary);
    EXPECT_EQ(tail, c.binary ? 17 : 26);
    const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
    const std::string& last = read.objects.back();
    EXPECT_EQ(last.rfind("97 offset " + std::to_string(directory_at), 0), 0u) << last;
  }
}

TEST(ZtBlockRef, TargetsOutsideTheDirectoryRangeWriteNoDirectory) {
  for (int32_t target : {54, 600, 601}) {
    SCOPED_TRACE(target);
    const std::string bytes = zt_write_stream(
        true, [](ZT_File& f) { polyline(f, 0); }, target);
    EXPECT_EQ(bytes.find(zt_le16(0x0160)), std::string::npos);
  }
  // Below 55 the blocks keep the size they had when written; the stream closes cleanly.
  const std::string bytes = zt_write_stream(false, write_blocks, 54);
  EXPECT_EQ(stream_blockrefs(bytes).size(), 3u);
  // Modes that need a directory refuse to close below 55 and leave the stream open.
  N3r_Memory_Stream stream;
  ZT_File file;
  file.heuristics().target_version = 54;
  stream.attach(file);
  file.set_file_mode(3);
  ASSERT_EQ(file.open(), ZT_Result::Ok);
  EXPECT_EQ(file.close(), ZT_Result::Version_Too_Old);
  EXPECT_EQ(file.file_mode(), 3);
  file.heuristics().target_version = 55;
  EXPECT_EQ(file.close(), ZT_Result::Ok);
  EXPECT_NE(stream.bytes.find("(EndOfTVQ)"), std::string::npos);
}

TEST(ZtBlockRef, ReadingRecordsEveryBlockAndSkippingDoesNot) {
  const std::string bytes = zt_write_stream(true, write_blocks, 599);
  Zt_Reader r(bytes);
  int blockrefs = 0;
  while (r.file.handle_next_object() == ZT_Result::Ok) {
    if (r.file.current_object()->object_id() == ZT_Id::ZT_BlockRef) {
      ++blockrefs;
      EXPECT_TRUE(
          r.file.target_rendition().blockref().compare(*static_cast<ZT_BlockRef*>(r.file.current_object())));
      EXPECT_TRUE(r.file.rendition().blockref().compare(r.file.target_rendition().blockref()));
    }
    if (r.file.current_object()->object_id() == ZT_Id::ZT_Directory) break;
    EXPECT_EQ(r.file.directory().count(), blockrefs);
  }
  EXPECT_EQ(blockrefs, 3);
  // Fetching alone skips each block reference whole and records nothing.
  Zt_Reader skipping(bytes);
  int fetched = 0;
  while (skipping.file.fetch_next_object() == ZT_Result::Ok) ++fetched;
  EXPECT_GT(fetched, 6);
  EXPECT_EQ(skipping.file.directory().count(), 0);
  zt_expect_skip_lands_on_the_next_opcode(
      "(BlockRef 'Graphics' 00000000001  \r\n   (Guid 1 2 3 \r\n\t0102030405060708 )  "
      "\r\n   (Time 00000000001 00000000002)  \r\n   (Time 00000000003 00000000004) 1 )");
  zt_expect_skip_lands_on_the_next_opcode("{" + zt_le32(9) + zt_le16(0x015A) + zt_le32(0) + "11}");
}

TEST(ZtBlockRef, OddInputReadsAsTheFormatAllows) {
  std::vector<std::string> objects;
  // An unknown name is passed over; a flag byte other than "0" or "1" leaves the flag alone.
  const std::string unknown = "(BlockRef 'Nonsense' 1 2 (Guid 1 2 3 ) )";
  const std::string odd_flag = "{" + zt_le32(9) + zt_le16(0x015A) + zt_le32(5) + "x1}";
  objects = zt_read_objects("(TVQ V05.99)" + unknown + odd_flag + "(EndOfTVQ)");
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].rfind("96 format 346 at 0 size 0", 0), 0u) << objects[0];
  EXPECT_EQ(objects[1].rfind("96 format 346 at 0 size 5: 0 0 0 1 01", 0), 0u) << objects[1];
  // Damage ends the read with a clear result in every chunking.
  const std::string graphics = "(BlockRef 'Graphics' 00000000001  (Guid 1 2 3 \r\n\t0102030405060708 ) ";
  N3R_EXPECT_ENDS_CLEANLY("(TVQ V05.99)" + graphics + " (Color 1,2,3,4) )(EndOfTVQ)",
                          ZT_Result::Corrupt_Data);
  N3R_EXPECT_ENDS_CLEANLY("(TVQ V05.99){" + zt_le32(9) + zt_le16(0x015A) + zt_le32(5) + "11)(EndOfTVQ)",
                          ZT_Result::Corrupt_Data);
  N3R_EXPECT_ENDS_CLEANLY("(TVQ V05.99){" + zt_le32(11) + zt_le16(0x0160) + zt_le32(-1) + "(EndOfTVQ)",
                          ZT_Result::Corrupt_Data);
  N3R_EXPECT_ENDS_CLEANLY(std::string("(TVQ V05.99)(BlockRef 'Graphics_Hdr' 1 (EndOfTVQ)"),
                          ZT_Result::Corrupt_Data);
}

TEST(ZtBlockRef, ModeFourReadsTheDirectoryFromTheTail) {
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    const std::string bytes = zt_write_stream(binary, write_blocks, 599);
    std::vector<ZT_BlockRef> refs;
    stream_blockrefs(bytes, &refs);
    ASSERT_EQ(refs.size(), 3u);
    Whole_Stream w(bytes, 4);
    ZT_File& file = w.file;
    ASSERT_EQ(file.open(), ZT_Result::Ok);
    EXPECT_EQ(file.heuristics().allow_binary_data, binary);
    ASSERT_EQ(file.directory().count(), 3);
    int i = 0;
    for (const ZT_Item* item = file.directory().head; item; item = item->next, ++i) {
      const auto* entry = static_cast<const ZT_BlockRef*>(item);
      EXPECT_EQ(entry->file_offset, refs[i].file_offset);
      EXPECT_EQ(entry->block_size, refs[i].block_size);
      EXPECT_TRUE(entry->compare(refs[i]));
    }
    // The stream stands at the directory: it is read next, then the end marker.
    ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);
    EXPECT_EQ(file.current_object()->object_id(), ZT_Id::ZT_Directory);
    EXPECT_EQ(file.handle_next_object(), ZT_Result::End_Of_Stream);
    EXPECT_EQ(file.close(), ZT_Result::Ok);
  }
  // A stream without a directory cannot be read through one.
  Whole_Stream plain(zt_write_stream(true, [](ZT_File& f) { polyline(f, 0); }), 4);
  EXPECT_NE(plain.file.open(), ZT_Result::Ok);
}

TEST(ZtBlockRef, AppendingAddsBlocksAndRewritesTheDirectory) {
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    const std::string original = zt_write_stream(binary, write_blocks, 599);
    Whole_Stream w(original, 5, 599);
    ZT_File& file = w.file;
    N3r_Memory_Stream& stream = w.stream;
    file.heuristics().allow_binary_data = !binary;  // the stream's own form wins
    ASSERT_EQ(file.open(), ZT_Result::Ok);
    EXPECT_EQ(file.heuristics().allow_binary_data, binary);
    ZT_BlockRef user(ZT_BlockRef::User);
    user.guid_9.data4[7] = 42;
    file.target_rendition().blockref() = user;
    polyline(file, 300);
    ASSERT_EQ(file.close(), ZT_Result::Ok);

    std::vector<ZT_BlockRef> refs;
    ASSERT_EQ(stream_blockrefs(stream.bytes, &refs).size(), 4u);
    ASSERT_EQ(refs.size(), 4u);
    EXPECT_TRUE(refs[3].compare(user));
    const N3r_Read_Result read = zt_read_in_every_chunking(stream.bytes);
    // The header, three blocks of a reference and a polyline each, the new block, the directory.
    ASSERT_EQ(read.objects.size(), 1u + 8u + 1u);
    EXPECT_NE(read.objects[8].find("300,0"), std::string::npos) << read.objects[8];
    const std::string& directory = read.objects.back();
    EXPECT_EQ(std::count(directory.begin(), directory.end(), '['), 4);
    for (size_t i = 0; i + 1 < refs.size(); ++i)
      EXPECT_EQ(refs[i].block_size, refs[i + 1].file_offset - refs[i].file_offset);
  }
  // No directory, nothing to append to: the stream is left as it was.
  const std::string plain = zt_write_stream(true, [](ZT_File& f) { polyline(f, 0); });
  Whole_Stream w(plain, 5);
  EXPECT_EQ(w.file.open(), ZT_Result::Open_Failed);
  EXPECT_EQ(w.stream.bytes, plain);
}
