// Object nodes and overposts: the long form on first use and the three short binary forms after
// it, the version gate, reading each form and the node list it grows, skipping, sync, and the
// overpost's words and member list in both directions.
#include "zt_opcode_test_support.h"

namespace {

// Writes the numbers in order through one node object, named `name` for the first number only.
std::function<ZT_Result(ZT_File&)> nodes(std::vector<int32_t> numbers, const char16_t* name = u"A") {
  return [numbers, name](ZT_File& f) -> ZT_Result {
    // The first number is used here, so the list must not be empty. One object serves all the
    // writes, which matters because the relative short forms depend on what this object has
    // already written.
    ZT_Object_Node node(numbers[0], name);
    for (int32_t n : numbers) {
      node.number = n;
      // A failed write returns its result at once, and the remaining numbers are not written.
      ZT_TRY(node.write(f));
      // Only the first write carries the name; the later ones can then use the short forms.
      node.name.clear();
    }
    return ZT_Result::Ok;
  };
}

}  // namespace

TEST(ZtObjectNode, GoldenOpcodes) {
  // After the long form, a binary node is sent as the byte 0x0E for the next number, as 'n' with a
  // signed 16-bit difference, or as 'N' with the whole number. From 7 to 40000 the difference is
  // 39993, more than 16 bits can hold, so 'N' is used. ASCII has only the long form. Below target
  // 600 nothing is written, and that is no error.
  zt_check_goldens({
      {"named node twice", false, nodes({7, 7}), "\r\n(Node 7 A)\r\n(Node 7)", 600},
      {"named node twice", true, nodes({7, 7}), "(Node 7 A)n" + zt_le16(0), 600},
      {"the next number is one byte", true, nodes({7, 8}), "(Node 7 A)" + n3r_bytes({0x0E}), 600},
      {"a step back is a 16-bit difference", true, nodes({7, 5}), "(Node 7 A)n" + zt_le16(-2)},
      {"a far number is written whole", true, nodes({7, 40000}), "(Node 7 A)N" + zt_le32(40000)},
      {"a fresh node without a name", true, nodes({3}, u""), "N" + zt_le32(3)},
      {"a fresh node without a name", false, nodes({3}, u""), "\r\n(Node 3)"},
      {"a blank in the name is quoted", false, nodes({2}, u"Two words"), "\r\n(Node 2 'Two words')"},
      {"UTF-16 name", true, nodes({2}, u"\u00C9"), "(Node 2 {" + zt_le32(1) + zt_le16(0xC9) + "})"},
      {"no nodes below 6.00", true, nodes({7, 8}), "", 599},
      {"no nodes below 6.00", false, nodes({7}), "", 599},
  });
}

TEST(ZtObjectNode, AFreshObjectWritingAKnownNumberUsesTheWholeNumber) {
  zt_check_goldens({{"known number, fresh object", true,
                     [](ZT_File& f) -> ZT_Result {
                       // The file already knows node 7, so its name is not sent again. The second
                       // object has written nothing itself, though, so it sends the whole number
                       // even where a difference of 0 would do.
                       ZT_TRY(ZT_Object_Node(7, u"A").write(f));
                       return ZT_Object_Node(7, u"A").write(f);
                     },
                     "(Node 7 A)N" + zt_le32(7)}});
}

TEST(ZtObjectNode, ShortFormsCountFromTheNodeTheStreamSentLast) {
  // Two objects take turns, and the target rendition's node is synced between them: every
  // short form must read back as the number written.
  const std::string bytes = zt_write_stream(true, [](ZT_File& f) {
    // Both objects keep their names throughout, so after its first write each one returns to a
    // number that the file already knows, while the other has moved the base in between.
    ZT_Object_Node five(5, u"Five"), seven(7, u"Seven");
    EXPECT_EQ(five.write(f), ZT_Result::Ok);
    EXPECT_EQ(seven.write(f), ZT_Result::Ok);
    EXPECT_EQ(five.write(f), ZT_Result::Ok);
    EXPECT_EQ(seven.write(f), ZT_Result::Ok);
    seven.number = 8;
    EXPECT_EQ(seven.write(f), ZT_Result::Ok);
    EXPECT_EQ(five.write(f), ZT_Result::Ok);
  });
  const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
  std::vector<std::string> numbers;
  // Starts at 1 to pass over the header. Cutting at the blank and quote drops the name, which
  // leaves the class number and the node number.
  for (size_t i = 1; i < read.objects.size(); ++i)
    numbers.push_back(read.objects[i].substr(0, read.objects[i].find(" '")));
  EXPECT_EQ(numbers, (std::vector<std::string>{"45 5", "45 7", "45 5", "45 7", "45 8", "45 5"}));
}

