// Document metadata: the informational texts, timestamps and embeds, named views and plot
// information, written in both stream forms, read back in every chunking, and their default
// actions on the current rendition's drawing information.
#include <cstring>

#include "zt_opcode_test_support.h"

namespace {

// Keeps the corners exactly as given, without ordering them, so a test can hand a view swapped
// corners and check that the view sorts them out itself.
ZT_Logical_Box box_of(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  ZT_Logical_Box box;
  box.min = {x1, y1};
  box.max = {x2, y2};
  return box;
}

// Returns void because ASSERT_EQ can only be used in a void function; a failure ends this helper
// but not the test that called it. The length passed on leaves out the terminating zero.
void set(ZT_String& s, const char* text) {
  ASSERT_EQ(s.set_from_ascii(static_cast<int32_t>(std::strlen(text)), text), ZT_Result::Ok);
}

template <class T>
std::function<ZT_Result(ZT_File&)> informational(const char* text) {
  // Captures the pointer, not the characters, so the text must outlive the returned function. The
  // string literals passed in these tests do.
  return [text](ZT_File& f) {
    T object;
    set(object.text, text);
    return object.write(f);
  };
}

// Builds a writer for one embed. The MIME type goes through set_mime_type, which splits it into
// type, subtype and options, while the other three texts are stored as they stand.
std::function<ZT_Result(ZT_File&)> embed(const char* mime, const char* d, const char* fn, const char* r) {
  return [=](ZT_File& f) {
    ZT_Embed e;
    EXPECT_EQ(e.set_mime_type(mime, f), ZT_Result::Ok);
    set(e.description, d);
    set(e.filename, fn);
    set(e.reference, r);
    return e.write(f);
  };
}

ZT_Named_View named_view(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* name) {
  ZT_String n;
  set(n, name);
  return ZT_Named_View(box_of(x1, y1, x2, y2), n);
}

// The text of the identity 3x3 matrix as the plot information writes it.
std::string identity_matrix_text(bool binary) {
  // The matrix's own writer produces the expected text, so the plot tests check where the matrix
  // stands in the opcode without fixing how its numbers are laid out. EXPECT_EQ is used because a
  // function that returns a value cannot use ASSERT_EQ.
  N3r_Memory_Stream stream;
  ZT_File file;
  EXPECT_EQ(n3r_open_writer(file, stream, binary), ZT_Result::Ok);
  EXPECT_EQ(ZT_Matrix2D_IO().write(file), ZT_Result::Ok);
  return n3r_body(stream);
}

// Reads a whole stream at once, processing every object.
void read_all(ZT_File& file) {
  ZT_Result r = ZT_Result::Ok;
  // The loop stops at the first result other than Ok, so a read error ends it too and then fails
  // the check for End_Of_Stream below.
  while ((r = file.handle_next_object()) == ZT_Result::Ok) {
  }
  EXPECT_EQ(r, ZT_Result::End_Of_Stream);
}

}  // namespace

TEST(ZtInformational, GoldenOpcodes) {
  const std::string empty;
  // A row holds a label, the binary flag, the writer and the exact bytes expected; some rows
  // elsewhere add the target version. The two forms share the same text here, except that the
  // ASCII form starts each opcode on a new line.
  zt_check_goldens({
      {"bare word", false, informational<ZT_Title>("Plan"), "\r\n(Title Plan)"},
      {"bare word", true, informational<ZT_Title>("Plan"), "(Title Plan)"},
      {"a blank is quoted", false, informational<ZT_Title>("Site plan"), "\r\n(Title 'Site plan')"},
      {"an inner quote is escaped", true, informational<ZT_Author>("it's"), "(Author 'it\\'s')"},
      {"empty text writes nothing", false, informational<ZT_Title>(""), empty},
      {"comments", true, informational<ZT_Comments>("x"), "(Comments x)"},
      {"source file name", true, informational<ZT_Source_Filename>("a.dwg"), "(SourceFilename a.dwg)"},
  });
  zt_check_goldens({{"UTF-16 text", false,
                     [](ZT_File& f) {
                       // U+00C9 lies outside ASCII, so the text form writes it as four hex digits
                       // in double quotes instead of a bare word or single quotes.
                       ZT_Subject s;
                       EXPECT_EQ(s.text.set_from_unicode(1, u"\u00C9"), ZT_Result::Ok);
                       return s.write(f);
                     },
                     "\r\n(Subject \"00C9\")"}});
}

