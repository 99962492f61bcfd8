// Groups, macros and markers: the version gates of every writer, goldens of both forms, the
// shared bytes read by stream version, groups read as object nodes, macro definitions read with
// the fill and origin of the main stream, merged macro draws, bounds, skips and chunked reads.
#include "zt_opcode_test_support.h"

namespace {

// The corners are stored as given, without sorting, so the caller passes the smaller coordinates
// first.
ZT_Logical_Box box(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  ZT_Logical_Box b;
  b.min = {x0, y0};
  b.max = {x1, y1};
  return b;
}

// T cannot be deduced from the arguments, so the caller names it. The object is built anew in each
// call, so no state passes from one write to the next.
template <class T>
std::function<ZT_Result(ZT_File&)> write_value(int32_t value) {
  return [value](ZT_File& f) {
    T object;
    object.set(value);
    return object.write(f);
  };
}

// Only the pointer is captured, so the name must outlive the functor; the callers pass string
// literals. An empty literal gives length 0, which makes a group without a name. If setting the
// name fails, that error is returned and nothing is written.
std::function<ZT_Result(ZT_File&)> group_begin(const char* name) {
  return [name](ZT_File& f) -> ZT_Result {
    ZT_Group_Begin group;
    ZT_TRY(group.name.set_from_ascii(int32_t(std::strlen(name)), name));
    return group.write(f);
  };
}

// The target version is set before the writer opens, so that it already holds for the header. A
// refused write must leave the body empty, and that is checked here for each caller; the result
// itself is returned for the caller to compare.
ZT_Result write_gated(std::function<ZT_Result(ZT_File&)> write, int32_t target, bool binary = true) {
  N3r_Memory_Stream stream;
  ZT_File file;
  file.heuristics().target_version = target;
  EXPECT_EQ(n3r_open_writer(file, stream, binary), ZT_Result::Ok);
  const ZT_Result r = write(file);
  if (r != ZT_Result::Ok) {
    EXPECT_EQ(n3r_body(stream), "");
  }
  return r;
}

}  // namespace

TEST(ZtMacro, GoldenOpcodes) {
  // Without members the inner parentheses are left out, but the space after the scale stays:
  // "(Macro 2 7 )".
  const auto empty_definition = [](ZT_File& f) {
    ZT_Macro_Definition d;
    d.index = 2;
    d.scale = 7;
    return d.write(f);
  };
  // Macro scale and marker size share the bytes 'S' and 's', and macro index and marker symbol
  // share 'G'. The last column gives the target version, which decides which of each pair may be
  // written. 'G' has no binary form of its own: a binary stream gets the same text without the
  // line break and indent.
  zt_check_goldens({
      {"group begin", false, group_begin("Walls"), "\r\n(GroupBegin Walls)", 599},
      {"group begin", true, group_begin("Two words"), "(GroupBegin 'Two words')", 599},
      {"group begin without a name", true, group_begin(""), "(GroupBegin '')", 599},
      {"group end", false, [](ZT_File& f) { return ZT_Group_End().write(f); }, "\r\n(GroupEnd)", 599},
      {"macro scale", false, write_value<ZT_Macro_Scale>(-5), "\r\nS -5"},
      {"macro scale", true, write_value<ZT_Macro_Scale>(70000), "s" + zt_le32(70000)},
      {"macro index", false, write_value<ZT_Macro_Index>(3), "\r\n   G 3"},
      {"macro index", true, write_value<ZT_Macro_Index>(3), "G 3"},
      {"marker size", true, write_value<ZT_Marker_Size>(4), "s" + zt_le32(4), 600},
      {"marker symbol", false, write_value<ZT_Marker_Symbol>(12), "\r\n   G 12", 600},
      {"macro definition without members", false, empty_definition, "\r\n(Macro 2 7 )"},
      {"macro definition without members", true, empty_definition, "(Macro 2 7 )"},
  });
}