TEST(ZtObjectNode, ShortFormsAfterAMacroCountFromTheNodeInsideIt) {
  // A node in a macro body is the node the stream sent last, for the reader as for the writer.
  const std::string bytes = zt_write_stream(true, [](ZT_File& f) {
    ZT_Object_Node five(5, u"Five");
    EXPECT_EQ(five.write(f), ZT_Result::Ok);
    // Without its name, the object can take the numbers 10 and 5 below without sending "Five"
    // again.
    five.name.clear();
    ZT_Macro_Definition macro;
    // The macro takes ownership of the node. Its number 9 goes out with the macro body and becomes
    // the base for the next short form.
    EXPECT_EQ(macro.add_object(std::make_unique<ZT_Object_Node>(9, u"Nine")), ZT_Result::Ok);
    EXPECT_EQ(macro.write(f), ZT_Result::Ok);
    five.number = 10;
    EXPECT_EQ(five.write(f), ZT_Result::Ok);  // one step on from 9
    five.number = 5;
    EXPECT_EQ(five.write(f), ZT_Result::Ok);
  });
  const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
  std::vector<std::string> numbers;
  for (size_t i = 1; i < read.objects.size(); ++i)
    numbers.push_back(read.objects[i].substr(0, read.objects[i].find(" '")));
  // The macro counts as one entry, with its node listed as a member and not on its own. It
  // contains no quoted name, so the search finds nothing and the whole description is kept.
  EXPECT_EQ(numbers, (std::vector<std::string>{"45 5", "104 0 1 members 45", "45 10", "45 5"}));
}

TEST(ZtObjectNode, CompareCopyAndList) {
  ZT_Object_Node a(4, u"Door", 9);
  // A copy takes over the number, name and stamp, and compare looks at all three: a different
  // stamp or a different letter case is enough to make two nodes unequal.
  ZT_Object_Node b(a);
  EXPECT_TRUE(b.compare(a));
  b.stamp = 10;
  EXPECT_FALSE(b.compare(a));  // the stamp tells groups' nodes apart
  ZT_Object_Node c(4, u"door", 9);
  EXPECT_FALSE(c.compare(a));  // names compare exactly
  EXPECT_FALSE(a.compare(ZT_Layer()));
  ZT_Object_Node_List list;
  // An empty list answers -1, which is below every node number used here.
  EXPECT_EQ(list.largest_number(), -1);
  list.add_object_node(a);
  // The node passed in is a temporary, so the list has to keep its own copy. New nodes go to the
  // front, which is why the head is 2 while the largest number is still 4.
  list.add_object_node(ZT_Object_Node(2, u"Wall"));
  EXPECT_EQ(static_cast<ZT_Object_Node*>(list.head)->number, 2);
  EXPECT_EQ(list.largest_number(), 4);
  ASSERT_NE(list.find(4), nullptr);
  EXPECT_EQ(list.find(4)->stamp, 9);
  // Node 4 is in the list, but this search goes by name, and "door" does not match "Door".
  EXPECT_EQ(list.find(c.name), nullptr);
  EXPECT_EQ(list.find(a.name)->number, 4);
}

TEST(ZtObjectNode, SyncWritesTheTargetNodeBeforeADrawableOnce) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  const auto line = zt_points({{0, 0}, {1, 1}});
  // The repeated 5 is the point of the test: the node goes out before the first and third lines
  // but not before the second, as the target has not changed by then.
  for (int32_t n : {5, 5, 6}) {
    ZT_Object_Node& target = file.target_rendition().object_node();
    target.number = n;
    ASSERT_EQ(target.name.set_from_ascii(1, "N"), ZT_Result::Ok);
    ZT_Polyline p(2, line.data(), true);
    ASSERT_EQ(p.write(file), ZT_Result::Ok);
    // Flushing in every round sends the polyline at once; otherwise it would stay pending and
    // could be merged with the next one.
    ASSERT_EQ(file.flush_pending_drawable(), ZT_Result::Ok);
  }
  const std::string seg0 = n3r_bytes({0x0C}) + zt_le16(0) + zt_le16(0) + zt_le16(1) + zt_le16(1);
  // Points are stored as differences from the last point sent. The first line starts from 0,0; the
  // later ones start at 0,0 after the pen stood at 1,1, so their first pair is -1,-1.
  const std::string seg = n3r_bytes({0x0C}) + zt_le16(-1) + zt_le16(-1) + zt_le16(1) + zt_le16(1);
  EXPECT_EQ(n3r_body(stream), "(Node 5 N)" + seg0 + seg + "(Node 6 N)" + seg);
  EXPECT_EQ(file.rendition().object_node().number, 6);
}