TEST(ZtInformational, ReadIntoTheDrawingInformationAndSyncInMetadataOrder) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    const std::string bytes = zt_write_stream(binary, [](ZT_File& f) {
      EXPECT_EQ(informational<ZT_Author>("Ann")(f), ZT_Result::Ok);
      EXPECT_EQ(informational<ZT_Keywords>("a 'b' c")(f), ZT_Result::Ok);
    });
    const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
    // Three entries for two writes: the first is the stream's header, so the written objects start
    // at index 1.
    ASSERT_EQ(read.objects.size(), 3u);
    EXPECT_EQ(read.objects[1], "2 'Ann'");
    // The inner quotes are escaped in the stream and come back bare, so the escaping leaves no
    // trace in the text that was read.
    EXPECT_EQ(read.objects[2], "27 'a 'b' c'");
  }
  // "(Comment" is read as the comments class and written back with its own token.
  Zt_Reader reader("(N3R V06.01)(Comment 'x')(Description d)(Title t)(Creator c)(Subject s)(EndOfTVQ)");
  read_all(reader.file);
  ZT_Drawing_Info& info = reader.file.rendition().drawing_info();
  // Five texts were read and five different bits are set, 0x600D in all. A text that set no bit,
  // or one that set a bit too many, would show here.
  EXPECT_EQ(info.changed, 0x0004u | 0x0001u | 0x2000u | 0x0008u | 0x4000u);
  EXPECT_TRUE(info.comments.text == "x");
  N3r_Memory_Stream stream;
  ZT_File out;
  ASSERT_EQ(n3r_open_writer(out, stream, true), ZT_Result::Ok);
  // Sync follows its own fixed order, not the order of arrival: Creator was read fourth but is
  // written second. It also clears the change marks, so the next sync starts from none.
  ASSERT_EQ(info.sync(out), ZT_Result::Ok);
  EXPECT_EQ(n3r_body(stream), "(Comments x)(Creator c)(Description d)(Title t)(Subject s)");
  EXPECT_EQ(info.changed, 0u);
}

// The old-creator mark depends on the wording of the Creator text. The first case has words before
// and after the telling phrase, so the phrase is found inside a longer text; the third arrives as
// hex digits, so the check must work on Unicode text too.
TEST(ZtInformational, OldCreatorTextsMarkTheFileOnlyInTheCreator) {
  struct Case {
    const char* stream;
    bool old;
  } cases[] = {
      {"(Creator 'Made by Vexo Map Release 3 Beta (x)')", true},
      {"(Creator 'Vexo Design Review Release 1')", true},
      {"(Creator \"005600650078006F0020004400720061006600740020005600690065007700650072002000320"
       "02E0030002000520031\")",
       true},
      {"(Author 'Vexo Designer Release 14.0')", false},
      {"(Creator 'Vexo Designer Release 14')", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stream);
    // A new reader for each case, because the mark is kept in the file's heuristics and one case
    // must not be judged by the mark of the one before.
    Zt_Reader reader(std::string("(N3R V06.01)") + c.stream + "(EndOfTVQ)");
    read_all(reader.file);
    EXPECT_EQ(reader.file.heuristics().old_creator, c.old);
  }
}

TEST(ZtInformational, WrongFormIsRefusedAndSkipLandsOnTheNextOpcode) {
  Zt_Reader reader("(N3R V06.01)(EndOfTVQ)");
  ZT_Title title;
  // Nothing has been fetched yet, so the file's current opcode is not a Title in parentheses and
  // read must refuse it.
  EXPECT_EQ(title.read(reader.file.opcode(), reader.file), ZT_Result::Wrong_Opcode_Form);
  // These inputs are picked for their parentheses. Those inside the quoted title are plain text
  // and must not count, while the nested ones of the plot matrix must be matched, or the skip
  // would stop too early or run past the end.
  for (const char* first :
       {"(Title 'a (b) c')", "(Created 1 a b)", "(Embed 'a/b;' '' '' '')", "(NamedView 0,0 1,1 'v')",
        "(PlotInfo hide 0 in 1 2 3 4 5 6 ((1 0 0)(0 1 0)(0 0 1)))"})
    zt_expect_skip_lands_on_the_next_opcode(first);
}

