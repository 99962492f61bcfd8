// The chunk-size harness of the N3R reader: reads one stream delivered in many ways (all at
// once, in chunks of 1, 2, 3, 5, 7 and 13 bytes, on a seeded random schedule, and for small
// streams split at every point) and records the objects processed and the final rendition, so a
// test can require that every delivery gives the same result. Classes add themselves to
// n3r_describe as they are built.
#pragma once

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/zt_file.h"
#include "core/zt_header.h"
#include "n3r_memory_stream.h"
#include "opcodes/zt_all_classes.h"

// The values of block references, directories, file times, GUID lists, signature data, Gouraud
// sets, user patterns and unrecognised opcodes.
inline void n3r_describe_structure_object(const ZT_Object& object, std::ostringstream& out) {
  // Used both for a block reference on its own and for each entry of a directory. Of the arrays it
  // prints one sample element each, such as the last byte of a GUID or value 13 of the matrix, so
  // a difference in another element does not show in the text.
  auto blockref = [&out](const ZT_BlockRef& b) {
    out << " format " << b.format << " at " << b.file_offset << " size " << b.block_size << ": "
        << b.guid_2.data1 << ' ' << b.time_3.first_half << ' ' << b.time_4.second_half << ' '
        << b.encryption_5.value << ' ' << b.flag_6 << b.flag_7 << ' ' << b.meaning_8.value << ' '
        << int(b.guid_9.data4[7]) << ' ' << b.guid_10.data2 << ' ' << b.int_11 << ' ' << b.time_12.first_half
        << ' ' << b.guid_13.data3 << ' ' << b.flag_15 << ' ' << b.time_20.second_half << ' ' << b.int_21
        << ' ' << b.flag_22 << b.flag_23 << b.flag_24 << ' ' << b.real_25 << ' ' << b.orientation_26.value
        << ' ' << b.short_27 << ' ' << b.alignment_28.value << ' ' << b.reals_29[1] << ' ' << b.short_30
        << ' ' << b.reals_31[0] << ' ' << b.points_32[1].x << ',' << b.points_32[1].y << ' '
        << int(b.password_33.password[3]) << ' ' << b.ints_34[2] << ' ' << b.matrix_35.values[13];
  };
  // Last link of the chain that starts in n3r_describe. An object of a class that no branch names
  // adds nothing here and is told apart by its id alone.
  if (auto* b = dynamic_cast<const ZT_BlockRef*>(&object)) {
    blockref(*b);
  } else if (auto* directory = dynamic_cast<const ZT_Directory*>(&object)) {
    out << " offset " << directory->offset;
    // Entries are written in list order, each in brackets, so a lost, repeated or reordered entry
    // changes the text. The cast is unchecked and relies on the list holding block references
    // only.
    for (const ZT_Item* item = directory->head; item; item = item->next) {
      out << " [";
      blockref(*static_cast<const ZT_BlockRef*>(item));
      out << ']';
    }
  } else if (auto* time = dynamic_cast<const ZT_FileTime*>(&object)) {
    out << ' ' << time->first_half << ' ' << time->second_half;
  } else if (auto* list = dynamic_cast<const ZT_Guid_List*>(&object)) {
    // Only the first field of each GUID is written, which is enough to show the number and order
    // of the entries.
    for (const ZT_Item* item = list->head; item; item = item->next)
      out << ' ' << static_cast<const ZT_Guid*>(item)->data1;
  } else if (auto* sign = dynamic_cast<const ZT_SignData*>(&object)) {
    for (const ZT_Item* item = sign->guids.head; item; item = item->next)
      out << ' ' << static_cast<const ZT_Guid*>(item)->data1;
    out << " data";
    // The buffer is tested together with the size, so an object that has a size but no bytes
    // prints an empty data part instead of reading through null.
    for (int32_t i = 0; i < sign->data_size && sign->data(); ++i) out << ' ' << int(sign->data()[i]);
  } else if (auto* gouraud = dynamic_cast<const ZT_Gouraud_Point_Set*>(&object)) {
    // The stream keeps its number base until it is changed, so it goes back to decimal after each
    // colour; otherwise integers written later would come out in hexadecimal.
    for (int32_t i = 0; i < gouraud->count(); ++i)
      out << ' ' << gouraud->points()[i].x << ',' << gouraud->points()[i].y << ':' << std::hex
          << gouraud->colors()[i] << std::dec;
  } else if (auto* fill = dynamic_cast<const ZT_User_Fill_Pattern*>(&object)) {
    // The mask is cast to int so that it prints as a number even if its type is a character type.
    // The same holds for the data bytes below.
    out << ' ' << fill->pattern_id << " mask " << int(fill->field_mask) << " scale " << fill->scale.value;
    // The pattern bitmap is optional. Without it the text ends after the scale, which also tells
    // an absent bitmap from an empty one, since that would still print its size.
    if (fill->fill_pattern) {
      out << ' ' << fill->fill_pattern->columns << 'x' << fill->fill_pattern->rows << " data";
      for (uint32_t i = 0; i < fill->fill_pattern->data_size; ++i)
        out << ' ' << int(fill->fill_pattern->data[i]);
    }
  } else if (auto* hatch = dynamic_cast<const ZT_User_Hatch_Pattern*>(&object)) {
    out << ' ' << hatch->pattern_id << ' ' << hatch->value1 << ',' << hatch->value2;
    // Each line gets its own parentheses, so a dash that moved from one line to the next changes
    // the text even though the numbers keep their order.
    for (const auto& line : hatch->lines) {
      out << " (";
      for (double p : line->params) out << p << ' ';
      for (uint32_t i = 0; i < line->dash_count; ++i) out << line->dashes[i] << ' ';
      out << ')';
    }
  } else if (auto* unknown = dynamic_cast<const ZT_Unknown*>(&object)) {
    // The length is passed explicitly, so zero bytes inside an unrecognised opcode are kept and do
    // not cut the text short.
    out << " [" << std::string(reinterpret_cast<const char*>(unknown->bytes()), unknown->byte_count()) << ']';
  }
}

