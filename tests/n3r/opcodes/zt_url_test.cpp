// URLs and attribute URLs: each item defined once per stream and referred to by index after, the
// old bare-address form, the attribute id, sync of a fresh attribute URL, and reading elements
// of every kind back in every chunking.
#include "zt_opcode_test_support.h"

namespace {

// The length passed leaves out the terminating zero. A failed conversion is recorded as a test
// failure, but the string is still returned.
ZT_String str(const char* text) {
  ZT_String s;
  EXPECT_EQ(s.set_from_ascii(int32_t(std::strlen(text)), text), ZT_Result::Ok);
  return s;
}

// Length is tested first so that ascii() is not called on an empty string; std::string must not be
// built from a null pointer.
std::string ascii(const ZT_String& s) {
  return s.length() ? std::string(s.ascii()) : std::string();
}

// Each call builds a new ZT_URL, so two calls on one file share nothing but what the file
// remembers. The index 5 is deliberately not the one that reaches the stream: the first item of a
// fresh stream is written as 0.
std::function<ZT_Result(ZT_File&)> url_with_start() {
  return [](ZT_File& f) {
    ZT_URL url;
    url.add_item(5, str("a.html"), str("Start"));
    return url.write(f);
  };
}

}  // namespace

TEST(ZtURL, GoldenOpcodes) {
  // Both parameters are captured by value because the returned writer runs after this call has
  // ended.
  const auto attribute = [](int32_t id, bool item) {
    return [=](ZT_File& f) {
      ZT_Attribute_URL url;
      url.attribute_id = id;
      if (item) url.add_item(5, str("a.html"), str("Start"));
      return url.write(f);
    };
  };
  // The boolean picks the binary form, where the opcode starts at once; the text form puts a line
  // break before it. The optional last number is the target version, so 36 gets the bare address
  // with neither index nor name.
  zt_check_goldens({
      {"one item", true, url_with_start(), "(URL (0 a.html Start))"},
      {"one item", false, url_with_start(), "\r\n(URL (0 a.html Start))"},
      {"before version 37 only the address", true, url_with_start(), "(URL a.html)", 36},
      {"no items", true, [](ZT_File& f) { return ZT_URL().write(f); }, "(URL)"},
      {"attribute URL", true, attribute(115, true), "(AttributeURL <115> (0 a.html Start))"},
      {"attribute URL without items or id", true, attribute(-1, false), "(AttributeURL)"},
      {"a quoted address", true,
       [](ZT_File& f) {
         // Quotes appear only where the bare word would not do: 'a b' holds a space and the empty
         // name needs '' to be seen at all, while c and d stay bare.
         ZT_URL url;
         url.add_item(0, str("a b"), str(""));
         url.add_item(1, str("c"), str("d"));
         return url.write(f);
       },
       "(URL (0 'a b' '') (1 c d))"},
  });
}

TEST(ZtURL, AnItemIsDefinedOncePerStream) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  ZT_URL first;
  first.add_item(5, str("a.html"), str("Start"));
  ASSERT_EQ(first.write(file), ZT_Result::Ok);
  EXPECT_EQ(first.items.first()->index, 0);  // renumbered in the object
  // Held by reference, so the count read at the end of the test includes what the second write
  // adds.
  const ZT_URL_List& defined = file.target_rendition().url_list();
  ASSERT_EQ(defined.count(), 1);
  EXPECT_EQ(defined.first()->index, 0);
  EXPECT_TRUE(defined.first()->written);
  ZT_URL second;
  // Both items carry index 9, so the index cannot be what finds the match. a.html with Start is
  // already in the stream's list and shrinks to the reference 0; b.html is new and takes the next
  // free index, 1.
  second.add_item(9, str("a.html"), str("Start"));
  second.add_item(9, str("b.html"), str("Next"));
  ASSERT_EQ(second.write(file), ZT_Result::Ok);
  EXPECT_EQ(n3r_body(stream), "(URL (0 a.html Start))(URL 0 (1 b.html Next))");
  EXPECT_EQ(defined.count(), 2);
}

TEST(ZtURL, ListsCompareAddressesAndNamesOnly) {
  ZT_URL_List a, b;
  // Indexes 1 and 7 differ on purpose: equality has to ignore them.
  a.add_item(1, str("x"), str("y"));
  b.add_item(7, str("x"), str("y"));
  EXPECT_TRUE(a == b);
  b.add_item(8, str("z"), str(""));
  EXPECT_FALSE(a == b);
  a.assign_items(b);
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.count(), 2);
  // The copied list must be linked backwards as well as forwards, so its tail leads back to its
  // head.
  EXPECT_EQ(static_cast<ZT_URL_Item*>(a.tail)->previous, a.head);
  // A bare list is no opcode of its own, and processing it is an error even before the file is
  // opened.
  ZT_File file;
  EXPECT_EQ(a.process(file), ZT_Result::Internal_Error);
}