TEST(ZtTimestamp, GoldenOpcodes) {
  // The object is taken by value with auto, so one lambda serves all four timestamp classes. The
  // inner lambda is mutable because it fills in its captured copy when it runs.
  auto stamp = [](auto object, int32_t time, const char* a, const char* b) {
    return [=](ZT_File& f) mutable {
      object.time = time;
      set(object.first_text, a);
      set(object.second_text, b);
      return object.write(f);
    };
  };
  // Unlike the single informational texts, an empty text is written here as '' because the fields
  // are told apart by position. The time is signed, so -3 is written as it is.
  zt_check_goldens({
      {"empty texts", false, stamp(ZT_Creation_Time(), 1000, "", ""), "\r\n(Created 1000 '' '')"},
      {"empty texts", true, stamp(ZT_Creation_Time(), 1000, "", ""), "(Created 1000 '' '')"},
      {"a quoted text", true, stamp(ZT_Modification_Time(), 5, "a b", "c"), "(Modified 5 'a b' c)"},
      {"source created", true, stamp(ZT_Source_Creation_Time(), -3, "x", "y"), "(SourceCreated -3 x y)"},
      {"source modified", true, stamp(ZT_Source_Modification_Time(), 0, "x", ""), "(SourceModified 0 x '')"},
  });
}

TEST(ZtTimestamp, RoundTripAndDefaultAction) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    const std::string bytes = zt_write_stream(binary, [](ZT_File& f) {
      ZT_Modification_Time m;
      m.time = 77;
      set(m.first_text, "first one");
      // U+00E9 is described further down as 'i': the description keeps the low seven bits, and
      // 0xE9 - 0x80 = 0x69, the letter i. The 'z' after it shows that the length survived.
      EXPECT_EQ(m.second_text.set_from_unicode(2, u"\u00E9z"), ZT_Result::Ok);
      EXPECT_EQ(m.write(f), ZT_Result::Ok);
    });
    const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
    ASSERT_EQ(read.objects.size(), 2u);
    EXPECT_EQ(read.objects[1], "41 77 'first one' 'iz'");
  }
  Zt_Reader reader("(N3R V06.01)(SourceCreated 12 a 'b c')(EndOfTVQ)");
  read_all(reader.file);
  const ZT_Drawing_Info& info = reader.file.rendition().drawing_info();
  // Exactly one bit is set, so the source creation time was not taken for one of the other three
  // timestamps.
  EXPECT_EQ(info.changed, 0x0080u);
  EXPECT_EQ(info.source_creation_time.time, 12);
  EXPECT_TRUE(info.source_creation_time.second_text == "b c");
}

TEST(ZtEmbed, GoldenOpcodes) {
  // The '/' and ';' are written even when the parts after them are empty, so "text" becomes
  // 'text/;'. With three empty texts the closing parenthesis follows directly; in the rows with
  // texts a blank stands before it.
  zt_check_goldens({
      {"only a MIME type", false, embed("image/x-y", "", "", ""), "\r\n(Embed 'image/x-y;' '' '' '')"},
      {"one letter texts", true, embed("image/x-y", "d", "f", "r"), "(Embed 'image/x-y;' 'd' 'f' 'r' )"},
      {"escapes in every text", true, embed("a/b;c=1", "it's", "c:\\x", "q\\"),
       "(Embed 'a/b;c=1' 'it\\'s' 'c:\\\\x' 'q\\\\' )"},
      {"no separators", true, embed("text", "", "", ""), "(Embed 'text/;' '' '' '')"},
  });
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  ZT_Embed wide;
  ASSERT_EQ(wide.mime_subtype.set_from_unicode(1, u"\u00E9"), ZT_Result::Ok);
  // A subtype outside ASCII is refused before any output: the body stays empty, with no
  // half-written opcode left in the stream.
  EXPECT_EQ(wide.write(file), ZT_Result::Not_Supported);
  EXPECT_EQ(n3r_body(stream), "");
}