TEST(ZtObjectNode, ReadingEachFormGrowsTheList) {
  // The forms follow one another so that each result depends on the node before it: 9, then 9 + 1
  // = 10, then 10 - 4 = 6, then 70000 as a whole number, and 3 in the long form without a name.
  Zt_Reader reader("(N3R V06.00)(Node 9 Nine)" + n3r_bytes({0x0E}) + "n" + zt_le16(-4) + "N" +
                   zt_le32(70000) + "(Node 3)(EndOfTVQ)");
  ZT_File& file = reader.file;
  ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);  // header
  const std::vector<std::pair<int32_t, const char*>> expected = {
      {9, "Nine"}, {10, ""}, {6, ""}, {70000, ""}, {3, ""}};
  for (const auto& [number, name] : expected) {
    ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);
    EXPECT_EQ(file.rendition().object_node().number, number);
    EXPECT_EQ(file.rendition().object_node().name.length(), int32_t(std::strlen(name)));
    // The node read last is at the head of the list, whatever its number.
    EXPECT_EQ(static_cast<ZT_Object_Node*>(file.object_node_list().head)->number, number);
  }
  EXPECT_TRUE(file.rendition().object_node().name.length() == 0);
  EXPECT_EQ(file.handle_next_object(), ZT_Result::End_Of_Stream);
  // The largest number is searched for, not taken from the head, which is 3 by now.
  EXPECT_EQ(file.object_node_list().largest_number(), 70000);
}

TEST(ZtObjectNode, SkipsLandOnTheNextOpcode) {
  // One input for each form, as their lengths differ: the long form ends at its parenthesis, 0x0E
  // has no data after it, 'N' has four bytes and 'n' has two.
  for (const std::string& first :
       {std::string("(Node 3 'a b')"), n3r_bytes({0x0E}), "N" + zt_le32(-1), "n" + zt_le16(5)})
    zt_expect_skip_lands_on_the_next_opcode(first);
}

TEST(ZtObjectNode, ReadBackInEveryChunking) {
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    const std::string bytes = zt_write_stream(binary, [](ZT_File& f) {
      EXPECT_EQ(nodes({7, 8, 5, 40000}, u"Door")(f), ZT_Result::Ok);
      // A fresh object starts again with the long form. Its accented letters appear in the
      // description as their low seven bits, 0xC9 as 'I' and 0xE9 as 'i', hence 'Iti'.
      EXPECT_EQ(nodes({12}, u"\u00C9t\u00E9")(f), ZT_Result::Ok);
    });
    const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
    const std::vector<std::string> expected = {"16",      "45 7 'Door'", "45 8 ''",
                                               "45 5 ''", "45 40000 ''", "45 12 'Iti'"};
    EXPECT_EQ(read.objects, expected);
  }
}

TEST(ZtOverpost, GoldenOpcodes) {
  // Modes 0, 1 and 2 are written as All, AllFit and FirstFit. The second flag is left at its
  // default, which is why the second word is True in every row.
  auto overpost = [](uint32_t mode, bool first, bool with_members) {
    return [=](ZT_File& f) {
      ZT_Overpost o;
      o.accept_mode = mode;
      o.first_flag = first;
      if (with_members) {
        EXPECT_EQ(o.add_object(std::make_unique<ZT_Fill>()), ZT_Result::Ok);
        const auto line = zt_points({{0, 0}, {1, 1}});
        // The overpost owns its members and writes them in the order they were added, here the
        // fill and then the line.
        EXPECT_EQ(o.add_object(std::make_unique<ZT_Polyline>(2, line.data(), true)), ZT_Result::Ok);
      }
      return o.write(f);
    };
  };
  const std::string segment = n3r_bytes({0x0C}) + zt_le16(0) + zt_le16(0) + zt_le16(1) + zt_le16(1);
  zt_check_goldens({
      {"no members", false, overpost(1, false, false), "\r\n(Overpost AllFit False True )"},
      {"no members", true, overpost(2, true, false), "(Overpost FirstFit True True )"},
      {"an unknown mode is written as All", true, overpost(9, true, false), "(Overpost All True True )"},
      // The pending polyline goes out before the closing parenthesis of the member list, as
      // merging stays off while the members are written.
      {"members", true, overpost(0, true, true), "(Overpost All True True (f" + segment + "))"},
  });
  N3r_Memory_Stream stream;
  ZT_File file;
  // Set before the writer is opened, so that the whole stream is made for version 6.00, which has
  // no overpost.
  file.heuristics().target_version = 600;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  EXPECT_EQ(ZT_Overpost().write(file), ZT_Result::Not_Supported);
  EXPECT_EQ(n3r_body(stream), "");
  // Merging is switched off while members are written, so a refused write must still leave it
  // switched on for the drawables that follow.
  EXPECT_TRUE(file.heuristics().allow_drawable_merging);
}