TEST(ZtURL, SyncOfAFreshAttributeURL) {
  // Neither URL has items, so the id alone decides: 63 leaves the stream empty, while 115 produces
  // an opcode holding just the id.
  for (int32_t id : {63, 115}) {
    SCOPED_TRACE(id);
    N3r_Memory_Stream stream;
    ZT_File file;
    ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
    ZT_Attribute_URL url;
    url.attribute_id = id;
    ASSERT_EQ(url.sync(file), ZT_Result::Ok);
    EXPECT_EQ(n3r_body(stream), id == 63 ? "" : "(AttributeURL <115>)");
  }
  // A URL is written by sync once, while it differs from the stream's.
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  ZT_URL url;
  url.add_item(0, str("a"), str("b"));
  ASSERT_EQ(url.sync(file), ZT_Result::Ok);
  // Nothing changed since the first sync, so the body below still holds a single opcode.
  ASSERT_EQ(url.sync(file), ZT_Result::Ok);
  EXPECT_EQ(n3r_body(stream), "(URL (0 a b))");
  url.clear();
  EXPECT_EQ(url.items.count(), 0);
}

TEST(ZtURL, ReadingElements) {
  // For a plain URL attribute_id is not compared; -1 fills the column. A reference reads back as a
  // full copy of the item it names, but with index -1. The bare address from version 36 becomes
  // item 0 with an empty name, hence the trailing space in its expected string.
  const struct {
    const char* name;
    std::string bytes;
    ZT_Result result;
    std::vector<std::string> items;  // index address name
    int32_t attribute_id;
  } cases[] = {
      {"definition and reference",
       "(N3R V06.01)(URL (3 'a b' c) 3)",
       ZT_Result::Ok,
       {"3 a b c", "-1 a b c"},
       -1},
      {"a bare address from version 37", "(N3R V06.01)(URL 'a.html')", ZT_Result::Ok, {}, -1},
      {"a bare address before version 37", "(N3R V00.36)(URL 'a.html')", ZT_Result::Ok, {"0 a.html "}, -1},
      {"an unknown reference adds nothing", "(N3R V06.01)(URL 4 (1 x y))", ZT_Result::Ok, {"1 x y"}, -1},
      {"attribute id", "(N3R V06.01)(AttributeURL <115> (0 a b))", ZT_Result::Ok, {"0 a b"}, 115},
      {"an item not closed", "(N3R V06.01)(URL (3 a b c)", ZT_Result::Corrupt_Data, {}, -1},
      {"an id not closed", "(N3R V06.01)(AttributeURL <115 )", ZT_Result::Corrupt_Data, {}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Zt_Reader reader(c.bytes + "(EndOfTVQ)");
    ZT_File& file = reader.file;
    ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);
    // Fetching stops before the operands, so read can be called directly below and its own result
    // compared.
    ASSERT_EQ(file.fetch_next_object(), ZT_Result::Ok);
    ZT_Object* object = file.current_object();
    const ZT_Result r = object->read(file.opcode(), file);
    EXPECT_EQ(r, c.result);
    if (r != ZT_Result::Ok) continue;
    auto* url = dynamic_cast<ZT_URL*>(object);
    auto* attribute = dynamic_cast<ZT_Attribute_URL*>(object);
    // One of the two casts has to succeed: a case that reads without error but yields another
    // class would dereference null here.
    const ZT_URL_List& items = url ? url->items : attribute->items;
    std::vector<std::string> got;
    for (const ZT_Item* i = items.head; i; i = i->next) {
      const auto* item = static_cast<const ZT_URL_Item*>(i);
      got.push_back(std::to_string(item->index) + ' ' + ascii(item->address) + ' ' +
                    ascii(item->friendly_name));
    }
    EXPECT_EQ(got, c.items);
    if (attribute) {
      EXPECT_EQ(attribute->attribute_id, c.attribute_id);
    }
  }
  // The current rendition's list gains every item defined.
  Zt_Reader reader("(N3R V06.01)(URL (3 'a b' c) 3)(EndOfTVQ)");
  // The first call takes the header, the second reads the URL and also runs its default action.
  // The reference adds no entry to the rendition's list, but it does count among the two items of
  // the stored URL.
  ASSERT_EQ(reader.file.handle_next_object(), ZT_Result::Ok);
  ASSERT_EQ(reader.file.handle_next_object(), ZT_Result::Ok);
  ASSERT_EQ(reader.file.rendition().url_list().count(), 1);
  EXPECT_EQ(reader.file.rendition().url_list().first()->index, 3);
  EXPECT_EQ(reader.file.rendition().url().items.count(), 2);  // the default action stored it
}

TEST(ZtURL, ReadBackInEveryChunking) {
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    const std::string bytes = zt_write_stream(binary, [](ZT_File& f) {
      EXPECT_EQ(url_with_start()(f), ZT_Result::Ok);
      EXPECT_EQ(url_with_start()(f), ZT_Result::Ok);
      // Added with index 0 but expected as 1: URLs and attribute URLs draw on the same list, where
      // a.html already holds 0.
      ZT_Attribute_URL a;
      a.attribute_id = 115;
      a.add_item(0, str("b c"), str("d"));
      EXPECT_EQ(a.write(f), ZT_Result::Ok);
    });
    const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
    const std::vector<std::string> expected = {"16", "63 (0 'a.html' 'Start')", "63 (-1 'a.html' 'Start')",
                                               "116 <115> (1 'b c' 'd')"};
    EXPECT_EQ(read.objects, expected);
  }
  // The parenthesis inside the quotes must not be taken for the end of the opcode.
  zt_expect_skip_lands_on_the_next_opcode("(URL (3 'a)b' c) 3)");
  zt_expect_skip_lands_on_the_next_opcode("(AttributeURL <1> 2)");
}