// The values of the colour, layer, units, contour, viewport, ellipse and image classes.
inline void n3r_describe_opcode_object(const ZT_Object& object, std::ostringstream& out) {
  // Keeps the low seven bits of each character so that the text is plain ASCII. Characters that
  // differ only in higher bits look the same: 0x0141 and 0x0041 both print as A.
  auto text = [](const ZT_String& s) {
    std::string t;
    for (int32_t i = 0; i < s.length(); ++i) t += static_cast<char>(s.unicode()[i] & 0x7F);
    return t;
  };
  // Writes the number of contours, the points in each, and then all points as one run. The counts
  // are needed to tell two contours of 3 and 5 points from two of 4 and 4 with the same eight
  // points.
  auto contour = [&out](const ZT_Contour_Set& c) {
    out << " contours " << c.contour_count;
    for (int32_t i = 0; i < c.contour_count; ++i) out << ' ' << c.contour_point_counts[i];
    for (int32_t i = 0; i < c.total_point_count; ++i) out << ' ' << c.points[i].x << ',' << c.points[i].y;
  };
  auto matrix = [&out](const ZT_Matrix& m) {
    for (double v : m.values) out << ' ' << v;
  };
  // The first matching cast wins, so a class derived from another one in this chain has to be
  // tested before its base.
  if (auto* color = dynamic_cast<const ZT_Color*>(&object)) {
    out << ' ' << std::hex << color->rgba << std::dec << " index " << color->index;
  } else if (auto* map = dynamic_cast<const ZT_Color_Map*>(&object)) {
    out << " count " << map->count();
    for (int32_t i = 0; i < map->count(); ++i) out << ' ' << std::hex << map->entries()[i] << std::dec;
  } else if (auto* layer = dynamic_cast<const ZT_Layer*>(&object)) {
    out << ' ' << layer->layer_number << " '" << text(layer->name) << "'";
  } else if (auto* node = dynamic_cast<const ZT_Object_Node*>(&object)) {
    out << ' ' << node->number << " '" << text(node->name) << "'";
  } else if (auto* overpost = dynamic_cast<const ZT_Overpost*>(&object)) {
    out << " mode " << overpost->accept_mode << ' ' << overpost->first_flag << overpost->second_flag
        << " members";
    // Members are written by object id only, not by their values, so this shows which objects were
    // collected and in what order but not a difference inside one of them.
    for (uint32_t i = 0; i < overpost->count(); ++i) out << ' ' << overpost->member(i)->object_id();
  } else if (auto* group = dynamic_cast<const ZT_Group_Begin*>(&object)) {
    out << " '" << text(group->name) << "'";
  } else if (auto* macro = dynamic_cast<const ZT_Macro_Definition*>(&object)) {
    out << ' ' << macro->index << ' ' << macro->scale << " members";
    // As with the overpost, the members appear by id only.
    for (uint32_t i = 0; i < macro->count(); ++i) out << ' ' << macro->member(i)->object_id();
  } else if (auto* value =
                 dynamic_cast<const ZT_Value_Attribute<ZT_Macro_Scale, ZT_Id::ZT_Macro_Scale, int32_t>*>(
                     &object)) {
    // This branch and the next three write a bare number in the same form. They cannot be
    // confused, because n3r_describe has already put the object id in front.
    out << ' ' << value->value();
  } else if (auto* value =
                 dynamic_cast<const ZT_Value_Attribute<ZT_Macro_Index, ZT_Id::ZT_Macro_Index, int32_t>*>(
                     &object)) {
    out << ' ' << value->value();
  } else if (auto* value =
                 dynamic_cast<const ZT_Value_Attribute<ZT_Marker_Size, ZT_Id::ZT_Marker_Size, int32_t>*>(
                     &object)) {
    out << ' ' << value->value();
  } else if (auto* value =
                 dynamic_cast<const ZT_Value_Attribute<ZT_Marker_Symbol, ZT_Id::ZT_Marker_Symbol, int32_t>*>(
                     &object)) {
    out << ' ' << value->value();
  } else if (auto* url = dynamic_cast<const ZT_URL*>(&object)) {
    // Items are written in list order with their index, so both a changed index and a changed
    // order show up.
    for (const ZT_Item* i = url->items.head; i; i = i->next) {
      const auto* item = static_cast<const ZT_URL_Item*>(i);
      out << " (" << item->index << " '" << text(item->address) << "' '" << text(item->friendly_name) << "')";
    }
  } else if (auto* attribute_url = dynamic_cast<const ZT_Attribute_URL*>(&object)) {
    // The attribute id stands in angle brackets ahead of items written in the same form as those
    // of a plain URL.
    out << " <" << attribute_url->attribute_id << '>';
    for (const ZT_Item* i = attribute_url->items.head; i; i = i->next) {
      const auto* item = static_cast<const ZT_URL_Item*>(i);
      out << " (" << item->index << " '" << text(item->address) << "' '" << text(item->friendly_name) << "')";
    }
  } else if (auto* user = dynamic_cast<const ZT_UserData*>(&object)) {
    out << " '" << text(user->description) << "' data";
    // Same guard as for signature data: a size without a buffer prints no bytes.
    for (int32_t i = 0; i < user->data_size && user->data(); ++i) out << ' ' << int(user->data()[i]);
  } else if (auto* units = dynamic_cast<const ZT_Units*>(&object)) {
    out << " '" << text(units->units) << "'";
    matrix(units->transform);
  } else if (auto* set = dynamic_cast<const ZT_Contour_Set*>(&object)) {
    contour(*set);
  } else if (auto* viewport = dynamic_cast<const ZT_Viewport*>(&object)) {
    out << " '" << text(viewport->name) << "' flags " << viewport->option_flags;
    // The contour is optional, and the units below are written only if the lowest flag bit is set:
    // flags 5 print them, flags 4 do not. The flags themselves are always written, so the text
    // shows why a part is absent.
    if (viewport->contour) contour(*viewport->contour);
    if (viewport->option_flags & 1) {
      out << " units '" << text(viewport->units_option.units.units) << "'";
      matrix(viewport->units_option.units.transform);
    }
  } else if (auto* ellipse = dynamic_cast<const ZT_Ellipse*>(&object)) {
    out << ' ' << ellipse->centre.x << ',' << ellipse->centre.y << ' ' << ellipse->major << ','
        << ellipse->minor << ' ' << ellipse->start << ',' << ellipse->end << ' ' << ellipse->tilt;
  } else if (auto* image = dynamic_cast<const ZT_Image_Data*>(&object)) {
    // An image without a colour map writes -1, which keeps it apart from one whose map has no
    // entries.
    out << " format " << int(image->format) << ' ' << image->columns << 'x' << image->rows << " id "
        << image->identifier << ' ' << image->first_corner.x << ',' << image->first_corner.y << ' '
        << image->second_corner.x << ',' << image->second_corner.y << " map "
        << (image->color_map ? image->color_map->count() : -1) << " data";
    for (int32_t i = 0; i < image->data_size; ++i) out << ' ' << int(image->data[i]);
  } else if (auto* info = dynamic_cast<const ZT_Informational*>(&object)) {
    out << " '" << text(info->text) << "'";
  } else if (auto* stamp = dynamic_cast<const ZT_Timestamp*>(&object)) {
    out << ' ' << stamp->time << " '" << text(stamp->first_text) << "' '" << text(stamp->second_text) << "'";
  } else if (auto* embed = dynamic_cast<const ZT_Embed*>(&object)) {
    out << ' ' << text(embed->mime_type) << '/' << text(embed->mime_subtype) << ';'
        << text(embed->mime_options) << " '" << text(embed->description) << "' '" << text(embed->filename)
        << "' '" << text(embed->reference) << "'";
  } else if (auto* named_view = dynamic_cast<const ZT_Named_View*>(&object)) {
    // The box is optional. The name is written either way, so a view known only by name still
    // gives a useful text.
    if (named_view->box)
      out << ' ' << named_view->box->min.x << ',' << named_view->box->min.y << ' ' << named_view->box->max.x
          << ',' << named_view->box->max.y;
    out << " '" << text(named_view->name) << "'";
  } else if (auto* plot = dynamic_cast<const ZT_Plot_Info*>(&object)) {
    out << (plot->visible ? " show " : " hide ") << plot->rotation << " units " << plot->units << ' '
        << plot->paper_width << ' ' << plot->paper_height << ' ' << plot->lower_left.x << ','
        << plot->lower_left.y << ' ' << plot->upper_right.x << ',' << plot->upper_right.y;
    for (double v : plot->transform.values) out << ' ' << v;
  } else if (auto* background = dynamic_cast<const ZT_Background*>(&object)) {
    out << ' ' << std::hex << background->color.rgba << std::dec << " index " << background->color.index;
  } else if (auto* view = dynamic_cast<const ZT_View*>(&object)) {
    out << ' ' << view->box.min.x << ',' << view->box.min.y << ' ' << view->box.max.x << ','
        << view->box.max.y << " '" << text(view->name) << "'" << (view->named ? " named" : "");
  } else if (auto* visibility = dynamic_cast<const ZT_Visibility*>(&object)) {
    out << (visibility->visible ? " visible" : " invisible");
  } else if (auto* descriptor = dynamic_cast<const ZT_Enumerated_Descriptor*>(&object)) {
    out << ' ' << descriptor->value;
  } else if (auto* password = dynamic_cast<const ZT_Password*>(&object)) {
    // Cast to int because a uint8_t would otherwise be written as a raw character.
    for (uint8_t b : password->password) out << ' ' << int(b);
  } else if (auto* guid = dynamic_cast<const ZT_Guid*>(&object)) {
    out << ' ' << guid->data1 << ' ' << guid->data2 << ' ' << guid->data3;
    for (uint8_t b : guid->data4) out << ' ' << int(b);
  } else if (auto* font = dynamic_cast<const ZT_Font*>(&object)) {
    const ZT_Font_Option_Style& style = font->style();
    // Every option is written whatever the fields mask says, so values that the stream did not set
    // are compared as well. A leftover value that depended on the chunking would show up here.
    out << " fields " << font->fields << " '" << text(font->font_name().name()) << "' "
        << int(font->charset().value) << ' ' << int(font->pitch().value) << ' ' << int(font->family().value)
        << ' ' << style.bold << style.italic << style.underlined << ' ' << font->height().value << ' '
        << font->rotation().value << ' ' << font->width_scale().value << ' ' << font->spacing().value << ' '
        << font->oblique().value << ' ' << font->flags().value;
  } else if (auto* t = dynamic_cast<const ZT_Text*>(&object)) {
    // The count follows the name directly and the positions follow the count: two positions 3 and
    // 7 under over give over2,3,7. A list without positions still writes its zero.
    auto list = [&out](const char* name, const ZT_Text_Option_Positions& o) {
      out << ' ' << name << o.count;
      for (int32_t i = 0; i < o.count; ++i) out << ',' << o.positions[i];
    };
    // The position and the string come first, then the three position lists, and the four bounding
    // points only when the object has them.
    out << ' ' << t->position.x << ',' << t->position.y << " '" << text(t->string) << "'";
    list("over", t->overscore);
    list("under", t->underscore);
    list("chars", t->char_positions);
    if (t->bounds_option.points)
      for (int i = 0; i < 4; ++i)
        out << ' ' << t->bounds_option.points[i].x << ',' << t->bounds_option.points[i].y;
  } else if (auto* extension = dynamic_cast<const ZT_Font_Extension*>(&object)) {
    out << " '" << text(extension->first_string) << "' '" << text(extension->second_string) << "'";
  } else if (auto* code_page = dynamic_cast<const ZT_Code_Page*>(&object)) {
    out << ' ' << code_page->number;
  } else if (auto* embedded = dynamic_cast<const ZT_Embedded_Font*>(&object)) {
    out << ' ' << embedded->flags << ' ' << int(embedded->first_selector) << ' '
        << int(embedded->second_selector);
    // The blocks are visited through pointers so that none is copied. Each is written with its
    // explicit length and its own brackets, which keeps zero bytes and shows where one block ends.
    for (const auto* block : {&embedded->first_block, &embedded->second_block, &embedded->data_block})
      out << " [" << std::string(reinterpret_cast<const char*>(block->bytes), block->length) << ']';
  } else if (auto* trusted = dynamic_cast<const ZT_Trusted_Font_List*>(&object)) {
    // The cast relies on this list holding trusted font items only.
    for (const ZT_Item* item = trusted->head; item; item = item->next)
      out << " '" << text(static_cast<const ZT_Trusted_Font_Item*>(item)->name) << "'";
  } else if (auto* halign = dynamic_cast<const ZT_Text_HAlign*>(&object)) {
    out << ' ' << halign->alignment;
  } else if (auto* valign = dynamic_cast<const ZT_Text_VAlign*>(&object)) {
    out << ' ' << valign->alignment;
  } else if (auto* backing = dynamic_cast<const ZT_Text_Background*>(&object)) {
    out << ' ' << backing->background << ' ' << backing->offset;
  } else {
    // Classes not named above are handed to the structure function, which splits the long chain
    // over several functions without changing the result.
    n3r_describe_structure_object(object, out);
  }
}