TEST(ZtEmbed, ReferencesWithBackslashesAndQuotesReadBackWhole) {
  for (bool binary : {true, false}) {
    const std::string bytes = zt_write_stream(binary, [](ZT_File& f) {
      // A reference that ends in a backslash is the hard case. Unless the backslash is doubled on
      // writing, the reader would take the closing quote for an escaped one and run on past the
      // end of the text.
      EXPECT_EQ(embed("a/b;q='x'", "d", "f", "c:\\dir\\")(f), ZT_Result::Ok);
      EXPECT_EQ(embed("a/b", "d", "f", "it's \"here\"")(f), ZT_Result::Ok);
    });
    const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
    ASSERT_EQ(read.objects.size(), 3u);
    // Everything before the first blank, the leading number, is cut off, so only the texts
    // themselves are compared.
    EXPECT_EQ(read.objects[1].substr(read.objects[1].find(' ')), " a/b;q='x' 'd' 'f' 'c:\\dir\\'");
    EXPECT_EQ(read.objects[2].substr(read.objects[2].find(' ')), " a/b; 'd' 'f' 'it's \"here\"'");
  }
}

TEST(ZtEmbed, MimeTypeSplitsIntoThreeParts) {
  ZT_File file;
  ZT_Embed e;
  // A new embed has the stamp -1, meaning that no MIME type has been set through set_mime_type
  // yet.
  EXPECT_EQ(e.stamp, -1);
  // The separators come in the unusual order ';' then '/'. The type ends at the first of them, the
  // options run from ';' up to '/', and the subtype is what follows '/', which gives "a", "o=1"
  // and "x".
  ASSERT_EQ(e.set_mime_type("a;o=1/x", file), ZT_Result::Ok);
  EXPECT_TRUE(e.mime_type == "a");
  EXPECT_TRUE(e.mime_subtype == "x");  // after the '/', which came after the ';'
  EXPECT_TRUE(e.mime_options == "o=1");
  const int32_t stamp = e.stamp;
  EXPECT_GT(stamp, 0);
  // A null type is accepted and empties all three parts. It still counts as a change, so the stamp
  // must grow beyond the one saved above.
  ASSERT_EQ(e.set_mime_type(nullptr, file), ZT_Result::Ok);
  EXPECT_EQ(e.mime_type.length() + e.mime_subtype.length() + e.mime_options.length(), 0);
  EXPECT_GT(e.stamp, stamp);

  for (bool binary : {false, true}) {
    const std::string bytes = zt_write_stream(
        binary, [](ZT_File& f) { EXPECT_EQ(embed("a/b;c=1", "d", "f f", "r")(f), ZT_Result::Ok); });
    const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
    ASSERT_EQ(read.objects.size(), 2u);
    EXPECT_EQ(read.objects[1], "17 a/b;c=1 'd' 'f f' 'r'");
  }
}

TEST(ZtNamedView, WrittenOncePerChange) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, false), ZT_Result::Ok);
  ZT_Named_View front = named_view(0, 0, 100, 50, "Front");
  ASSERT_EQ(front.write(file), ZT_Result::Ok);
  // The second write returns Ok but adds nothing, because the view remembers that it has been
  // written.
  ASSERT_EQ(front.write(file), ZT_Result::Ok);
  EXPECT_EQ(n3r_body(stream), "\r\n(NamedView 0,0 100,50 Front)");
  // After sorting, the box equals the old one, yet the view is written again: setting a box clears
  // the written mark without comparing values.
  front.set_box(box_of(100, 50, 0, 0));  // swapped corners are normalised
  ASSERT_EQ(front.write(file), ZT_Result::Ok);
  EXPECT_EQ(n3r_body(stream), "\r\n(NamedView 0,0 100,50 Front)\r\n(NamedView 0,0 100,50 Front)");
  // The source has been written by now, but its clone starts out unwritten, so a copy sent to
  // another file is not left out.
  EXPECT_FALSE(front.clone()->written);
  ZT_Named_View boxless;
  // A default-built view has no box to write, so it is refused.
  EXPECT_EQ(boxless.write(file), ZT_Result::Not_Supported);
}