TEST(ZtMacro, VersionGates) {
  const auto draw = [](ZT_File& f) {
    const auto p = zt_points({{1, 1}});
    return ZT_Macro_Draw(1, p.data(), true).write(f);
  };
  // Each row gives two neighbouring versions, one on either side of the gate. Groups end at 599,
  // macros begin at 601 and markers end at 600, so a stream for 600 can hold neither groups nor
  // macros.
  const struct {
    const char* name;
    std::function<ZT_Result(ZT_File&)> write;
    int32_t refused, written;
  } cases[] = {
      {"group begin", group_begin("A"), 600, 599},
      {"group end", [](ZT_File& f) { return ZT_Group_End().write(f); }, 600, 599},
      {"macro definition", [](ZT_File& f) { return ZT_Macro_Definition().write(f); }, 600, 601},
      {"macro draw", draw, 600, 601},
      {"macro scale", write_value<ZT_Macro_Scale>(1), 600, 601},
      {"macro index", write_value<ZT_Macro_Index>(1), 600, 601},
      {"marker symbol", write_value<ZT_Marker_Symbol>(1), 601, 600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(write_gated(c.write, c.refused), ZT_Result::Not_Supported);
    EXPECT_EQ(write_gated(c.write, c.written), ZT_Result::Ok);
  }
  // The marker size makes its test in sync.
  const auto sync_size = [](ZT_File& f) {
    ZT_Marker_Size size;
    size.set(3);
    return size.sync(f);
  };
  EXPECT_EQ(write_gated(sync_size, 601), ZT_Result::Not_Supported);
  EXPECT_EQ(write_gated(sync_size, 600), ZT_Result::Ok);
}

TEST(ZtMacro, TheRenditionWritesMacroOrMarkerAttributesByTarget) {
  for (int32_t target : {600, 601}) {
    SCOPED_TRACE(target);
    const std::string bytes = zt_write_stream(
        true,
        [target](ZT_File& f) {
          // The branch follows the writer's own gate. Both attributes come out as "G 4" under the
          // same sync mask, so the rendition has to choose by target version; setting the wrong
          // one would leave nothing to find.
          if (target >= 601) {
            f.target_rendition().macro_index().set(4);
          } else {
            f.target_rendition().marker_symbol().set(4);
          }
          EXPECT_EQ(f.target_rendition().sync(f, 0xC0), ZT_Result::Ok);
        },
        target);
    EXPECT_NE(bytes.find("G 4"), std::string::npos);
  }
}

TEST(ZtMacro, SharedBytesAreReadByStreamVersion) {
  // The version in the header alone decides what 'G' and 'S' mean: "S 6" is a marker size in 06.00
  // and a macro scale in 06.01.
  const struct {
    const char* version;
    std::string bytes;
    int id;
    int32_t value;
  } cases[] = {
      {"06.00", "G 5", ZT_Id::ZT_Marker_Symbol, 5},
      {"06.01", "G -5", ZT_Id::ZT_Macro_Index, -5},
      {"06.00", "S 6", ZT_Id::ZT_Marker_Size, 6},
      {"06.01", "S 6", ZT_Id::ZT_Macro_Scale, 6},
      {"06.01", "s" + zt_le32(-9), ZT_Id::ZT_Macro_Scale, -9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    // The space after the bytes ends a number in text form before the end marker begins.
    Zt_Reader reader(std::string("(N3R V") + c.version + ")" + c.bytes + " (EndOfTVQ)");
    ZT_File& file = reader.file;
    ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);
    ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);
    EXPECT_EQ(file.current_object()->object_id(), c.id);
    const ZT_Rendition& r = file.rendition();
    // An id not named here falls through to the macro scale, so a new kind of row needs its own
    // branch.
    const int32_t current = c.id == ZT_Id::ZT_Marker_Symbol ? r.marker_symbol().value()
                            : c.id == ZT_Id::ZT_Macro_Index ? r.macro_index().value()
                            : c.id == ZT_Id::ZT_Marker_Size ? r.marker_size().value()
                                                            : r.macro_scale().value();
    EXPECT_EQ(current, c.value);  // the default action copied it into the rendition
  }
  // 'G' without a digit is corrupt.
  N3R_EXPECT_ENDS_CLEANLY(std::string("(N3R V06.01)G x(EndOfTVQ)"), ZT_Result::Corrupt_Data);
}