// A text that tells one processed object from another: its id and its values.
inline std::string n3r_describe(const ZT_Object& object) {
  // The whole description is built in a local stream, so a number base set for one object cannot
  // reach the next.
  std::ostringstream out;
  // The id comes first and for every object, so even a class without a branch below gives a text
  // that can be compared.
  out << object.object_id();
  // Shared by the point set classes. They give the same form of text, and the id in front tells a
  // polyline from a polygon with the same points.
  auto points = [&out](const ZT_Point_Set& set) {
    for (int32_t i = 0; i < set.count(); ++i) out << ' ' << set.points()[i].x << ',' << set.points()[i].y;
  };
  if (auto* polyline = dynamic_cast<const ZT_Polyline*>(&object))
    points(*polyline);
  else if (auto* polygon = dynamic_cast<const ZT_Polygon*>(&object))
    points(*polygon);
  else if (auto* draw = dynamic_cast<const ZT_Macro_Draw*>(&object))
    points(*draw);
  else if (auto* polymarker = dynamic_cast<const ZT_Polymarker*>(&object))
    points(*polymarker);
  else if (auto* polytriangle = dynamic_cast<const ZT_Polytriangle*>(&object))
    points(*polytriangle);
  else if (auto* weight = dynamic_cast<const ZT_Line_Weight*>(&object))
    out << ' ' << weight->weight;
  else if (auto* line_pattern = dynamic_cast<const ZT_Line_Pattern*>(&object))
    out << ' ' << line_pattern->pattern_id;
  else if (auto* pen = dynamic_cast<const ZT_Pen_Pattern*>(&object)) {
    out << ' ' << pen->pattern_number << ' ' << pen->parameter;
    // Only the size of the pen's colour map is written, not its entries.
    if (pen->color_map()) out << " map " << pen->color_map()->count();
  } else if (auto* pen_options = dynamic_cast<const ZT_PenPat_Options*>(&object)) {
    out << ' ';
    for (bool flag : pen_options->flags) out << flag;
  } else if (auto* plot = dynamic_cast<const ZT_Plot_Optimized*>(&object))
    out << ' ' << plot->plot_optimized;
  else if (auto* inked = dynamic_cast<const ZT_Inked_Area*>(&object)) {
    // The pointer is tested in the loop condition, so an area without points writes only its id.
    for (int i = 0; inked->points() && i < 4; ++i)
      out << ' ' << inked->points()[i].x << ',' << inked->points()[i].y;
  } else if (auto* fill_pattern = dynamic_cast<const ZT_Fill_Pattern*>(&object))
    out << ' ' << fill_pattern->pattern_id << " mask " << fill_pattern->field_mask << " scale "
        << fill_pattern->scale.value;
  else if (auto* delineate = dynamic_cast<const ZT_Delineate*>(&object))
    out << (delineate->delineate ? " on" : " off");
  else if (auto* merge_control = dynamic_cast<const ZT_Merge_Control*>(&object))
    out << ' ' << merge_control->merge_format;
  else if (auto* projection = dynamic_cast<const ZT_Projection*>(&object))
    out << ' ' << projection->projection;
  else if (auto* contrast = dynamic_cast<const ZT_Contrast_Color*>(&object))
    out << ' ' << std::hex << contrast->color << std::dec;
  else if (auto* style = dynamic_cast<const ZT_Line_Style*>(&object))
    out << " mask 0x" << std::hex << style->field_mask << std::dec << ": " << style->adapt_patterns.value
        << ' ' << style->line_pattern_scale.value << ' ' << style->line_join.value << ' '
        << style->dash_start_cap.value << ' ' << style->dash_end_cap.value << ' '
        << style->line_start_cap.value << ' ' << style->line_end_cap.value << ' ' << style->miter_angle.value
        << ' ' << style->miter_length.value;
  else if (auto* dash = dynamic_cast<const ZT_Dash_Pattern*>(&object)) {
    // The number is followed by a colon so that it cannot be taken for the first dash length.
    out << ' ' << dash->number << ':';
    for (int16_t i = 0; i < dash->count; ++i) out << ' ' << dash->values()[i];
  } else if (auto* origin = dynamic_cast<const ZT_Origin*>(&object))
    out << ' ' << origin->point.x << ',' << origin->point.y;
  else if (auto* fill = dynamic_cast<const ZT_Fill*>(&object))
    out << (fill->fill() ? " on" : " off");
  else
    n3r_describe_opcode_object(object, out);
  return out.str();
}

