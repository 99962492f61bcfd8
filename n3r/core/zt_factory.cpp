// The object factory: the one place where opcodes map to classes (single bytes by value, some by
// the stream version or the current fill; extended ASCII opcodes by their whole name; extended
// binary opcodes by their code), and where every opcode is counted in the file's statistics.
#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/zt_file.h"
#include "opcodes/zt_all_classes.h"

namespace {

// One key per class of the class table; the factory's tables name classes by key.
enum class Key {
#define ZT_CLASS_KEY(name, id, type) name,
  ZT_ACTION_CLASSES(ZT_CLASS_KEY)
#undef ZT_CLASS_KEY
  // Choices made when the opcode is met.
  By_Fill_Polygon,  // ZT_Polygon while the fill is on, else ZT_Polyline
  By_Fill_Ellipse,  // ZT_Filled_Ellipse while the fill is on, else ZT_Outline_Ellipse
  By_Version_Macro_Index,
  By_Version_Macro_Draw,
  By_Version_Macro_Scale,
  None,
};

static_assert(static_cast<int>(Key::None) <= ZT_Object_Store::slots, "a store slot per class");

// The classes met most often in drawings, each of whose members has an initializer: they are
// made without zeroing their storage first (see ZT_Object_Store::make).
template <class T, class... Classes>
constexpr bool one_of = (std::is_same_v<T, Classes> || ...);
template <class T>
constexpr bool fully_initialized = one_of<T, ZT_Polyline, ZT_Polygon, ZT_Origin, ZT_Text, ZT_Outline_Ellipse,
                                          ZT_Filled_Ellipse, ZT_Color, ZT_Fill, ZT_Layer>;

// Classes are made with their default constructor; the two whose opcode code chooses a form
// take the code.
template <class T>
std::unique_ptr<ZT_Object> make_one(ZT_Object_Store& store, int slot, int32_t) {
  return store.make<T, fully_initialized<T>>(slot);
}
template <>
std::unique_ptr<ZT_Object> make_one<ZT_BlockRef>(ZT_Object_Store& store, int slot, int32_t code) {
  return store.make<ZT_BlockRef>(slot, code);
}
template <>
std::unique_ptr<ZT_Object> make_one<ZT_Compressed_Data_Moniker>(ZT_Object_Store& store, int slot,
                                                                int32_t code) {
  return store.make<ZT_Compressed_Data_Moniker>(slot, code);
}

// Inlined into the factory, so each class is made in place without a call.
[[gnu::always_inline]] inline std::unique_ptr<ZT_Object> make(ZT_Object_Store& store, Key key, int32_t code) {
  const int slot = static_cast<int>(key);
  switch (key) {
#define ZT_CLASS_MAKE(name, id, type) \
  case Key::name:                     \
    return make_one<name>(store, slot, code);
    ZT_ACTION_CLASSES(ZT_CLASS_MAKE)
#undef ZT_CLASS_MAKE
    default:
      return nullptr;
  }
}

struct Named {
  const char* name;
  Key key;
  int kind;
};

// The extended ASCII opcodes, compared on the whole token ("(" included).
const Named ascii_opcodes[] = {
    {"(Author", Key::ZT_Author, 256},
    {"(Alignment", Key::ZT_Alignment, 328},
    {"(AttributeURL", Key::ZT_Attribute_URL, 387},
    {"(Background", Key::ZT_Background, 257},
    {"(BlockMeaning", Key::ZT_Block_Meaning, 321},
    {"(BlockRef", Key::ZT_BlockRef, 351},
    {"(Circle", Key::By_Fill_Ellipse, 258},
    {"(CodePage", Key::ZT_Code_Page, 266},
    {"(Color", Key::ZT_Color, 260},
    {"(ColorMap", Key::ZT_Color_Map, 261},
    {"(Contour", Key::ZT_Contour_Set, 259},
    {"(ContrastColor", Key::ZT_Contrast_Color, 385},
    {"(Copyright", Key::ZT_Copyright, 263},
    {"(Created", Key::ZT_Creation_Time, 265},
    {"(Creator", Key::ZT_Creator, 264},
    {"(DashPattern", Key::ZT_Dash_Pattern, 267},
    {"(Delineate", Key::ZT_Delineate, 379},
    {"(Description", Key::ZT_Description, 269},
    {"(Directory", Key::ZT_Directory, 353},
    {"(Ellipse", Key::By_Fill_Ellipse, 270},
    {"(Embed", Key::ZT_Embed, 271},
    {"(Embedded_Font", Key::ZT_Embedded_Font, 319},
    {"(Encryption", Key::ZT_Encryption, 324},
    {"(EndOfTVQ", Key::ZT_End_Of_TVQ, 272},
    {"(FillPattern", Key::ZT_Fill_Pattern, 315},
    {"(Font", Key::ZT_Font, 273},
    {"(FontExtension", Key::ZT_Font_Extension, 362},
    {"(GourLine", Key::ZT_Gouraud_Polyline, 367},
    {"(Gouraud", Key::ZT_Gouraud_Polytriangle, 364},
    {"(Group4PNGImage", Key::ZT_PNG_Group4_Image, 307},
    {"(GroupBegin", Key::ZT_Group_Begin, 313},
    {"(GroupEnd", Key::ZT_Group_End, 314},
    {"(Guid", Key::ZT_Guid, 332},
    {"(GuidList", Key::ZT_Guid_List, 361},
    {"(Image", Key::ZT_Image, 274},
    {"(InkedArea", Key::ZT_Inked_Area, 316},
    {"(Keywords", Key::ZT_Keywords, 275},
    {"(Layer", Key::ZT_Layer, 276},
    {"(LinePattern", Key::ZT_Line_Pattern, 277},
    {"(LineStyle", Key::ZT_Line_Style, 279},
    {"(LineWeight", Key::ZT_Line_Weight, 278},
    {"(LinesOverwrite", Key::ZT_Merge_Control, 308},
    {"(Macro", Key::ZT_Macro_Definition, 370},
    {"(Modified", Key::ZT_Modification_Time, 280},
    {"(N3R V", Key::ZT_TVQ_Header, 268},
    {"(NamedView", Key::ZT_Named_View, 281},
    {"(Node", Key::ZT_Object_Node, 366},
    {"(Orientation", Key::ZT_Orientation, 326},
    {"(Overpost", Key::ZT_Overpost, 378},
    {"(PenPat_Options", Key::ZT_PenPat_Options, 357},
    {"(PenPattern", Key::ZT_Pen_Pattern, 357},
    {"(PlotInfo", Key::ZT_Plot_Info, 282},
    {"(PlotOptimized", Key::ZT_Plot_Optimized, 312},
    {"(Projection", Key::ZT_Projection, 283},
    {"(Psswd", Key::ZT_Password, 329},
    {"(SignData", Key::ZT_SignData, 359},
    {"(SourceCreated", Key::ZT_Source_Creation_Time, 284},
    {"(SourceFilename", Key::ZT_Source_Filename, 286},
    {"(SourceModified", Key::ZT_Source_Modification_Time, 285},
    {"(Subject", Key::ZT_Subject, 304},
    {"(TVQ V", Key::ZT_TVQ_Header, 268},
    {"(Text", Key::ZT_Text, 287},
    {"(TextBackground", Key::ZT_Text_Background, 376},
    {"(TextHAlign", Key::ZT_Text_HAlign, 372},
    {"(TextVAlign", Key::ZT_Text_VAlign, 374},
    {"(Time", Key::ZT_FileTime, 334},
    {"(Title", Key::ZT_Title, 303},
    {"(TrustedFontList", Key::ZT_Trusted_Font_List, 320},
    {"(URL", Key::ZT_URL, 288},
    {"(Units", Key::ZT_Units, 289},
    {"(UserData", Key::ZT_UserData, 355},
    {"(UserFillPattern", Key::ZT_User_Fill_Pattern, 381},
    {"(UserHatchPattern", Key::ZT_User_Hatch_Pattern, 383},
    {"(View", Key::ZT_View, 291},
    {"(Viewport", Key::ZT_Viewport, 290},
};

// The row of a whole token, by binary search over the rows in name order.
const Named* find_ascii_opcode(const char* token) {
  static const std::vector<const Named*> by_name = [] {
    std::vector<const Named*> rows;
    for (const Named& row : ascii_opcodes) rows.push_back(&row);
    std::sort(rows.begin(), rows.end(),
              [](const Named* a, const Named* b) { return std::strcmp(a->name, b->name) < 0; });
    return rows;
  }();
  const auto at =
      std::lower_bound(by_name.begin(), by_name.end(), token,
                       [](const Named* row, const char* t) { return std::strcmp(row->name, t) < 0; });
  return at != by_name.end() && std::strcmp((*at)->name, token) == 0 ? *at : nullptr;
}

// "(Comment" matches every token that begins with it.
constexpr Named comment_opcode = {"(Comment", Key::ZT_Comments, 262};

struct Coded {
  uint16_t first;
  uint16_t last;
  Key key;
  int kind;  // of the first code; image codes 2-8 count as 294-300
};

const Coded binary_opcodes[] = {
    {0x0001, 0x0001, Key::ZT_Color_Map, 293},
    {0x0002, 0x0008, Key::ZT_Image, 294},
    {0x0009, 0x0009, Key::ZT_PNG_Group4_Image, 306},
    {0x000C, 0x000C, Key::ZT_PNG_Group4_Image, 305},
    {0x000D, 0x000D, Key::ZT_PNG_Group4_Image, 317},
    {0x0010, 0x0011, Key::ZT_Compressed_Data_Moniker, 301},
    {0x0123, 0x0123, Key::ZT_Compressed_Data_Moniker, 301},
    {0x013E, 0x013E, Key::ZT_Embedded_Font, 318},
    {0x0142, 0x0142, Key::ZT_Block_Meaning, 322},
    {0x0143, 0x0143, Key::ZT_Encryption, 323},
    {0x0145, 0x0145, Key::ZT_Orientation, 325},
    {0x0147, 0x0147, Key::ZT_Alignment, 327},
    {0x014A, 0x014A, Key::ZT_Guid, 330},
    {0x014B, 0x014B, Key::ZT_Password, 331},
    {0x014D, 0x014D, Key::ZT_FileTime, 333},
    {0x014F, 0x015E, Key::ZT_BlockRef, 350},
    {0x0160, 0x0160, Key::ZT_Directory, 352},
    {0x0162, 0x0162, Key::ZT_UserData, 354},
    {0x0164, 0x0164, Key::ZT_Pen_Pattern, 356},
    {0x0166, 0x0166, Key::ZT_SignData, 358},
    {0x0168, 0x0168, Key::ZT_Guid_List, 360},
    {0x0171, 0x0171, Key::ZT_Macro_Definition, 369},
    {0x0173, 0x0173, Key::ZT_Text_HAlign, 371},
    {0x0175, 0x0175, Key::ZT_Text_VAlign, 373},
    {0x0177, 0x0177, Key::ZT_Text_Background, 375},
    {0x0179, 0x0179, Key::ZT_Overpost, 377},
    {0x017C, 0x017C, Key::ZT_Delineate, 380},
    {0x017E, 0x017E, Key::ZT_User_Fill_Pattern, 382},
    {0x0180, 0x0180, Key::ZT_User_Hatch_Pattern, 384},
    {0x0182, 0x0182, Key::ZT_Contrast_Color, 386},
};

constexpr Key single_byte_class(uint8_t byte) {
  switch (byte) {
    case 0x02:
    case 'B':
    case 'b':
      return Key::ZT_Unknown;
    case 0x03:
    case 'C':
    case 'c':
      return Key::ZT_Color;
    case 0x06:
      return Key::ZT_Font;
    case 0x07:
    case 'g':
      return Key::ZT_Gouraud_Polytriangle;
    case 0x0B:
    case 'k':
      return Key::ZT_Contour_Set;
    case 0x0C:
    case 'L':
    case 'l':
      return Key::ZT_Polyline;
    case 0x0E:
    case 'N':
    case 'n':
      return Key::ZT_Object_Node;
    case 0x10:
    case 'P':
    case 'p':
      return Key::By_Fill_Polygon;
    case 0x11:
    case 'q':
      return Key::ZT_Gouraud_Polyline;
    case 0x12:
    case 'E':
    case 'R':
    case 'e':
    case 'r':
    case 0x92:
      return Key::By_Fill_Ellipse;
    case 0x14:
    case 'T':
    case 't':
      return Key::ZT_Polytriangle;
    case 0x17:
      return Key::ZT_Line_Weight;
    case 0x18:
    case 'x':
      return Key::ZT_Text;
    case 'F':
    case 'f':
      return Key::ZT_Fill;
    case 'G':
      return Key::By_Version_Macro_Index;
    case 'M':
    case 'm':
    case 0x8D:
      return Key::By_Version_Macro_Draw;
    case 'O':
      return Key::ZT_Origin;
    case 'S':
    case 's':
      return Key::By_Version_Macro_Scale;
    case 'V':
    case 'v':
      return Key::ZT_Visibility;
    case 0xAC:
      return Key::ZT_Layer;
    case 0xCC:
      return Key::ZT_Line_Pattern;
    default:
      return Key::None;
  }
}

// The class of every single byte, looked up instead of switched on.
struct Single_Byte_Classes {
  Key keys[256];
  constexpr Single_Byte_Classes() : keys() {
    for (int byte = 0; byte < 256; ++byte) keys[byte] = single_byte_class(static_cast<uint8_t>(byte));
  }
};
constexpr Single_Byte_Classes single_byte_classes;

void count(ZT_File& file, int kind) {
  if (ZT_File_Stats* statistics = file.statistics())
    statistics->count(kind, static_cast<uint32_t>(file.bytes_read_at_object_start()));
}

}  // namespace