TEST(ZtMacro, GroupsBecomeObjectNodes) {
  Zt_Reader reader(
      "(N3R V05.99)(Node 0 P)(Node 1 Q)(GroupBegin New)(GroupBegin Q)(GroupBegin '')(GroupEnd)"
      "(EndOfTVQ)");
  ZT_File& file = reader.file;
  // These three calls consume the header and the nodes 0 (P) and 1 (Q) that the groups below are
  // compared with.
  ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);
  ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);
  ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);
  // The number is fetched from the rendition on each call, so the lambda shows the state after the
  // latest object.
  const auto current = [&file] { return file.rendition().object_node().number; };
  ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);
  EXPECT_EQ(current(), 2);  // a new name gets the next number
  EXPECT_TRUE(file.rendition().object_node().name == "New");
  const int32_t new_stamp = file.rendition().object_node().stamp;
  EXPECT_GT(new_stamp, 0);
  ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);
  EXPECT_EQ(current(), 1);  // a known name reuses its node
  ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);
  EXPECT_EQ(current(), 3);  // an empty name is never looked up
  ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);
  // Groups do not nest here: three were begun, yet a single end goes straight back to node 0 and
  // not to the group before.
  EXPECT_EQ(current(), 0);
  EXPECT_TRUE(file.rendition().object_node().name == "P");
  // The numbers in use are 0 and 1 from the nodes, 2 for New and 3 for the unnamed group. Reusing
  // Q took no new number.
  EXPECT_EQ(file.object_node_list().largest_number(), 3);
  EXPECT_EQ(file.handle_next_object(), ZT_Result::End_Of_Stream);

  // With no nodes yet, numbering starts at 0 rather than at one past a largest number.
  Zt_Reader first("(N3R V05.99)(GroupBegin A)(EndOfTVQ)");
  ASSERT_EQ(first.file.handle_next_object(), ZT_Result::Ok);
  ASSERT_EQ(first.file.handle_next_object(), ZT_Result::Ok);
  EXPECT_EQ(first.file.rendition().object_node().number, 0);  // the first group of an empty list

  // Node 3 is the only one in the list when the group ends, so there is no node 0 to return to;
  // one is created with an empty name.
  Zt_Reader end("(N3R V05.99)(Node 3 Z)(GroupEnd)(EndOfTVQ)");
  for (int i = 0; i < 3; ++i) ASSERT_EQ(end.file.handle_next_object(), ZT_Result::Ok);
  EXPECT_EQ(end.file.rendition().object_node().number, 0);
  EXPECT_EQ(end.file.rendition().object_node().name.length(), 0);
  ASSERT_NE(end.file.object_node_list().find(0), nullptr);  // a node 0 was made
}

