// Fonts: the options of the field mask in both stream forms, sync that writes only the changed
// options, the transform's height and rotation, text and binary reading (also the legacy layout
// of old streams), bad option values, and the merge of a font read into the stream's font.
#include "zt_opcode_test_support.h"

namespace {

// This constructor marks every option, as the golden opcodes show: a mask of 0xFFFF and all eleven
// options written. A default ZT_Font has an empty mask.
ZT_Font named_font(const char* name) {
  ZT_String s;
  EXPECT_EQ(s.set_from_ascii(static_cast<int32_t>(std::strlen(name)), name), ZT_Result::Ok);
  return ZT_Font(s);
}

// Takes the font by value so that a temporary can be passed although write needs an object it may
// change.
ZT_Result write_font(ZT_File& file, ZT_Font font) {
  return font.write(file);
}

// A font opcode with the given options after the header of a stream of that version; reads it
// and returns the reader for a look at the current font.
struct Font_Read {
  ZT_Result result = ZT_Result::Ok;
  // Held by pointer so that the reader stays at one address while the Font_Read is returned and
  // moved.
  std::unique_ptr<Zt_Reader> reader;
  // The reference points into the reader, so it is valid only as long as this Font_Read lives.
  const ZT_Font& font() { return reader->file.rendition().font(); }
};

Font_Read read_font(const std::string& header, const std::string& opcode) {
  Font_Read r;
  r.reader = std::make_unique<Zt_Reader>(header + opcode + "(EndOfTVQ)");
  EXPECT_EQ(r.reader->file.handle_next_object(), ZT_Result::Ok);
  // The header has been read by now, so this is the result of the font opcode alone.
  r.result = r.reader->file.handle_next_object();
  return r;
}

const std::string v601 = "(N3R V06.01)";

}  // namespace

TEST(ZtFont, GoldenOpcodes) {
  // Starts from a font with an empty mask. The non-const accessors set their option's bit, so
  // whatever the change touches is exactly what gets written.
  auto with = [](std::function<void(ZT_Font&)> change) {
    return [change](ZT_File& f) {
      ZT_Font font;
      change(font);
      return font.write(f);
    };
  };
  const std::string all_text =
      "\r\n(Font (Name Arial) (Charset ANSI) (Pitch default) (Family unknown) (Style) (Height 1024)"
      " (Rotation 0) (Widthscale 1024) (Spacing 1024) (Oblique 0) (Flags 0))";
  // After the opcode byte come the mask, low byte first, and the marked options in the order of
  // their bits: the name; one byte each for charset, pitch, family and style; four for the height;
  // two each for rotation, width scale, spacing and oblique; four for the flags. The mask has all
  // sixteen bits set although only eleven have an option.
  const std::string all_binary = n3r_bytes({0x06, 0xFF, 0xFF}) + "'Arial'" + n3r_bytes({0, 0, 0, 0}) +
                                 zt_le32(1024) + zt_le16(0) + zt_le16(1024) + zt_le16(1024) + zt_le16(0) +
                                 zt_le32(0);
  zt_check_goldens({
      {"empty mask", false, [](ZT_File& f) { return write_font(f, ZT_Font()); }, "\r\n(Font)"},
      {"empty mask", true, [](ZT_File& f) { return write_font(f, ZT_Font()); }, n3r_bytes({0x06, 0, 0})},
      {"name constructor", false, [](ZT_File& f) { return write_font(f, named_font("Arial")); }, all_text},
      {"name constructor", true, [](ZT_File& f) { return write_font(f, named_font("Arial")); }, all_binary},
      {"height only", false, with([](ZT_Font& x) { x.height().value = 500; }), "\r\n(Font (Height 500))"},
      {"negative height is written positive", false, with([](ZT_Font& x) { x.height().value = -500; }),
       "\r\n(Font (Height 500))"},
      {"negative height is written positive", true, with([](ZT_Font& x) { x.height().value = -500; }),
       n3r_bytes({0x06, 0x20, 0}) + zt_le32(500)},
      {"quoted name and words", false, with([](ZT_Font& x) {
         ZT_String s;
         (void)s.set_from_ascii(9, "Two words");
         x.font_name() = s;
         // 204 has a word, RUSSIAN, and is written as that. The next case uses 5, which has none
         // and goes out as a number.
         x.charset().value = 204;
         x.pitch().value = ZT_Font_Option_Pitch::Fixed;
         x.family().value = ZT_Font_Option_Family::Decorative;
         x.style().bold = x.style().underlined = true;
       }),
       "\r\n(Font (Name 'Two words') (Charset RUSSIAN) (Pitch fixed) (Family decorative) (Style bold "
       "underlined))"},
      {"charset without a word, flags as signed", false, with([](ZT_Font& x) {
         x.charset().value = 5;
         // Text shows the flags as a signed 32-bit number, hence -2, while the oblique value of
         // 65535 stays unsigned.
         x.flags().value = 0xFFFFFFFEu;
         x.oblique().value = 65535;
       }),
       "\r\n(Font (Charset 5) (Oblique 65535) (Flags -2))"},
      {"style and flags bytes", true, with([](ZT_Font& x) {
         // Style is bit 0x010 and flags 0x400, so the mask 0x0410 is stored as 10 04. Italic is 2
         // and underlined 4 in the style byte, together 6.
         x.style().italic = x.style().underlined = true;
         x.flags().value = 0x01020304u;
       }),
       n3r_bytes({0x06, 0x10, 0x04, 0x06}) + zt_le32(0x01020304)},
      {"UTF-16 name", true,
       with([](ZT_Font& x) { (void)x.font_name().name().set_from_unicode(1, u"\u00C9"); }),
       n3r_bytes({0x06, 0x01, 0x00}) + "{" + zt_le32(1) + zt_le16(0xC9) + "}"},
      {"empty name", false, with([](ZT_Font& x) { x.font_name().name().clear(); }), "\r\n(Font (Name ''))"},
      {"bits without options go out with the mask", true,
       [](ZT_File& f) {
         ZT_Font x;
         // Bits 11 and 15 belong to no option, so the mask goes out as it is with nothing after
         // it.
         x.fields = 0x8800;
         return x.write(f);
       },
       n3r_bytes({0x06, 0x00, 0x88})},
  });
}

