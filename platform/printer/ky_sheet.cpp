// Reading a sheet's N3R stream into primitives: the N3R read loop runs over the stream held in
// memory, each attribute updates the stream's rendition, and each drawable is copied with the
// rendition's colour, line weight, layer and font as they stand when it arrives.
#include "printer/ky_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "core/zt_file.h"
#include "imaging/ky_image.h"
#include "opcodes/zt_all_classes.h"

namespace RNZ {

namespace {

// Parses a stream held as a byte vector and fills a sheet with painted primitives and named
// layers. The parser pulls its bytes through static callbacks that find their MemoryStream in the
// file's client data. Each visible drawable becomes one primitive, which then gets its layer
// index, is charged against the memory limit, receives its bounds and joins the sheet in stream
// order. The sheet's description must be filled beforehand, because its layer names seed the layer
// list. On failure the sheet keeps what was read up to that point, so only the returned code tells
// whether it is complete.
struct MemoryStream {
  const std::vector<std::uint8_t>* bytes = nullptr;
  // Stays within 0 to bytes->size(): read advances by no more than what is left, and seek refuses
  // targets outside. The subtraction in read relies on this to stay above zero.
  std::size_t position = 0;

  // The client data must point to a MemoryStream; kyReadSheet sets it before it opens the file.
  static MemoryStream& of(ZT_File& file) { return *static_cast<MemoryStream*>(file.client_data()); }
  static ZT_Result open(ZT_File&) { return ZT_Result::Ok; }
  static ZT_Result close(ZT_File&) { return ZT_Result::Ok; }
  static ZT_Result write(ZT_File&, int32_t, const void*) { return ZT_Result::Write_Failed; }
  // A read near the end is short but still Ok. With 10 bytes, position 8 and 4 wanted, it copies 2
  // and sets got to 2; the next call reports the end with got 0.
  static ZT_Result read(ZT_File& file, int32_t wanted, int32_t& got, void* buffer) {
    MemoryStream& s = of(file);
    got = 0;
    if (s.position >= s.bytes->size()) return ZT_Result::At_End_Of_File;
    // A negative count is taken as 0, since converting it to an unsigned size would ask for a huge
    // copy.
    const std::size_t n = std::min<std::size_t>(wanted > 0 ? static_cast<std::size_t>(wanted) : 0,
                                                s.bytes->size() - s.position);
    std::memcpy(buffer, s.bytes->data() + s.position, n);
    s.position += n;
    got = static_cast<int32_t>(n);
    return ZT_Result::Ok;
  }
  // The distance is relative to the current position, and the move is made in full or not at all.
  // From position 4, a distance of -5 gives -1, so nothing moves and moved stays 0. Landing
  // exactly on the end is allowed.
  static ZT_Result seek(ZT_File& file, int32_t distance, int32_t& moved) {
    MemoryStream& s = of(file);
    const std::int64_t target = static_cast<std::int64_t>(s.position) + distance;
    moved = 0;
    if (target < 0 || target > static_cast<std::int64_t>(s.bytes->size())) return ZT_Result::At_End_Of_File;
    moved = distance;
    s.position = static_cast<std::size_t>(target);
    return ZT_Result::Ok;
  }
  static ZT_Result end_seek(ZT_File& file) {
    of(file).position = of(file).bytes->size();
    return ZT_Result::Ok;
  }
  static ZT_Result tell(ZT_File& file, int32_t& position) {
    // The position fits 32 bits because kyReadSheet turns away streams longer than INT32_MAX.
    position = static_cast<int32_t>(of(file).position);
    return ZT_Result::Ok;
  }
};

// The length decides how much is copied, not a terminator. A length of zero or less, or a null
// pointer to the characters, gives an empty string.
std::u16string text(const ZT_String& s) {
  if (s.length() <= 0) return {};
  const char16_t* units = s.unicode();
  return units ? std::u16string(units, static_cast<std::size_t>(s.length())) : std::u16string();
}

// The first point sets both ends of the box. Without that, the zeros a primitive starts with would
// count as a point and stretch each box to the origin.
void widen(KyPrimitive& p, double x, double y, bool& first) {
  if (first) {
    p.minX = p.maxX = x;
    p.minY = p.maxY = y;
    first = false;
    return;
  }
  p.minX = std::min(p.minX, x);
  p.maxX = std::max(p.maxX, x);
  p.minY = std::min(p.minY, y);
  p.maxY = std::max(p.maxY, y);
}

// Needs the kind and its geometry fields filled in first. The line weight is not added, so a thick
// line can paint beyond these bounds.
void setBounds(KyPrimitive& p) {
  bool first = true;
  switch (p.kind) {
    case KyPrimitive::kPolyline:
    case KyPrimitive::kPolygon:
      for (const KyIntPoint& q : p.points) widen(p, q.x, q.y, first);
      break;
    case KyPrimitive::kEllipse: {
      // A square with the larger radius as half its side holds the ellipse at any tilt and for any
      // arc. Radii 300 and 100 give 300 each way. Converting to double before taking the absolute
      // value keeps the lowest 32-bit integer from overflowing.
      const double r =
          std::max(std::abs(static_cast<double>(p.major)), std::abs(static_cast<double>(p.minor)));
      widen(p, p.centre.x - r, p.centre.y - r, first);
      widen(p, p.centre.x + r, p.centre.y + r, first);
      break;
    }
    case KyPrimitive::kImage:
      widen(p, p.corner1.x, p.corner1.y, first);
      widen(p, p.corner2.x, p.corner2.y, first);
      break;
    case KyPrimitive::kText: {
      // Without font metrics: about 0.6 of the height per character along the baseline.
      const double a = p.rotation * 6.283185307179586 / 65536.0;
      // Five characters of height 100 at scale 1024 give 0.6 * 100 * 5 = 300 units. The count is
      // in UTF-16 units, so a surrogate pair counts twice.
      const double length = 0.6 * p.height * static_cast<double>(p.text.size()) * p.widthScale / 1024.0;
      const double ux = std::cos(a), uy = std::sin(a);
      const double x = p.centre.x, y = p.centre.y;
      widen(p, x, y, first);
      widen(p, x + ux * length, y + uy * length, first);
      // (-uy, ux) is the baseline direction turned by a quarter, which is the way the height runs.
      // All four corners are needed because the box may be rotated.
      widen(p, x - uy * p.height, y + ux * p.height, first);
      widen(p, x + ux * length - uy * p.height, y + uy * length + ux * p.height, first);
      break;
    }
  }
}

// Decodes the formats the toolkit paints: RGB, RGBA, mapped and indexed, PNG. False when the
// pixels would take more than `budget` bytes; other images it cannot decode keep no pixels.
bool decodeImage(const ZT_Image_Data& image, KyPrimitive& p, std::uint64_t budget) {
  // Set before any decoding, so an image that ends up without pixels still carries its declared
  // size.
  p.columns = image.columns;
  p.rows = image.rows;
  const std::size_t count = static_cast<std::size_t>(image.columns) * image.rows;
  if (count == 0 || !image.data || image.data_size <= 0) return true;
  // Checked before the pixels are allocated, at 4 bytes each: 1000 x 1000 needs 4,000,000 bytes. A
  // PNG is left out here because its size comes from its own data.
  if (image.format != ZT_Image_Data::PNG && count * 4 > budget) return false;
  const std::uint8_t* d = image.data;
  const std::size_t size = static_cast<std::size_t>(image.data_size);
  switch (image.format) {
    case ZT_Image_Data::RGB:
    case ZT_Image_Data::RGBA: {
      const std::size_t step = image.format == ZT_Image_Data::RGB ? 3 : 4;
      // Data too short for the declared size gives no pixels at all; a 10 x 10 RGB image needs 300
      // bytes.
      if (size < count * step) return true;
      p.pixels.resize(count);
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* q = d + i * step;
        const std::uint32_t a = step == 4 ? q[3] : 0xFF;
        // The bytes 0x11, 0x22, 0x33 of an RGB image become 0xFF112233, opaque because RGB carries
        // no alpha.
        p.pixels[i] =
            a << 24 | static_cast<std::uint32_t>(q[0]) << 16 | static_cast<std::uint32_t>(q[1]) << 8 | q[2];
      }
      break;
    }
    case ZT_Image_Data::Mapped:
    case ZT_Image_Data::Indexed: {
      if (size < count || !image.color_map || image.color_map->count() <= 0) return true;
      p.pixels.resize(count);
      for (std::size_t i = 0; i < count; ++i) {
        // A byte beyond the colour map takes the last entry: with 16 entries, 200 reads entry 15.
        const int index = std::min<int>(d[i], image.color_map->count() - 1);
        p.pixels[i] = image.color_map->entries()[index];
      }
      break;
    }
    case ZT_Image_Data::PNG: {
      KyImage png;
      std::string ignored;
      if (kyReadPng(d, size, png, ignored) && png.width() > 0) {
        // The decoded width and height count here, multiplied in 64 bits, and they then replace
        // the declared size so that columns and rows match the pixels.
        if (static_cast<std::uint64_t>(png.width()) * png.height() * 4 > budget) return false;
        p.columns = png.width();
        p.rows = png.height();
        p.pixels.assign(png.pixels(), png.pixels() + static_cast<std::size_t>(png.width()) * png.height());
      }
      break;
    }
    default:
      break;
  }
  return true;
}

}  // namespace