TEST(ZtMacro, DefinitionMembersSeeTheMainStreamsFill) {
  // The letter 'P' reads as a polygon while fill is on and as a polyline while it is off, so the
  // member ids reveal the fill seen inside. Members start with fill off whatever the main stream
  // has, and the main stream's fill is back afterwards. In the second row the outer F is on, the
  // inner P is still a polyline, and fill is on again after the definition.
  const struct {
    const char* name;
    std::string bytes;
    std::vector<int> members;
    bool fill_after;
  } cases[] = {
      {"fill switched on inside",
       "(Macro 1 2 (F P 3 0,0 1,1 2,2))",
       {ZT_Id::ZT_Fill, ZT_Id::ZT_Polygon},
       false},
      {"fill on outside is off inside",
       "F(Macro 1 2 (P 3 0,0 1,1 2,2 F))",
       {ZT_Id::ZT_Polyline, ZT_Id::ZT_Fill},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Zt_Reader reader("(N3R V06.01)" + c.bytes + "(EndOfTVQ)");
    ZT_File& file = reader.file;
    ZT_Result r;
    while ((r = file.handle_next_object()) == ZT_Result::Ok)
      if (auto* d = dynamic_cast<ZT_Macro_Definition*>(file.current_object())) {
        EXPECT_EQ(d->index, 1);
        EXPECT_EQ(d->scale, 2);
        // The count is asserted first so that neither member(i) nor the expected list is indexed
        // past its end.
        ASSERT_EQ(d->count(), c.members.size());
        for (uint32_t i = 0; i < d->count(); ++i) EXPECT_EQ(d->member(i)->object_id(), c.members[i]);
        EXPECT_EQ(file.rendition().fill().fill(), c.fill_after);
      }
    EXPECT_EQ(r, ZT_Result::End_Of_Stream);
  }
  // Errors: a form other than text, an index beyond 16 bits, a definition not closed.
  N3R_EXPECT_ENDS_CLEANLY("(N3R V06.01){" + zt_le32(3) + zt_le16(0x171) + "}(EndOfTVQ)",
                          ZT_Result::Wrong_Opcode_Form);
  N3R_EXPECT_ENDS_CLEANLY(std::string("(N3R V06.01)(Macro 65536 1 )(EndOfTVQ)"), ZT_Result::Corrupt_Data);
  // The member list closes here but the definition does not: an F stands where the closing
  // parenthesis of the macro should be.
  const std::string unclosed = "(N3R V06.01)(Macro 1 1 (F)F(EndOfTVQ)";
  const N3r_Read_Result whole = n3r_read_chunked(unclosed, {});
  EXPECT_EQ(whole.last, ZT_Result::Corrupt_Data);
}

TEST(ZtMacro, DefinitionRoundTripAndBounds) {
  const std::string bytes = zt_write_stream(true, [](ZT_File& f) {
    ZT_Macro_Definition d;
    d.index = 9;
    d.scale = 100;
    const auto square = zt_points({{10, 10}, {20, 10}, {20, 20}, {10, 20}});
    // The definition takes ownership of its members through the unique_ptr.
    EXPECT_EQ(d.add_object(std::make_unique<ZT_Polyline>(4, square.data(), true)), ZT_Result::Ok);
    // The square spans 10 to 20, yet the bounds start at 0,0 because they include the macro's own
    // origin. The same box is expected after reading, so the member coordinates must come back
    // unshifted.
    EXPECT_EQ(d.bounds(), box(0, 0, 20, 20));
    EXPECT_EQ(d.write(f), ZT_Result::Ok);
  });
  Zt_Reader reader(bytes);
  ZT_File& file = reader.file;
  ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);
  ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);
  // The description gives the object id, the index, the scale and then the ids of the members; 52
  // is a polyline.
  EXPECT_EQ(n3r_describe(*file.current_object()), "104 9 100 members 52");
  auto* d = static_cast<ZT_Macro_Definition*>(file.current_object());
  EXPECT_EQ(d->bounds(), box(0, 0, 20, 20));
  EXPECT_EQ(file.handle_next_object(), ZT_Result::End_Of_Stream);
  // Delivered in pieces, the definition reads like any other opcode.
  zt_read_in_every_chunking(bytes);
}

TEST(ZtMacro, DrawsInARowMergeIntoOneOpcode) {
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    // The fourth point is the reason for the split: 40000 is beyond the signed 16-bit range, while
    // the first three points would fit. For the two draws to give the same bytes as one, the first
    // must be held back until the second is known, and the coordinate width chosen for the whole
    // run of five.
    const auto five = zt_points({{1, 1}, {2, 2}, {3, 3}, {40000, 4}, {5, 5}});
    const std::string merged = zt_write_stream(binary, [&five](ZT_File& f) {
      EXPECT_EQ(ZT_Macro_Draw(3, five.data(), true).write(f), ZT_Result::Ok);
      EXPECT_EQ(ZT_Macro_Draw(2, five.data() + 3, true).write(f), ZT_Result::Ok);
    });
    const std::string single = zt_write_stream(binary, [&five](ZT_File& f) {
      EXPECT_EQ(ZT_Macro_Draw(5, five.data(), true).write(f), ZT_Result::Ok);
    });
    EXPECT_EQ(merged, single);
    const N3r_Read_Result read = zt_read_in_every_chunking(merged);
    // The header and one draw: the merged points come back as a single object, not as the two that
    // were written.
    ASSERT_EQ(read.objects.size(), 2u);
    EXPECT_EQ(read.objects[1], "105 1,1 2,2 3,3 40000,4 5,5");
  }
}