TEST(ZtFont, WordsWithoutValuesAreRefusedInText) {
  // Each pair has one value without a word, pitch 3 or family 17, next to a value that can be
  // written, so each option is refused on its own account.
  for (auto [pitch, family] : {std::pair{3, 16}, std::pair{2, 17}}) {
    N3r_Memory_Stream stream;
    ZT_File file;
    ASSERT_EQ(n3r_open_writer(file, stream, false), ZT_Result::Ok);
    ZT_Font font;
    font.pitch().value = static_cast<uint8_t>(pitch);
    font.family().value = static_cast<uint8_t>(family);
    EXPECT_EQ(font.write(file), ZT_Result::Internal_Error);
  }
  // The binary form carries any byte.
  zt_check_goldens({{"pitch 3", true,
                     [](ZT_File& f) {
                       ZT_Font x;
                       x.pitch().value = 3;
                       return x.write(f);
                     },
                     n3r_bytes({0x06, 0x04, 0x00, 0x03})}});
}

TEST(ZtFont, SyncWritesOnlyTheChangedOptions) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    N3r_Memory_Stream stream;
    ZT_File file;
    ASSERT_EQ(n3r_open_writer(file, stream, binary), ZT_Result::Ok);
    // A default font equals the one a new stream starts with, so this sync has nothing to write.
    ZT_Font same;
    ASSERT_EQ(same.sync(file), ZT_Result::Ok);
    EXPECT_EQ(n3r_body(stream), "");
    ZT_Font lower;
    lower.height().value = 500;
    lower.charset();  // marked, but the same value
    ASSERT_EQ(lower.sync(file), ZT_Result::Ok);
    EXPECT_EQ(n3r_body(stream),
              binary ? n3r_bytes({0x06, 0x20, 0x00}) + zt_le32(500) : "\r\n(Font (Height 500))");
    // Sync also trims the caller's font: the charset bit set above is gone because its value did
    // not differ from the stream's.
    EXPECT_EQ(lower.fields, 0x020);
    // The const reference matters: the const accessors only read, whereas the others would mark
    // options in the very font being checked.
    const ZT_Font& current = file.rendition().font();
    EXPECT_EQ(current.fields, 0x020);
    EXPECT_EQ(current.height().value, 500);
    EXPECT_TRUE(current.compare(lower));
    ASSERT_EQ(lower.sync(file), ZT_Result::Ok);  // now equal: nothing more
    // The sizes are those of a single opcode, 1 + 2 + 4 bytes in binary and 21 characters in text,
    // so the last sync added nothing.
    EXPECT_EQ(n3r_body(stream).size(), binary ? 7u : 21u);
  }
}