// The parts of the final rendition and file state the harness compares.
inline std::string n3r_describe_state(ZT_File& file) {
  // Deliveries that produce the same objects can still leave the reader in a different state; this
  // text makes that visible through the version, fill mode, current point and object count.
  std::ostringstream out;
  const ZT_Rendition& r = file.rendition();
  out << "version " << file.stream_version() << " fill " << r.fill().fill() << " point "
      << file.current_point().x << ',' << file.current_point().y << " objects " << file.objects_read();
  return out.str();
}

// Everything one reading produced, in a form that compares by value and does not refer back to the
// closed file.
struct N3r_Read_Result {
  // One description per completed object, in stream order.
  std::vector<std::string> objects;
  ZT_Result last = ZT_Result::Ok;  // the result that ended the loop (End_Of_Stream normally)
  // Taken after the loop and before the file is closed. It stays empty if the file could not be
  // opened.
  std::string state;
  bool waited_forever = false;  // asked for more bytes when none were left

  // All four parts must agree. Two readings with the same objects still differ if one ended in an
  // error or waited for bytes that never came.
  bool operator==(const N3r_Read_Result& o) const {
    return objects == o.objects && last == o.last && state == o.state && waited_forever == o.waited_forever;
  }
};

// Reads `bytes` released in chunks of `schedule` (empty: all at once).
inline N3r_Read_Result n3r_read_chunked(const std::string& bytes, std::vector<size_t> schedule,
                                        void (*setup)(ZT_File&) = nullptr) {
  N3r_Read_Result result;
  // Declared before the file, so it is destroyed after the file that is attached to it.
  N3r_Memory_Stream stream;
  stream.bytes = bytes;
  stream.schedule = std::move(schedule);
  ZT_File file;
  stream.attach(file);
  file.set_file_mode(1);
  // Runs after the default file mode is set and before the open, so a test can replace that mode
  // or set anything that has to be in place when the file opens.
  if (setup) setup(file);
  // A failed open is reported as Open_Failed whatever the exact result was, with no objects and no
  // state, so it compares equal across all deliveries.
  if (file.open() != ZT_Result::Ok) {
    result.last = ZT_Result::Open_Failed;
    return result;
  }
  // Releases the first chunk, so the first call already has something to read.
  stream.feed();
  // Every call either consumes bytes, completes an object or waits for a chunk; this bound only
  // turns a loop that does none of these into a failure instead of a hang.
  const size_t limit = 64 * bytes.size() + 1024;
  int dry_calls = 0;  // waits with every byte released: the next call must meet the end
  // For a stream of 10 bytes the bound is 64 * 10 + 1024 = 1664 calls. If it is used up, the last
  // result is still the initial Ok, which no normal ending leaves behind.
  for (size_t calls = 0; calls < limit; ++calls) {
    ZT_Result r = file.handle_next_object();
    if (r == ZT_Result::Ok) {
      // The object is turned into text at once, because the next call may replace the current
      // object.
      result.objects.push_back(n3r_describe(*file.current_object()));
      // A completed object is progress, so the allowance of one dry wait starts again.
      dry_calls = 0;
      continue;
    }
    if (r == ZT_Result::Need_More_Data) {
      // While chunks remain, feed succeeds and the wait costs nothing. Once all bytes are out, the
      // first wait raises the counter to 1 and reading goes on, so the reader can meet the end of
      // the stream; a second wait without an object in between raises it to 2 and counts as
      // waiting forever.
      if (!stream.feed() && ++dry_calls > 1) {
        result.waited_forever = true;
        result.last = r;
        break;
      }
      continue;
    }
    // Any result other than Ok and Need_More_Data stops the reading, Unknown_Opcode included, and
    // is kept for the comparison.
    result.last = r;
    break;
  }
  result.state = n3r_describe_state(file);
  file.close();
  return result;
}

