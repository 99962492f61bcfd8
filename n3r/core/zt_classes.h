// The one table of N3R object classes. Every class that the read loop hands to an action
// callback is a row of ZT_ACTION_CLASSES, in the order of the file's action callbacks
// (alphabetical by class name); ZT_OTHER_CLASSES lists the object classes without a callback
// (bases, lists and options). Object ids, object types, the action callbacks of ZT_File and the
// object factory's constructors are generated from these rows: a new class needs one row here
// (if it is not in the table yet) and its own header listed in zt_all_classes.h.
#pragma once

// X(class, object id, object type)
#define ZT_ACTION_CLASSES(X)                     \
  X(ZT_Alignment, 92, Definition)                \
  X(ZT_Attribute_URL, 116, Attribute)            \
  X(ZT_Author, 2, Informational)                 \
  X(ZT_Background, 3, Attribute)                 \
  X(ZT_Block_Meaning, 89, Definition)            \
  X(ZT_BlockRef, 96, Attribute)                  \
  X(ZT_Code_Page, 4, Attribute)                  \
  X(ZT_Color, 5, Attribute)                      \
  X(ZT_Color_Map, 6, Attribute)                  \
  X(ZT_Comments, 7, Informational)               \
  X(ZT_Compressed_Data_Moniker, 8, Compression)  \
  X(ZT_Contour_Set, 9, Drawable)                 \
  X(ZT_Contrast_Color, 115, Attribute)           \
  X(ZT_Copyright, 10, Informational)             \
  X(ZT_Creation_Time, 12, Definition)            \
  X(ZT_Creator, 11, Informational)               \
  X(ZT_Dash_Pattern, 13, Attribute)              \
  X(ZT_Delineate, 112, Attribute)                \
  X(ZT_Description, 14, Informational)           \
  X(ZT_Directory, 97, Structure)                 \
  X(ZT_TVQ_Header, 16, Structure)                \
  X(ZT_Embed, 17, Definition)                    \
  X(ZT_Embedded_Font, 18, Structure)             \
  X(ZT_Encryption, 90, Definition)               \
  X(ZT_End_Of_TVQ, 19, Structure)                \
  X(ZT_FileTime, 95, Informational)              \
  X(ZT_Fill, 20, Attribute)                      \
  X(ZT_Fill_Pattern, 21, Attribute)              \
  X(ZT_Filled_Ellipse, 22, Drawable)             \
  X(ZT_Font, 69, Attribute)                      \
  X(ZT_Font_Extension, 102, Attribute)           \
  X(ZT_Gouraud_Polyline, 23, Drawable)           \
  X(ZT_Gouraud_Polytriangle, 24, Drawable)       \
  X(ZT_Group_Begin, 87, Structure)               \
  X(ZT_Group_End, 88, Structure)                 \
  X(ZT_Guid, 94, Definition)                     \
  X(ZT_Guid_List, 101, Structure)                \
  X(ZT_Image, 25, Drawable)                      \
  X(ZT_Inked_Area, 26, Attribute)                \
  X(ZT_Keywords, 27, Informational)              \
  X(ZT_Layer, 28, Attribute)                     \
  X(ZT_Line_Pattern, 32, Attribute)              \
  X(ZT_Line_Style, 33, Attribute)                \
  X(ZT_Line_Weight, 35, Attribute)               \
  X(ZT_Macro_Definition, 104, Definition)        \
  X(ZT_Macro_Draw, 105, Drawable)                \
  X(ZT_Macro_Index, 107, Attribute)              \
  X(ZT_Macro_Scale, 106, Attribute)              \
  X(ZT_Marker_Size, 36, Attribute)               \
  X(ZT_Marker_Symbol, 37, Attribute)             \
  X(ZT_Merge_Control, 38, Attribute)             \
  X(ZT_Modification_Time, 41, Definition)        \
  X(ZT_Named_View, 42, Definition)               \
  X(ZT_Object_Node, 45, Attribute)               \
  X(ZT_Orientation, 91, Definition)              \
  X(ZT_Origin, 48, Drawable)                     \
  X(ZT_Outline_Ellipse, 49, Drawable)            \
  X(ZT_Overpost, 111, Definition)                \
  X(ZT_Password, 93, Definition)                 \
  X(ZT_Pen_Pattern, 99, Attribute)               \
  X(ZT_PenPat_Options, 103, Attribute)           \
  X(ZT_Plot_Info, 50, Definition)                \
  X(ZT_Plot_Optimized, 86, Attribute)            \
  X(ZT_PNG_Group4_Image, 85, Drawable)           \
  X(ZT_Polygon, 51, Drawable)                    \
  X(ZT_Polyline, 52, Drawable)                   \
  X(ZT_Polymarker, 53, Drawable)                 \
  X(ZT_Polytriangle, 54, Drawable)               \
  X(ZT_Projection, 55, Attribute)                \
  X(ZT_SignData, 100, Structure)                 \
  X(ZT_Source_Creation_Time, 56, Definition)     \
  X(ZT_Source_Filename, 57, Informational)       \
  X(ZT_Source_Modification_Time, 58, Definition) \
  X(ZT_Subject, 59, Informational)               \
  X(ZT_Text, 60, Drawable)                       \
  X(ZT_Text_Background, 108, Attribute)          \
  X(ZT_Text_HAlign, 109, Attribute)              \
  X(ZT_Text_VAlign, 110, Attribute)              \
  X(ZT_Title, 61, Informational)                 \
  X(ZT_Trusted_Font_List, 44, Definition)        \
  X(ZT_Units, 62, Definition)                    \
  X(ZT_Unknown, 0, Unrecognised)                 \
  X(ZT_URL, 63, Attribute)                       \
  X(ZT_UserData, 98, Structure)                  \
  X(ZT_User_Fill_Pattern, 113, Attribute)        \
  X(ZT_User_Hatch_Pattern, 114, Attribute)       \
  X(ZT_View, 65, Attribute)                      \
  X(ZT_Viewport, 66, Attribute)                  \
  X(ZT_Visibility, 68, Attribute)