TEST(ZtFont, TargetFontIsWrittenBeforeText) {
  // The target rendition's font goes out through the rendition's sync like any attribute.
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, false), ZT_Result::Ok);
  // The accessor marks the spacing while setting it. Only this option differs from the stream's
  // font, so the expected opcode has no other.
  file.target_rendition().font().spacing().value = 900;
  ASSERT_EQ(file.target_rendition().sync(file, 0x1000u), ZT_Result::Ok);
  EXPECT_EQ(n3r_body(stream), "\r\n(Font (Spacing 900))");
}

TEST(ZtFont, TransformScalesHeightAndTurnsRotationOnce) {
  auto transformed = [](ZT_File& f) {
    f.heuristics().apply_transform = true;
    f.heuristics().transform.rotation = 90;
    f.heuristics().transform.y_scale = 2.5;
  };
  // A full turn is 65536 units, so 90 degrees add 16384 and a rotation of 100 is written as 16484.
  // The first font gets its rotation even with the bit cleared; after that it is written only when
  // marked. The third opcode shows 16484 again and not 32868, so the turn is not added up in the
  // font from write to write.
  zt_check_goldens({
      {"forced rotation, then only with its bit", false,
       [&](ZT_File& f) {
         transformed(f);
         ZT_Font font;
         font.rotation().value = 100;
         // Setting the value has just marked the option. Clearing the mask shows that the
         // transform alone brings the rotation into the first opcode.
         font.fields = 0;
         ZT_TRY(font.write(f));
         font.fields = 0;
         ZT_TRY(font.write(f));
         // Called only to set the rotation bit; the value is still 100.
         font.rotation();
         return font.write(f);
       },
       "\r\n(Font (Rotation 16484))\r\n(Font)\r\n(Font (Rotation 16484))"},
      {"height scaled and truncated", true,
       [&](ZT_File& f) {
         transformed(f);
         f.heuristics().transform.rotation = -360;  // -4 quarter turns: a whole turn back
         ZT_Font font;
         // -201 times 2.5 is -502.5. The sign is dropped and the fraction cut off, which gives
         // 502.
         font.height().value = -201;
         font.rotation().value = 7;
         return font.write(f);
       },
       n3r_bytes({0x06, 0x60, 0x00}) + zt_le32(502) + zt_le16(7)},
  });
  // Reading scales the height the same way and leaves the rotation alone.
  Zt_Reader r(v601 + "(Font (Height 100) (Rotation 5))(EndOfTVQ)", [&](ZT_File& f) { transformed(f); });
  ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
  ASSERT_EQ(r.file.handle_next_object(), ZT_Result::Ok);
  EXPECT_EQ(r.file.rendition().font().height().value, 250);
  EXPECT_EQ(r.file.rendition().font().rotation().value, 5);
}