// Compares whole names exactly and returns the first match. The -1 for an unknown name is the same
// value a primitive uses for having no layer.
int CKyPrinterToolkit::Sheet::layerIndex(const std::u16string& name) const {
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == name) return static_cast<int>(i);
  return -1;
}

int kyReadSheet(const std::vector<std::uint8_t>& stream, CKyPrinterToolkit::Sheet& sheet,
                std::string& error) {
  sheet.primitives.clear();
  sheet.layers.clear();
  // Layers of the description take the first indexes in their own order, and a repeated name is
  // entered once. Names met only in the stream are appended later, so indexes already stored in
  // primitives stay valid.
  for (const std::u16string& name : sheet.description.layers)
    if (sheet.layerIndex(name) < 0) sheet.layers.push_back(KyLayer{name, true});
  if (stream.size() > static_cast<std::size_t>(INT32_MAX)) {
    error = "the sheet's stream is too large";
    return kKyTooLarge;
  }
  try {
    // Declared before the file, so it is destroyed after it and the address in the client data
    // stays good for the file's whole life.
    MemoryStream memory;
    memory.bytes = &stream;
    ZT_File file;
    file.set_stream_callbacks(&MemoryStream::open, &MemoryStream::close, &MemoryStream::read,
                              &MemoryStream::write, &MemoryStream::seek, &MemoryStream::end_seek,
                              &MemoryStream::tell);
    file.set_client_data(&memory);
    file.set_file_mode(1);
    if (file.open() != ZT_Result::Ok) {
      error = "the sheet's stream cannot be opened";
      return kKyFailed;
    }
    std::map<std::int32_t, std::u16string> layerNames;  // layer numbers seen with their names
    std::uint64_t bytesHeld = 0;                        // what the primitives take so far
    // Every call consumes bytes or completes an object; the bound turns a loop that does
    // neither into a failure.
    const std::size_t limit = 64 * stream.size() + 1024;
    for (std::size_t calls = 0;; ++calls) {
      if (calls > limit) {
        error = "the sheet's stream does not end";
        return kKyFailed;
      }
      const ZT_Result r = file.handle_next_object();
      // The end marker is the only way out of the loop that leads to kKyOk; running out of bytes
      // first counts as truncation.
      if (r == ZT_Result::End_Of_Stream) break;
      if (r == ZT_Result::Unknown_Opcode) continue;  // the read loop has passed over it
      if (r == ZT_Result::Need_More_Data || r == ZT_Result::At_End_Of_File) {
        error = "the sheet's stream is truncated (it ends before its end marker)";
        return kKyFailed;
      }
      if (r != ZT_Result::Ok) {
        error = "the sheet's stream is damaged (N3R result " + std::to_string(static_cast<int>(r.code())) +
                " after " + std::to_string(file.bytes_read()) + " bytes)";
        return kKyFailed;
      }
      const ZT_Object* object = file.current_object();
      if (!object) continue;
      const ZT_Rendition& rendition = file.rendition();
      if (const auto* layer = dynamic_cast<const ZT_Layer*>(object)) {
        std::u16string name = text(layer->name);
        // A later layer attribute may give only the number. If layer 3 was once named "Walls", a
        // nameless layer 3 is looked up here and drawn on "Walls". A new name for the same number
        // replaces the old one.
        if (!name.empty()) layerNames[layer->layer_number] = name;
        continue;
      }
      // Drawables that are switched off are dropped here, so they add nothing to the bounds, the
      // layers or the limits.
      if (object->object_type() != ZT_Object::Drawable || !rendition.visibility().visible) continue;
      KyPrimitive p;
      p.color = rendition.color().rgba;
      p.lineWeight = std::max(0, rendition.line_weight().weight);
      bool known = true;
      if (const auto* polyline = dynamic_cast<const ZT_Polyline*>(object)) {
        p.kind = KyPrimitive::kPolyline;
        for (int32_t i = 0; i < polyline->count(); ++i)
          p.points.push_back(KyIntPoint{polyline->points()[i].x, polyline->points()[i].y});
      } else if (const auto* polygon = dynamic_cast<const ZT_Polygon*>(object)) {
        p.kind = KyPrimitive::kPolygon;
        for (int32_t i = 0; i < polygon->count(); ++i)
          p.points.push_back(KyIntPoint{polygon->points()[i].x, polygon->points()[i].y});
        // A plain polygon gets one count, so readers can walk the contours of simple and compound
        // polygons alike.
        p.counts.push_back(polygon->count());
      } else if (const auto* set = dynamic_cast<const ZT_Contour_Set*>(object)) {
        p.kind = KyPrimitive::kPolygon;
        int32_t used = 0;
        for (int32_t c = 0; c < set->contour_count && set->contour_point_counts; ++c) {
          // Each count is held to the points still left, so the copy below stays within the set.
          // With 10 points and counts of 6 and 7, the contours get 6 and 4; a negative count
          // becomes 0.
          const int32_t n = std::clamp(set->contour_point_counts[c], 0, set->total_point_count - used);
          p.counts.push_back(n);
          for (int32_t i = 0; i < n; ++i)
            p.points.push_back(KyIntPoint{set->points[used + i].x, set->points[used + i].y});
          used += n;
        }
      } else if (const auto* ellipse = dynamic_cast<const ZT_Ellipse*>(object)) {
        p.kind = KyPrimitive::kEllipse;
        p.centre = KyIntPoint{ellipse->centre.x, ellipse->centre.y};
        p.major = ellipse->major;
        p.minor = ellipse->minor;
        p.start = ellipse->start;
        p.end = ellipse->end;
        p.tilt = ellipse->tilt;
        p.filled = dynamic_cast<const ZT_Filled_Ellipse*>(object) != nullptr;
      } else if (const auto* image = dynamic_cast<const ZT_Image_Data*>(object)) {
        p.kind = KyPrimitive::kImage;
        // The two corners may come in any order, while the primitive promises the minimum in
        // corner1 and the maximum in corner2.
        p.corner1 = KyIntPoint{std::min(image->first_corner.x, image->second_corner.x),
                               std::min(image->first_corner.y, image->second_corner.y)};
        p.corner2 = KyIntPoint{std::max(image->first_corner.x, image->second_corner.x),
                               std::max(image->first_corner.y, image->second_corner.y)};
        p.identifier = image->identifier;
        // An image may use only what the earlier primitives left over. The inner min keeps the
        // unsigned subtraction from wrapping round.
        if (!decodeImage(*image, p, kKyMaxSheetBytes - std::min(bytesHeld, kKyMaxSheetBytes))) {
          error = "the sheet's images take more memory than the toolkit's limit";
          return kKyTooLarge;
        }
      } else if (const auto* t = dynamic_cast<const ZT_Text*>(object)) {
        p.kind = KyPrimitive::kText;
        p.text = text(t->string);
        p.centre = KyIntPoint{t->position.x, t->position.y};
        const ZT_Font& font = rendition.font();
        const std::u16string family = text(font.font_name().name());
        p.family.assign(family.begin(), family.end());
        for (char& c : p.family) c = static_cast<unsigned char>(c) < 0x80 ? c : '?';
        p.height = font.height().value;
        p.rotation = font.rotation().value;
        // A zero scale is read as 1024, meaning 1; otherwise the length estimated in setBounds
        // would collapse to nothing.
        p.widthScale = font.width_scale().value ? font.width_scale().value : 1024;
      } else {
        known = false;  // drawables the toolkit does not paint
      }
      // Polylines and polygons without points are dropped, since setBounds would leave them a box
      // at the origin that widens the sheet's bounds. The other kinds have no points by nature.
      if (!known || (p.kind != KyPrimitive::kEllipse && p.kind != KyPrimitive::kImage &&
                     p.kind != KyPrimitive::kText && p.points.empty()))
        continue;
      const ZT_Layer& layer = rendition.layer();
      std::u16string layerName = text(layer.name);
      if (layerName.empty()) {
        auto found = layerNames.find(layer.layer_number);
        if (found != layerNames.end()) layerName = found->second;
      }
      // Without a name from the rendition or from an earlier attribute, the layer stays -1, and
      // primitiveVisible then shows the primitive whatever the layer settings are.
      if (!layerName.empty()) {
        p.layer = sheet.layerIndex(layerName);
        if (p.layer < 0) {
          // Only a name not yet listed is held against the limit, so drawing on known layers goes
          // on when the list is full.
          if (sheet.layers.size() >= kKyMaxLayers) {
            error = "the sheet's stream names more than 4096 layers";
            return kKyTooLarge;
          }
          sheet.layers.push_back(KyLayer{layerName, true});
          p.layer = static_cast<int>(sheet.layers.size()) - 1;
        }
      }
      bytesHeld += sizeof(KyPrimitive) + p.points.size() * sizeof(KyIntPoint) + p.pixels.size() * 4 +
                   p.text.size() * 2 + p.counts.size() * sizeof(int);
      // Tested before the primitive is added, so a sheet may hold exactly kKyMaxPrimitives of
      // them.
      if (sheet.primitives.size() >= kKyMaxPrimitives || bytesHeld > kKyMaxSheetBytes) {
        error = "the sheet's stream holds more primitives than the toolkit's limit";
        return kKyTooLarge;
      }
      // Must come before the sheet's box is updated and before the primitive is moved into the
      // list.
      setBounds(p);
      if (!sheet.hasBounds) {
        sheet.minX = p.minX, sheet.minY = p.minY, sheet.maxX = p.maxX, sheet.maxY = p.maxY;
        sheet.hasBounds = true;
      } else {
        sheet.minX = std::min(sheet.minX, p.minX);
        sheet.minY = std::min(sheet.minY, p.minY);
        sheet.maxX = std::max(sheet.maxX, p.maxX);
        sheet.maxY = std::max(sheet.maxY, p.maxY);
      }
      sheet.primitives.push_back(std::move(p));
    }
  } catch (const ZT_Result& r) {
    // The toolkit's errors are caught both as result objects and as bare enum values; either way
    // the code number goes into the message.
    error =
        "the sheet's stream cannot be read (N3R result " + std::to_string(static_cast<int>(r.code())) + ")";
    return kKyFailed;
  } catch (ZT_Result::Enum r) {
    error = "the sheet's stream cannot be read (N3R result " + std::to_string(static_cast<int>(r)) + ")";
    return kKyFailed;
  } catch (const std::bad_alloc&) {
    error = "out of memory reading the sheet's stream";
    return kKyFailed;
  }
  return kKyOk;
}

}  // namespace RNZ