#define ZT_OTHER_CLASSES(X)                        \
  X(ZT_Informational, 0, Informational)            \
  X(ZT_Object_Stream, 0, Unrecognised)             \
  X(ZT_Pattern_Scale, 47, Option)                  \
  X(ZT_Text_Option_Scoring, 47, Option)            \
  X(ZT_Layer_List, 29, Definition)                 \
  X(ZT_Named_View_List, 43, Definition)            \
  X(ZT_Object_Node_List, 46, Definition)           \
  X(ZT_URL_List, 64, Definition)                   \
  X(ZT_Viewport_Option_Viewport_Units, 67, Option) \
  X(ZT_Font_Option_Font_Name, 70, Option)          \
  X(ZT_Font_Option_Charset, 71, Option)            \
  X(ZT_Font_Option_Pitch, 72, Option)              \
  X(ZT_Font_Option_Family, 73, Option)             \
  X(ZT_Font_Option_Style, 74, Option)              \
  X(ZT_Font_Option_Height, 75, Option)             \
  X(ZT_Font_Option_Rotation, 76, Option)           \
  X(ZT_Font_Option_Width_Scale, 77, Option)        \
  X(ZT_Font_Option_Spacing, 78, Option)            \
  X(ZT_Font_Option_Oblique, 79, Option)            \
  X(ZT_Font_Option_Flags, 80, Option)              \
  X(ZT_Text_Option_Overscore, 81, Option)          \
  X(ZT_Text_Option_Underscore, 82, Option)         \
  X(ZT_Text_Option_Bounds, 83, Option)             \
  X(ZT_Text_Option_Reserved, 84, Option)

// Forward declarations of every class of the table.
#define ZT_FORWARD_DECLARE_CLASS(name, id, type) class name;
ZT_ACTION_CLASSES(ZT_FORWARD_DECLARE_CLASS)
ZT_OTHER_CLASSES(ZT_FORWARD_DECLARE_CLASS)
#undef ZT_FORWARD_DECLARE_CLASS

// Object ids by class name: ZT_Id::ZT_Polyline == 52.
namespace ZT_Id {
#define ZT_DEFINE_CLASS_ID(name, id, type) inline constexpr int name = id;
ZT_ACTION_CLASSES(ZT_DEFINE_CLASS_ID)
ZT_OTHER_CLASSES(ZT_DEFINE_CLASS_ID)
#undef ZT_DEFINE_CLASS_ID
}  // namespace ZT_Id

// The action dispatch of each class: calls the file's action callback for the class. Every
// class's `process` calls this; it is defined once for all rows in zt_file.cpp.
class ZT_File;
class ZT_Result;
#define ZT_DECLARE_DISPATCH(name, id, type) ZT_Result zt_dispatch_action(name& object, ZT_File& file);
ZT_ACTION_CLASSES(ZT_DECLARE_DISPATCH)
#undef ZT_DECLARE_DISPATCH