TEST(ZtFont, ReadingTextOptions) {
  {
    // An unknown option with two operands is skipped; the mask has the two known ones.
    Font_Read r = read_font(v601, "(Font (Name Courier) (Colour 1 2) (Height 77))");
    ASSERT_EQ(r.result, ZT_Result::Ok);
    // Name is bit 0x001 and height 0x020; the unknown option leaves no trace in the mask.
    EXPECT_EQ(r.font().fields, 0x021);
    EXPECT_TRUE(r.font().font_name().name() == "Courier");
    EXPECT_EQ(r.font().height().value, 77);
    EXPECT_EQ(r.font().charset().value, 1);  // untouched default
  }
  struct Case {
    const char* opcode;
    ZT_Result result;
    // Meaningful only in the rows that expect Ok.
    int charset, pitch, family;
  };
  // Numbers must fit a byte: 300, 256 and -1 are refused. A word is matched with its case, and one
  // that is not known stores 0 instead of keeping the default, as Klingon and the capitalised
  // Fixed do. Of 12abc the leading number counts, and an extra operand after a known word is
  // passed over.
  const Case cases[] = {
      {"(Font (Charset 300))", ZT_Result::Corrupt_Data, 0, 0, 0},
      {"(Font (Charset -1))", ZT_Result::Corrupt_Data, 0, 0, 0},
      {"(Font (Charset Klingon) (Pitch Fixed) (Family swiss))", ZT_Result::Ok, 0, 0, 32},
      {"(Font (Charset 12abc) (Pitch fixed) (Family 48))", ZT_Result::Ok, 12, 1, 48},
      {"(Font (Charset OEM) (Pitch variable extra) (Family decorative))", ZT_Result::Ok, 255, 2, 80},
      {"(Font (Pitch 256))", ZT_Result::Corrupt_Data, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opcode);
    Font_Read r = read_font(v601, c.opcode);
    ASSERT_EQ(r.result, c.result);
    if (c.result != ZT_Result::Ok) continue;
    EXPECT_EQ(r.font().charset().value, c.charset);
    EXPECT_EQ(r.font().pitch().value, c.pitch);
    EXPECT_EQ(r.font().family().value, c.family);
  }
  {
    // Only plain words directly inside the option count: the nested bold is skipped with its
    // parentheses and the capitalised Bold is not recognised, yet reading goes on to underlined.
    // 65535 is the largest rotation accepted, as the refusal of 65536 below shows.
    Font_Read r = read_font(v601, "(Font (Style italic (nested bold) Bold underlined) (Rotation 65535))");
    ASSERT_EQ(r.result, ZT_Result::Ok);
    const ZT_Font_Option_Style& style = r.font().style();
    EXPECT_FALSE(style.bold);
    EXPECT_TRUE(style.italic);
    EXPECT_TRUE(style.underlined);
    EXPECT_EQ(r.font().rotation().value, 65535);
  }
  EXPECT_EQ(read_font(v601, "(Font (Rotation 65536))").result, ZT_Result::Corrupt_Data);
  // The count of 3 claims six bytes where the string has only two, so it would run over the
  // closing brace and parentheses into the next opcode.
  EXPECT_EQ(read_font(v601, "(Font (Style {" + zt_le32(3) + zt_le16(0x101) + "}))").result,
            ZT_Result::Corrupt_Data);
}

TEST(ZtFont, LegacyLayoutBeforeVersion31) {
  // Name "Ab", style bold, charset 2, pitch-and-family 0x31 (fixed, swiss).
  const std::string legacy = n3r_bytes({0x06, 2, 'A', 'b', 0x01}) + zt_le32(2) + zt_le32(0x31);
  Font_Read old = read_font("(TVQ V00.30)", legacy);
  ASSERT_EQ(old.result, ZT_Result::Ok);
  // Name, charset, pitch, family and style, the five options the old layout has, are marked as if
  // a mask had named them.
  EXPECT_EQ(old.font().fields, 0x1F);
  EXPECT_TRUE(old.font().font_name().name() == "Ab");
  EXPECT_TRUE(old.font().style().bold);
  EXPECT_EQ(old.font().charset().value, 2);
  EXPECT_EQ(old.font().pitch().value, 1);
  EXPECT_EQ(old.font().family().value, 48);
  // From 0.31 the same bytes are a mask (0x4102: charset, spacing and a bit of no option) and
  // raw values.
  Font_Read newer = read_font("(TVQ V00.31)", legacy);
  ASSERT_EQ(newer.result, ZT_Result::Ok);
  // Here the length 2 and the letter A (0x41) become the mask 0x4102. The charset takes the letter
  // b, 0x62, and the spacing the next two bytes, 01 02, low byte first.
  EXPECT_EQ(newer.font().fields, 0x4102);
  EXPECT_EQ(newer.font().charset().value, 0x62);
  EXPECT_EQ(newer.font().spacing().value, 0x0201);
  EXPECT_TRUE(newer.font().font_name().name() == "Arial");
  // A legacy charset beyond a byte is refused.
  EXPECT_EQ(read_font("(TVQ V00.30)", n3r_bytes({0x06, 1, 'A', 0}) + zt_le32(256) + zt_le32(0)).result,
            ZT_Result::Corrupt_Data);
}

TEST(ZtFont, ReadMergesOnlyThePresentOptions) {
  // A text font and then a binary one. The mask 0x0020 of the second names only the height.
  Zt_Reader r(v601 + "(Font (Height 10) (Flags 3))" + n3r_bytes({0x06, 0x20, 0x00}) + zt_le32(20) +
              "(EndOfTVQ)");
  ZT_File& file = r.file;
  ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);
  ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);
  ASSERT_EQ(file.handle_next_object(), ZT_Result::Ok);
  const ZT_Font& font = file.rendition().font();
  EXPECT_EQ(font.height().value, 20);
  EXPECT_EQ(font.flags().value, 3u);
  // The mask is that of the last opcode read and not a union with earlier ones, although the flags
  // from the first opcode are still in force.
  EXPECT_EQ(font.fields, 0x020);
  EXPECT_TRUE(font.font_name().name() == "Arial");
}