TEST(ZtMacro, AttributesAndGroupsReadBackInEveryChunking) {
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    const std::string macros = zt_write_stream(binary, [](ZT_File& f) {
      // -70000 needs more than 16 bits, so a narrower scale in either form would show up in the
      // value read back.
      EXPECT_EQ(write_value<ZT_Macro_Scale>(-70000)(f), ZT_Result::Ok);
      EXPECT_EQ(write_value<ZT_Macro_Index>(12)(f), ZT_Result::Ok);
    });
    EXPECT_EQ(zt_read_in_every_chunking(macros).objects,
              (std::vector<std::string>{"16", "106 -70000", "107 12"}));
    // Markers need target 600, since writing them for 601 is refused; they are compared in a
    // stream of their own.
    const std::string markers = zt_write_stream(
        binary,
        [](ZT_File& f) {
          EXPECT_EQ(write_value<ZT_Marker_Size>(8)(f), ZT_Result::Ok);
          EXPECT_EQ(write_value<ZT_Marker_Symbol>(-3)(f), ZT_Result::Ok);
        },
        600);
    EXPECT_EQ(zt_read_in_every_chunking(markers).objects, (std::vector<std::string>{"16", "36 8", "37 -3"}));
  }
  // Groups: the bytes the group writers give (a whole stream for a target below 6.00 also needs
  // the block directory, which is not written yet).
  N3r_Memory_Stream stream;
  ZT_File file;
  file.heuristics().target_version = 599;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  ASSERT_EQ(group_begin("Two words")(file), ZT_Result::Ok);
  ASSERT_EQ(ZT_Group_End().write(file), ZT_Result::Ok);
  // The header is made by hand and must say 05.99, the version the group writers were opened for.
  const std::string groups = "(N3R V05.99)" + n3r_body(stream) + "(EndOfTVQ)";
  EXPECT_EQ(zt_read_in_every_chunking(groups).objects,
            (std::vector<std::string>{"16", "87 'Two words'", "88"}));
}

TEST(ZtMacro, SkipsLandOnTheNextOpcode) {
  // The binary draws need count times width: after the count byte of 1, 'm' is followed by two
  // 32-bit coordinates (8 bytes) and 0x8D by two 16-bit ones (4 bytes). The text forms end with a
  // space, which closes the last number before the next opcode.
  for (const std::string& first : std::vector<std::string>{
           "G 12 ", "S 3 ", "s" + zt_le32(3), "M 2 1,1 2,2 ", "m" + n3r_bytes({1}) + zt_le32(1) + zt_le32(2),
           n3r_bytes({0x8D, 1}) + zt_le16(1) + zt_le16(2), std::string("(Macro 1 1 (F))")})
    zt_expect_skip_lands_on_the_next_opcode(first);
}

namespace {

// `depth` member lists inside each other, macros and overposts taking turns, a fill innermost.
std::string nested_lists(int depth) {
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    // Each level adds two opening parentheses, one for the opcode and one for its member list, so
    // close grows by two as well. Depth 2 gives "(Macro 1 1 ((Overpost All True True (F))))".
    // Alternating the two types shows that they share one depth count; a count kept per type would
    // let twice the depth through.
    open += i % 2 ? "(Overpost All True True (" : "(Macro 1 1 (";
    close += "))";
  }
  return open + "F" + close;
}

}  // namespace

