// Fixtures of the printer toolkit's tests: N3R streams written with our own N3R writer, and
// packages made of them with the package writer, in a temporary folder of the test's own.
//
// The sample package has three sheets:
//   1 "Ground floor": layers Walls (manifest) and Furniture (stream); a red polyline and a green
//     circle on Walls, a blue triangle on Furniture; paper (0,0)-(100,50) in millimetres,
//     10 N3R units a millimetre; a 4 x 2 thumbnail.
//   2 "3": a 2 x 2 RGBA image over (0,0)-(200,100) and a black two-point polyline on Doors.
//   3 "Site": one polyline and no paper (its content bounds serve).
// textStream() is a sheet of one line of text.
#pragma once

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../../n3r/n3r_memory_stream.h"
#include "common/vx_string.h"
#include "core/zt_file.h"
#include "ge/vxge_matrix.h"
#include "imaging/ky_image.h"
#include "memory_input.h"
#include "opcodes/zt_all_classes.h"
#include "printer/ky_input_stream.h"
#include "printer/ky_package.h"

namespace printer_test {

// 0xAARRGGBB, the N3R colour word.
inline std::uint32_t argb(unsigned a, unsigned r, unsigned g, unsigned b) {
  return a << 24 | r << 16 | g << 8 | b;
}

inline constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu,
                               kBlack = 0xFF000000u;

// N3R units to window pixels: half size, y flipped, shifted.
inline VxGeMatrix3d viewTransform() {
  VxGeMatrix3d T;
  T.entry[0][0] = 0.5;
  T.entry[1][1] = -0.5;
  T.entry[0][3] = 10;
  T.entry[1][3] = 300;
  return T;
}

// A binary N3R stream written by `body`.
inline std::vector<std::uint8_t> n3rStream(const std::function<void(ZT_File&)>& body) {
  N3r_Memory_Stream stream;
  ZT_File file;
  n3r_open_writer(file, stream, true);
  body(file);
  file.close();
  return std::vector<std::uint8_t>(stream.bytes.begin(), stream.bytes.end());
}

inline void polyline(ZT_File& file, std::vector<ZT_Logical_Point> points) {
  ZT_Polyline line(static_cast<int32_t>(points.size()), points.data(), true);
  line.write(file);
  file.flush_pending_drawable();
}

inline void setLayer(ZT_File& file, int32_t number, const char16_t* name) {
  file.target_rendition().layer() = ZT_Layer(number, name, file);
}

inline void setColor(ZT_File& file, std::uint32_t color) {
  file.target_rendition().color() = ZT_Color(color);
}

inline std::vector<std::uint8_t> groundFloorStream() {
  return n3rStream([](ZT_File& f) {
    setLayer(f, 1, u"Walls");
    setColor(f, kRed);
    polyline(f, {{0, 0}, {1000, 0}, {1000, 500}});
    setColor(f, kGreen);
    ZT_Outline_Ellipse circle({700, 250}, 100, 100, 0, 65536);
    circle.write(f);
    setLayer(f, 2, u"Furniture");
    setColor(f, kBlue);
    std::vector<ZT_Logical_Point> triangle = {{100, 100}, {300, 100}, {200, 300}};
    ZT_Polygon polygon(3, triangle.data(), true);
    polygon.write(f);
  });
}

// The image's pixels as the stream holds them: R, G, B, A per pixel, top row first.
inline std::vector<std::uint8_t> imageBytes() {
  return {255, 0, 0,   255, 0,   255, 0,   255,   // red, green
          0,   0, 255, 255, 255, 255, 255, 255};  // blue, white
}

inline std::vector<std::uint8_t> sheetThreeStream() {
  return n3rStream([](ZT_File& f) {
    static std::vector<std::uint8_t> bytes = imageBytes();
    ZT_Image image(ZT_Image::RGBA);
    image.rows = 2;
    image.columns = 2;
    image.identifier = 7;
    image.first_corner = {0, 0};
    image.second_corner = {200, 100};
    image.set_data(static_cast<int32_t>(bytes.size()), bytes.data());
    image.write(f);
    setLayer(f, 1, u"Doors");
    setColor(f, kBlack);
    polyline(f, {{10, 10}, {190, 90}});
  });
}

inline std::vector<std::uint8_t> siteStream() {
  return n3rStream([](ZT_File& f) {
    setColor(f, kBlack);
    polyline(f, {{-50, -20}, {150, 80}});
  });
}

// Text "Site 7" at (0, 0), 40 units high, in the default sans-serif family.
inline std::vector<std::uint8_t> textStream() {
  return n3rStream([](ZT_File& f) {
    setColor(f, kBlack);
    f.target_rendition().font().height().value = 40;
    ZT_Text text;
    text.position = {0, 0};
    text.string.set_from_unicode(6, u"Site 7");
    text.write(f);
  });
}

inline std::vector<std::uint8_t> thumbnailPng() {
  RNZ::KyImage image(4, 2);
  for (int i = 0; i < 8; ++i)
    image.pixels()[i] = i < 4 ? 0xFFFF0000u : 0xFF0000FFu;  // top row red, bottom row blue
  std::vector<std::uint8_t> png;
  std::string error;
  RNZ::kyWritePng(image, png, error);
  return png;
}

inline std::vector<RNZ::KyPackageSheet> sampleSheets() {
  RNZ::KyPackageSheet ground;
  ground.name = u"Ground floor";
  ground.stream = "sheets/ground.n3r";
  ground.thumbnail = "thumbnails/ground.png";
  ground.hasPaper = true;
  ground.paper[1][0] = 100;
  ground.paper[1][1] = 50;
  ground.paperColor = 0xFFFFFFF0u;
  ground.units = "millimters";
  ground.transform[0] = ground.transform[5] = 10;
  ground.layers = {u"Walls"};
  RNZ::KyPackageSheet three;
  three.name = u"3";
  three.stream = "sheets/three.n3r";
  three.hasPaper = true;
  three.paper[1][0] = 200;
  three.paper[1][1] = 100;
  RNZ::KyPackageSheet site;
  site.name = u"Site";
  site.stream = "sheets/site.n3r";
  site.units = "meters";
  site.transform[0] = site.transform[5] = 2;  // 2 N3R units a metre
  site.transform[12] = 100;                   // shifted by 100 units in x
  return {ground, three, site};
}

inline std::vector<RNZ::KyPackageEntry> sampleEntries() {
  return {{"sheets/ground.n3r", groundFloorStream()},
          {"sheets/three.n3r", sheetThreeStream()},
          {"sheets/site.n3r", siteStream()},
          {"thumbnails/ground.png", thumbnailPng()}};
}

// A temporary folder removed with the object; HOME and XDG_CONFIG_HOME point into it.
class TempFolder {
public:
  TempFolder() {
    char pattern[] = "/tmp/printer-test-XXXXXX";
    m_path = mkdtemp(pattern);
    setenv("HOME", m_path.c_str(), 1);
    setenv("XDG_CONFIG_HOME", m_path.c_str(), 1);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  std::string path(const std::string& name) const { return (m_path / name).string(); }

private:
  std::filesystem::path m_path;
};

inline std::string writeSample(const TempFolder& folder, const std::string& name,
                               const std::string& password = {}) {
  const std::string path = folder.path(name);
  std::string error;
  if (!RNZ::kyWritePackage(path, sampleSheets(), sampleEntries(), password, error))
    throw std::runtime_error(error);
  return path;
}

inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces (or adds) an entry of a package as it stands, unencrypted; null bytes remove it.
inline void replaceEntry(const std::string& path, const std::string& name,
                         const std::vector<std::uint8_t>* bytes) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), 0, &code);
  if (!archive) throw std::runtime_error("cannot reopen " + path);
  const zip_int64_t index = zip_name_locate(archive, name.c_str(), 0);
  if (!bytes) {
    if (index >= 0) zip_delete(archive, static_cast<zip_uint64_t>(index));
  } else {
    zip_source_t* source = zip_source_buffer(archive, bytes->data(), bytes->size(), 0);
    if (index >= 0)
      zip_file_replace(archive, static_cast<zip_uint64_t>(index), source, 0);
    else
      zip_file_add(archive, name.c_str(), source, 0);
  }
  if (zip_close(archive) != 0) throw std::runtime_error("cannot rewrite " + path);
}

}  // namespace printer_test