TEST(ZtFont, SkipLandsOnTheNextOpcode) {
  zt_expect_skip_lands_on_the_next_opcode("(Font (Name 'a)b') (Height 3))");
  // A binary font has neither a total size nor a closing character, so a skip has to follow the
  // mask: 0x0021 means a name, quoted here with a blank in it, and then four bytes of height.
  zt_expect_skip_lands_on_the_next_opcode(n3r_bytes({0x06, 0x21, 0x00}) + "'x y'" + zt_le32(9));
  zt_expect_skip_lands_on_the_next_opcode(n3r_bytes({0x06, 0x01, 0x00}) + "{" + zt_le32(1) + zt_le16(0xC9) +
                                          "}");
}

TEST(ZtFont, ReadBackInEveryChunking) {
  for (bool binary : {true, false}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    const std::string bytes = zt_write_stream(binary, [](ZT_File& f) {
      EXPECT_EQ(write_font(f, named_font("Helvetica Neue")), ZT_Result::Ok);
      ZT_Font changed;
      (void)changed.font_name().name().set_from_unicode(2, u"\u00C9t");
      changed.style().bold = true;
      // Too large for 16 bits, and negative, so it has to come back as 70000 from the four-byte
      // field. The rotation of 40000 likewise only fits its two bytes as an unsigned number.
      changed.height().value = -70000;
      changed.rotation().value = 40000;
      changed.width_scale().value = 800;
      // Text writes this as -2147483647, and reading has to turn it back into 2147483649.
      changed.flags().value = 0x80000001u;
      EXPECT_EQ(changed.write(f), ZT_Result::Ok);
      EXPECT_EQ(write_font(f, ZT_Font()), ZT_Result::Ok);
    });
    const N3r_Read_Result read = zt_read_in_every_chunking(bytes);
    // Each line describes the opcode's own font, not the merged one: the empty third font has the
    // default height of 1000 right after one of 70000. The second mask, 1265 or 0x4F1, marks name,
    // style, height, rotation, width scale and flags, and is the same in both forms because every
    // bit in it has an option.
    const std::vector<std::string> expected = {
        "16",
        // The text form carries no mask: the bits of the options read.
        std::string("69 fields ") + (binary ? "65535" : "2047") +
            " 'Helvetica Neue' 0 0 0 000 1024 0 1024 1024 0 0",
        "69 fields 1265 'It' 1 2 16 100 70000 40000 800 1024 0 2147483649",
        "69 fields 0 'Arial' 1 2 16 000 1000 0 1024 1024 0 0"};
    EXPECT_EQ(read.objects, expected);
  }
}

TEST(ZtFont, DamagedFontsEndCleanly) {
  // Cut short anywhere: every delivery ends the same way, with a failure, never waiting.
  const std::string whole =
      zt_write_stream(true, [](ZT_File& f) { (void)write_font(f, named_font("Arial")); });
  const std::string text =
      zt_write_stream(false, [](ZT_File& f) { (void)write_font(f, named_font("Arial")); });
  // The header takes twelve characters, so a cut at 13 already leaves a byte after it. The upper
  // limit drops at least the last twelve bytes, more than the ten of the closing opcode, so no cut
  // leaves a complete stream.
  for (const std::string& bytes : {whole, text})
    for (size_t cut = 13; cut + 11 < bytes.size(); cut += 3) {
      SCOPED_TRACE(cut);
      const std::string damaged = bytes.substr(0, cut);
      // An empty schedule delivers everything in one piece. Its result is the yardstick for the
      // chunked deliveries below, which must neither end differently nor go on asking for more
      // data.
      const N3r_Read_Result at_once = n3r_read_chunked(damaged, {});
      EXPECT_NE(at_once.last, ZT_Result::Ok);
      EXPECT_NE(at_once.last, ZT_Result::End_Of_Stream);
      for (auto schedule : n3r_schedules(damaged.size())) {
        const N3r_Read_Result read = n3r_read_chunked(damaged, schedule);
        EXPECT_FALSE(read.waited_forever);
        EXPECT_EQ(read.last, at_once.last);
      }
    }
  // Nothing is cut off here; the option's value alone, beyond a byte, makes the reading fail.
  N3R_EXPECT_ENDS_CLEANLY(v601 + "(Font (Charset 999))(EndOfTVQ)", ZT_Result::Corrupt_Data);
}