TEST(ZtOverpost, Reading) {
  // Each case lists the state expected after the read, failed reads included. Unknown words leave
  // mode 0 and the first flag true, and the case with the missing parenthesis keeps the one member
  // read before the error.
  const struct {
    const char* name;
    std::string bytes;
    ZT_Result result;
    uint32_t mode;
    bool first, second;
    uint32_t members;
  } cases[] = {
      {"no members", "(Overpost AllFit False True )", ZT_Result::Ok, 1, false, true, 0},
      {"an unknown word keeps the defaults", "(Overpost Most Maybe False)", ZT_Result::Ok, 0, true, false, 0},
      {"members", "(Overpost FirstFit True True (F(Node 4 x)))", ZT_Result::Ok, 2, true, true, 2},
      {"the closing parenthesis is missing", "(Overpost All True True (F)F", ZT_Result::Corrupt_Data, 0, true,
       true, 1},
      {"the binary code", "{" + zt_le32(3) + zt_le16(0x179) + "}", ZT_Result::Wrong_Opcode_Form, 0, true,
       true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Zt_Reader reader("(N3R V06.01)" + c.bytes + "(EndOfTVQ)");
    ZT_File& file = reader.file;
    ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);
    // Fetching makes the object without reading its contents, so the test can call read itself and
    // look at its result and at what a failed read leaves behind.
    ASSERT_EQ(file.fetch_next_object(), ZT_Result::Ok);
    auto* overpost = dynamic_cast<ZT_Overpost*>(file.current_object());
    ASSERT_NE(overpost, nullptr);
    EXPECT_EQ(overpost->read(file.opcode(), file), c.result);
    EXPECT_EQ(overpost->read_complete, c.result == ZT_Result::Ok);
    EXPECT_EQ(overpost->accept_mode, c.mode);
    EXPECT_EQ(overpost->first_flag, c.first);
    EXPECT_EQ(overpost->second_flag, c.second);
    EXPECT_EQ(overpost->count(), c.members);
    // Only a complete read leaves the stream at the next opcode, so reading on to the end is tried
    // just in that case.
    if (c.result == ZT_Result::Ok) {
      EXPECT_EQ(file.handle_next_object(), ZT_Result::End_Of_Stream);
    }
  }
}

TEST(ZtOverpost, MembersActAsTheyAreRead) {
  const std::string bytes = zt_write_stream(true, [](ZT_File& f) {
    ZT_Overpost o;
    EXPECT_EQ(o.add_object(std::make_unique<ZT_Object_Node>(3, u"Tag")), ZT_Result::Ok);
    EXPECT_EQ(o.write(f), ZT_Result::Ok);
  });
  Zt_Reader reader(bytes);
  ASSERT_EQ(reader.file.handle_next_object(), ZT_Result::Ok);
  // This one call reads the overpost and its member together, so the node's action has already run
  // when it returns.
  ASSERT_EQ(reader.file.handle_next_object(), ZT_Result::Ok);
  EXPECT_EQ(n3r_describe(*reader.file.current_object()), "111 mode 0 11 members 45");
  EXPECT_EQ(reader.file.rendition().object_node().number, 3);  // the member's action ran
  EXPECT_EQ(reader.file.handle_next_object(), ZT_Result::End_Of_Stream);
  // Delivered in pieces, the overpost reads like any other opcode.
  zt_read_in_every_chunking(bytes);
}

TEST(ZtObjectNode, ASkippedNodeStillMovesTheBaseOfTheShortForms) {
  // Nodes 9, 10 (one step), 6 (four back), 70000 (whole), 70001 (one step): whichever of them a
  // reader passes over, the nodes it does read come back as written.
  const std::string body =
      "(Node 9 Nine)" + n3r_bytes({0x0E}) + "n" + zt_le16(-4) + "N" + zt_le32(70000) + n3r_bytes({0x0E});
  const std::vector<int32_t> written = {9, 10, 6, 70000, 70001};
  // The last node is never the one passed over, because the second fetch below needs a node after
  // it.
  for (size_t skipped = 0; skipped + 1 < written.size(); ++skipped) {
    SCOPED_TRACE(skipped);
    Zt_Reader reader("(N3R V06.00)" + body + "(EndOfTVQ)");
    ZT_File& file = reader.file;
    ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);  // header
    for (size_t i = 0; i < written.size(); ++i) {
      if (i == skipped) {
        // Fetched, then passed over by the next fetch, which makes the node after it.
        ASSERT_EQ(file.fetch_next_object(), ZT_Result::Ok);
        // The base must move even though the skipped node never took effect. With 10 passed over,
        // the next form is 10 - 4 = 6; a base still at 9 would give 5.
        ASSERT_EQ(file.fetch_next_object(), ZT_Result::Ok);
        // Moves on to the node that the second fetch has made, which the call below then
        // processes.
        ++i;
      }
      ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);
      EXPECT_EQ(file.rendition().object_node().number, written[i]);
    }
    EXPECT_EQ(file.handle_next_object(), ZT_Result::End_Of_Stream);
  }
}