TEST(ZtMacro, NestingIsBoundedOnEveryReadPath) {
  const std::string header = "(N3R V06.01)";
  const int deepest = ZT_Object_Stream::max_nesting_depth;
  // Up to the bound the lists read back in every chunking.
  const N3r_Read_Result read = zt_read_in_every_chunking(header + nested_lists(deepest) + "(EndOfTVQ)");
  // The header and the outermost macro; the inner lists are members and are not reported as
  // objects of their own.
  EXPECT_EQ(read.objects.size(), 2u);
  // One deeper, and far deeper, is refused through the read loop in every chunking ...
  N3R_EXPECT_ENDS_CLEANLY(header + nested_lists(deepest + 1) + "(EndOfTVQ)", ZT_Result::Corrupt_Data);
  // A reader that recursed once per level without a bound could exhaust the call stack at 25000
  // levels, so the depth has to be checked on the way down. The schedules deliver the bytes whole,
  // one at a time and in sevens.
  const std::string deep = header + nested_lists(25000) + "(EndOfTVQ)";
  for (std::vector<size_t> schedule : {std::vector<size_t>{}, {1}, {7}}) {
    N3r_Read_Result r = n3r_read_chunked(deep, schedule);
    EXPECT_EQ(r.last, ZT_Result::Corrupt_Data);
  }
  // ... and when the object is skipped rather than read.
  Zt_Reader skipper(deep);
  ASSERT_EQ(skipper.file.handle_next_object(), ZT_Result::Ok);
  // The first fetch only finds the macro and leaves it unread. The second has to skip over it to
  // reach the next opcode, and it is that skip which must meet the depth bound.
  ASSERT_EQ(skipper.file.fetch_next_object(), ZT_Result::Ok);
  EXPECT_EQ(skipper.file.fetch_next_object(), ZT_Result::Corrupt_Data);
  // The writer refuses what the reader would, and writes nothing.
  auto build = [](int depth) {
    // Depth 1 is a definition holding only the fill, so the loop wraps it depth - 1 times. Each
    // turn moves inner into the new outer and then refills inner with it, so inner is never null
    // when used again or returned.
    auto inner = std::make_unique<ZT_Macro_Definition>();
    auto fill = std::make_unique<ZT_Fill>();
    fill->set(true);
    EXPECT_EQ(inner->add_object(std::move(fill)), ZT_Result::Ok);
    for (int i = 1; i < depth; ++i) {
      auto outer = std::make_unique<ZT_Macro_Definition>();
      EXPECT_EQ(outer->add_object(std::move(inner)), ZT_Result::Ok);
      inner = std::move(outer);
    }
    return inner;
  };
  // The target must be 601: at 600 the version gate also answers Not_Supported, and the refusal
  // below would prove nothing about depth. write_gated checks that the refused write left the body
  // empty, which requires measuring the depth before the first byte goes out.
  EXPECT_EQ(write_gated([&](ZT_File& f) { return build(deepest)->write(f); }, 601), ZT_Result::Ok);
  EXPECT_EQ(write_gated([&](ZT_File& f) { return build(deepest + 1)->write(f); }, 601, false),
            ZT_Result::Not_Supported);
}

TEST(ZtMacro, AnEndMarkerInsideAnOpenListIsDamage) {
  // The member list never closes: the end marker inside it is no normal end, however the bytes
  // arrive.
  for (const char* body : {"(Overpost All True True (F(EndOfTVQ)", "(Macro 1 1 (F(EndOfTVQ)",
                           "(Overpost All True True ((Macro 2 2 (F(EndOfTVQ)"}) {
    SCOPED_TRACE(body);
    N3R_EXPECT_ENDS_CLEANLY("(N3R V06.01)" + std::string(body), ZT_Result::Corrupt_Data);
  }
}

TEST(ZtMacro, DefinitionsInPiecesSeeTheFillOfTheMainStream) {
  // Fill off before; a fill-on member makes the 'P' member a polygon; the fill is off again
  // afterwards, so the 'P' after the definition is a polyline, in every chunking.
  const N3r_Read_Result read =
      zt_read_in_every_chunking("(N3R V06.01)f(Macro 3 4 (F P 2 0,0 1,1 ))P 2 5,5 6,6 (EndOfTVQ)");
  // The header, the 'f', the definition and the last polyline. In the members, 20 is the fill and
  // 51 the polygon, while the same letter 'P' after the definition gives 52, a polyline. State
  // left over from a definition read in several pieces would turn that last one into a polygon.
  ASSERT_EQ(read.objects.size(), 4u);
  EXPECT_EQ(read.objects[2], "104 3 4 members 20 51");
  EXPECT_EQ(read.objects[3], "52 5,5 6,6");
}