TEST(ZtNamedView, ReadViewsCollectInOrderAndAreFoundByExactName) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    const std::string bytes = zt_write_stream(binary, [](ZT_File& f) {
      EXPECT_EQ(named_view(0, 0, 100, 50, "Front").write(f), ZT_Result::Ok);
      EXPECT_EQ(named_view(-5, 7, 3, 9, "Side view").write(f), ZT_Result::Ok);
    });
    const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
    ASSERT_EQ(read.objects.size(), 3u);
    EXPECT_EQ(read.objects[1], "42 0,0 100,50 'Front'");
    EXPECT_EQ(read.objects[2], "42 -5,7 3,9 'Side view'");
  }
  Zt_Reader reader("(N3R V06.01)(NamedView 0,0 100,50 Front)(NamedView 1,2 3,4 'Side view')(EndOfTVQ)");
  read_all(reader.file);
  ZT_Drawing_Info& info = reader.file.rendition().drawing_info();
  // Both views share a single change bit, so the mark tells that the views changed but not which
  // one.
  EXPECT_EQ(info.changed, 0x0200u);
  ZT_String name;
  set(name, "Front");
  ASSERT_NE(info.named_views.find_named_view(name), nullptr);
  set(name, "front");
  // The lookup distinguishes upper and lower case, so "front" does not find "Front".
  EXPECT_EQ(info.named_views.find_named_view(name), nullptr);
  N3r_Memory_Stream stream;
  ZT_File out;
  ASSERT_EQ(n3r_open_writer(out, stream, true), ZT_Result::Ok);
  // Views that came from a stream still count as unwritten for output, so the first write sends
  // both, in the order they were read.
  ASSERT_EQ(info.named_views.write(out), ZT_Result::Ok);
  ASSERT_EQ(info.named_views.write(out), ZT_Result::Ok);  // already written: nothing more
  EXPECT_EQ(n3r_body(stream), "(NamedView 0,0 100,50 Front)(NamedView 1,2 3,4 'Side view')");
  // The list can be written as a whole but not processed as an object.
  EXPECT_EQ(info.named_views.process(out), ZT_Result::Internal_Error);
}

TEST(ZtNamedView, ApplyTransformMapsCornersBothWays) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  // On writing, x is doubled and y is raised by 10, so (1,1) becomes (2,11) and (3,4) becomes
  // (6,14).
  file.heuristics().apply_transform = true;
  file.heuristics().transform.x_scale = 2;
  file.heuristics().transform.y_offset = 10;
  ASSERT_EQ(named_view(1, 1, 3, 4, "v").write(file), ZT_Result::Ok);
  EXPECT_EQ(n3r_body(stream), "(NamedView 2,11 6,14 v)");
  // Reading adds the offset before scaling.
  Zt_Reader reader("(N3R V06.01)(NamedView 1,1 3,4 v)(EndOfTVQ)", [](ZT_File& f) {
    f.heuristics().apply_transform = true;
    f.heuristics().transform.x_offset = 1;
    f.heuristics().transform.x_scale = 2.5;
  });
  read_all(reader.file);
  const auto* view = static_cast<ZT_Named_View*>(reader.file.rendition().drawing_info().named_views.head);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->box->min.x, 5);  // trunc((1 + 1) * 2.5)
  EXPECT_EQ(view->box->max.x, 10);
  // Only the x offset and scale were set, so y comes through unchanged as 4.
  EXPECT_EQ(view->box->max.y, 4);
}

TEST(ZtPlotInfo, GoldenOpcodes) {
  // The default page is 8.5 by 11 inches with a margin of 0.25 on each side, so the upper right
  // corner is 8.5 - 0.25 = 8.25 and 11 - 0.25 = 10.75.
  auto plot = [](ZT_File& f) { return ZT_Plot_Info().write(f); };
  zt_check_goldens({
      {"defaults", false, plot,
       "\r\n(PlotInfo hide 0 in 8.5 11 0.25 0.25 8.25 10.75 " + identity_matrix_text(false) + ")"},
      {"defaults", true, plot,
       "(PlotInfo hide 0 in 8.5 11 0.25 0.25 8.25 10.75 " + identity_matrix_text(true) + ")"},
      {"target 38 has no rotation", true, plot,
       "(PlotInfo hide in 8.5 11 0.25 0.25 8.25 10.75 " + identity_matrix_text(true) + ")", 38},
      {"shown in millimetres with the file's rotation", true,
       [](ZT_File& f) {
         ZT_Plot_Info p;
         p.visible = true;
         p.units = 0;
         p.rotation = 180;  // the object's own rotation is not written
         // The rotation written comes from the file's transform, so 90 appears in the output and
         // the 180 set on the object does not.
         f.heuristics().transform.rotation = 90;
         return p.write(f);
       },
       "(PlotInfo show 90 mm 8.5 11 0.25 0.25 8.25 10.75 " + identity_matrix_text(true) + ")"},
  });
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  ZT_Plot_Info bad;
  // Units 0 and 1 are written as mm and in. There is no word for 2, so the write fails instead of
  // choosing one.
  bad.units = 2;
  EXPECT_EQ(bad.write(file), ZT_Result::Internal_Error);
}