namespace {

// The class and statistics kind of an extended opcode, out of the single bytes' way.
[[gnu::noinline]] Key extended_ascii_class(const char* token, int& kind) {
  if (const Named* row = find_ascii_opcode(token)) {
    kind = row->kind;
    return row->key;
  }
  if (std::strncmp(token, comment_opcode.name, 8) == 0) {
    kind = comment_opcode.kind;
    return comment_opcode.key;
  }
  kind = 292;
  return Key::ZT_Unknown;
}

[[gnu::noinline]] Key extended_binary_class(int32_t code, int& kind) {
  for (const Coded& row : binary_opcodes)
    if (code >= row.first && code <= row.last) {
      kind = row.key == Key::ZT_Image ? row.kind + (code - row.first) : row.kind;
      return row.key;
    }
  kind = 302;
  return Key::ZT_Unknown;
}

}  // namespace

ZT_Result ZT_Opcode::create_object(ZT_Rendition& rendition, ZT_File& file,
                                   std::unique_ptr<ZT_Object>& object) const {
  object.reset();
  Key key = Key::None;
  int kind = 0;
  int32_t code = 0;
  if (m_form == Single_Byte) {
    kind = m_token[0];
    key = single_byte_classes.keys[m_token[0]];
  } else if (m_form == Extended_ASCII) {
    key = extended_ascii_class(text(), kind);
  } else if (m_form == Extended_Binary) {
    code = binary_code();
    key = extended_binary_class(code, kind);
  } else {
    return ZT_Result::Internal_Error;
  }
  count(file, kind);
  if (key == Key::None) return ZT_Result::Unknown_Opcode;
  // The fill and the stream version are looked at (the fill without marking it changed) only
  // by the opcodes they choose for.
  const auto fill = [&] { return std::as_const(rendition).fill().fill(); };
  const auto macros = [&] { return file.stream_version() >= 601; };
  switch (key) {
    case Key::By_Fill_Polygon:
      key = fill() ? Key::ZT_Polygon : Key::ZT_Polyline;
      break;
    case Key::By_Fill_Ellipse:
      key = fill() ? Key::ZT_Filled_Ellipse : Key::ZT_Outline_Ellipse;
      break;
    case Key::By_Version_Macro_Index:
      key = macros() ? Key::ZT_Macro_Index : Key::ZT_Marker_Symbol;
      break;
    case Key::By_Version_Macro_Draw:
      key = macros() ? Key::ZT_Macro_Draw : Key::ZT_Polymarker;
      break;
    case Key::By_Version_Macro_Scale:
      key = macros() ? Key::ZT_Macro_Scale : Key::ZT_Marker_Size;
      break;
    default:
      break;
  }
  object = make(file.object_store(), key, code);
  return object ? ZT_Result::Ok : ZT_Result::Out_Of_Memory;
}