// Every schedule the harness uses for a stream of `size` bytes.
inline std::vector<std::vector<size_t>> n3r_schedules(size_t size, uint32_t seed = 7) {
  // The empty schedule delivers everything at once and serves as the plain case. Chunks of one
  // byte make every multi-byte value arrive in pieces, and the other sizes move the breaks to
  // different places in the stream.
  std::vector<std::vector<size_t>> out = {{}, {1}, {2}, {3}, {5}, {7}, {13}};
  // The seed is fixed by default, so a failure repeats on the next run with the same chunk sizes.
  std::mt19937 random(seed);
  std::vector<size_t> mixed;
  // Sizes run from 1 to 17 and never reach 0, which would release nothing. The plain remainder
  // gives the same sizes with every standard library, which the library's distributions do not
  // promise.
  for (int i = 0; i < 64; ++i) mixed.push_back(1 + random() % 17);
  out.push_back(mixed);
  // Splitting at every point costs one full reading per byte, so the work grows with the square of
  // the size and is kept to small streams. A stream of 512 bytes gets 511 splits plus the 8
  // schedules above, 519 readings in all. The second chunk is given the full size, which always
  // covers the rest. Streams of 0 or 1 byte get no splits.
  if (size <= 512)
    for (size_t split = 1; split < size; ++split) out.push_back({split, size});
  return out;
}

// Reads a damaged stream in every chunking: each must end with `result`, never wait forever.
#define N3R_EXPECT_ENDS_CLEANLY(bytes, result)                   \
  for (auto schedule : n3r_schedules((bytes).size())) {          \
    N3r_Read_Result read_ = n3r_read_chunked((bytes), schedule); \
    EXPECT_FALSE(read_.waited_forever);                          \
    EXPECT_EQ(read_.last, (result));                             \
  }