TEST(ZtPlotInfo, RotationByStreamVersion) {
  struct Case {
    const char* version;
    const char* rotation;
    int32_t expected;
  } cases[] = {
      {"06.01", "135 ", 180},    {"06.01", "44 ", 0},      {"00.41", "45 ", 90}, {"00.40", "flipped ", 90},
      {"00.40", "FLIPPED ", 90}, {"00.40", "upright ", 0}, {"00.38", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.rotation);
    // The header word depends on the version: 06 streams open with N3R, the older ones with TVQ.
    // Each rotation text brings its own trailing blank, so the empty one leaves no gap before the
    // units.
    const std::string bytes = std::string(c.version[0] == '0' && c.version[1] == '6' ? "(N3R V" : "(TVQ V") +
                              c.version + ")(PlotInfo SHOW " + c.rotation +
                              "MM 1 2 3 4 5 6 ((2 0 0)(0 2 0)(0 0 1)))(EndOfTVQ)";
    const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
    ASSERT_EQ(read.objects.size(), 2u);
    EXPECT_EQ(read.objects[1],
              "50 show " + std::to_string(c.expected) + " units 0 1 2 3,4 5,6 2 0 0 0 2 0 0 0 1");
  }
}

TEST(ZtPlotInfo, RoundTripAndOldCreatorConversion) {
  for (bool binary : {false, true}) {
    const std::string bytes = zt_write_stream(binary, [](ZT_File& f) {
      ZT_Plot_Info p;
      p.visible = true;
      // Index 2 is the third value of the first row, so 0.125 in that place in the description
      // shows that rows and columns were not exchanged.
      p.transform.values[2] = 0.125;
      EXPECT_EQ(p.write(f), ZT_Result::Ok);
    });
    const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
    ASSERT_EQ(read.objects.size(), 2u);
    EXPECT_EQ(read.objects[1], "50 show 0 units 1 8.5 11 0.25,0.25 8.25,10.75 1 0 0.125 0 1 0 0 0 1");
  }
  // Static, so that the action lambda below can fill it without capturing anything.
  static ZT_Plot_Info seen;
  // The Creator stands before the PlotInfo, so the old-creator mark is already set when the plot
  // information arrives. Its sizes are in inches although the units say mm, which is what the
  // conversion corrects.
  Zt_Reader reader(
      "(N3R V06.01)(Creator 'Vexo Map Release 3 Beta')"
      "(PlotInfo hide 0 mm 8.5 11 0.25 0.25 8.25 10.75 ((1 0 0)(0 1 0)(0 0 1)))(EndOfTVQ)",
      [](ZT_File& f) {
        f.set_action(static_cast<ZT_Plot_Info_Action>([](ZT_Plot_Info& p, ZT_File& file) {
          // The default action runs first, so the copy taken after it holds the object as that
          // action leaves it.
          const ZT_Result r = ZT_Plot_Info::default_action(p, file);
          seen = p;
          return r;
        }));
      });
  read_all(reader.file);
  // The paper size is converted from inches: 8.5 * 25.4 = 215.9 and 11 * 25.4 = 279.4. The 0.25
  // margin is not scaled but taken off the new size, which gives 215.65 and 279.15.
  EXPECT_DOUBLE_EQ(seen.paper_width, 215.9);
  EXPECT_DOUBLE_EQ(seen.paper_height, 279.4);
  EXPECT_DOUBLE_EQ(seen.upper_right.x, 215.65);
  EXPECT_DOUBLE_EQ(seen.upper_right.y, 279.15);
  // The scale is the new printable height over the old one, (279.15 - 0.25) / (10.75 - 0.25) =
  // 26.5619. Both axes use it, although the width alone would give 215.4 / 8 = 26.925, so
  // proportions are kept and the plot still fits.
  EXPECT_NEAR(seen.transform.values[0], 278.9 / 10.5, 1e-9);
  EXPECT_NEAR(seen.transform.values[4], 26.5619, 1e-4);
  EXPECT_EQ(seen.transform.values[8], 1);
  const ZT_Plot_Info& kept = reader.file.rendition().plot_info();
  // The rendition keeps the values as they were read; the converted ones are seen only in the
  // object given to the action.
  EXPECT_EQ(kept.paper_width, 8.5);
  EXPECT_EQ(kept.units, 0);
}
