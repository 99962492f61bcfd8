// The page stream the module's PDF conversion writes: a binary, uncompressed stream with the
// draw layer and the 1 x 1 placeholder image, then the select layer, the page viewport with its
// contour and default units, the outline colour, merged polylines and an outline arc, closed by
// the end marker. Every byte is checked, and the stream reads back in every chunking.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "zt_opcode_test_support.h"

namespace {

constexpr int32_t W = 1000, H = 800;

// Draw layer and placeholder image: the layer reaches the stream just before the image.
void write_draw_layer_and_image(ZT_File& file) {
  ZT_Layer draw;
  draw.set(u"__DrawLayer", file);
  file.target_rendition().layer() = draw;
  static uint8_t pixel[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  ZT_Image image(ZT_Image::RGBA);
  image.rows = image.columns = 1;
  image.second_corner = {W, H};
  image.set_data(4, pixel);
  EXPECT_EQ(image.write(file), ZT_Result::Ok);
}

void write_page(ZT_File& file) {
  // The conversion's set-up of the target rendition.
  file.target_rendition().color() = ZT_Color(0xFF000000u);
  write_draw_layer_and_image(file);
  // Select layer, viewport and outline colour change only the target rendition.
  file.target_rendition().layer() = ZT_Layer(file);
  const auto corners = zt_points({{0, 0}, {0, H}, {W, H}, {W, 0}});
  const ZT_Units units;
  ZT_Viewport viewport(u"pdf underlay", std::make_unique<ZT_Contour_Set>(file, 4, corners.data()), &units,
                       file);
  file.target_rendition().viewport().assign(viewport);
  file.target_rendition().color() = ZT_Color(0u);
  // Outlines: segments sharing end points merge; an arc is written at once.
  auto line = [&file](std::vector<ZT_Logical_Point> p) {
    ZT_Polyline polyline(static_cast<int32_t>(p.size()), p.data(), true);
    EXPECT_EQ(polyline.write(file), ZT_Result::Ok);
  };
  line(zt_points({{100, 100}, {200, 100}}));
  line(zt_points({{200, 100}, {200, 200}}));
  ZT_Outline_Ellipse arc({500, 400}, 50, 50, 0, 16384);
  EXPECT_EQ(arc.write(file), ZT_Result::Ok);
  line(zt_points({{10, 10}, {20, 20}}));
}

std::string expected_page() {
  std::string s = "(N3R V06.01)";
  s += "(Layer 0 __DrawLayer)";
  s += "{" + zt_le32(35) + zt_le16(7) + zt_le16(1) + zt_le16(1) + zt_le32(0) + zt_le32(0) + zt_le32(W) +
       zt_le32(H) + zt_le32(0) + zt_le32(4) + n3r_bytes({0xFF, 0xFF, 0xFF, 0xFF}) + "}";
  // The first outline brings the colour, the select layer and the viewport, in bit order.
  s += n3r_bytes({0x03, 0, 0, 0, 0});
  s += "(Layer 1 __SelectLayer)";
  s += "(Viewport 'pdf underlay' \r\n   (Contour 1 4 0,0 0,800 1000,800 1000,0) )";
  // The merged polyline, relative to the image's second corner.
  s += n3r_bytes({0x10, 3}) + zt_le16(100 - W) + zt_le16(100 - H) + zt_le16(100) + zt_le16(0) + zt_le16(0) +
       zt_le16(100);
  s += n3r_bytes({0x92}) + zt_le32(300) + zt_le32(200) + zt_le32(50) + zt_le16(0) + zt_le16(16384);
  s += n3r_bytes({0x0C}) + zt_le16(10 - 500) + zt_le16(10 - 400) + zt_le16(10) + zt_le16(10);
  return s + "(EndOfTVQ)\r\n";
}

}  // namespace

TEST(ZtPageStream, WritesExactlyWhatThePageConversionDescribes) {
  N3r_Memory_Stream stream;
  ZT_File file;
  file.heuristics().allow_compression = false;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  write_page(file);
  ASSERT_EQ(file.close(), ZT_Result::Ok);
  EXPECT_EQ(stream.bytes, expected_page());

  const N3r_Read_Result read = zt_read_in_every_chunking(stream.bytes);
  const std::vector<std::string> objects = {
      "16",
      "28 0 '__DrawLayer'",
      "25 format 7 1x1 id 0 0,0 1000,800 map -1 data 255 255 255 255",
      "5 0 index -1",
      "28 1 '__SelectLayer'",
      "66 'pdf underlay' flags 0 contours 1 4 0,0 0,800 1000,800 1000,0",
      "52 100,100 200,100 200,200",
      "49 500,400 50,50 0,16384 0",
      "52 10,10 20,20",
  };
  EXPECT_EQ(read.objects, objects);
}

TEST(ZtPageStream, ThroughTheDefaultFileCallbacks) {
  // The conversion names a file, sets mode 2 and writes through the stdio callbacks.
  const auto dir = std::filesystem::temp_directory_path() / ("zt_page_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / "PDF0001.tmp";
  {
    ZT_File file;
    const std::u16string name = path.u16string();
    file.set_filename(name.c_str());
    file.set_file_mode(2);
    ASSERT_EQ(file.open(), ZT_Result::Ok);
    file.heuristics().allow_binary_data = true;
    file.heuristics().allow_compression = false;
    write_page(file);
    ASSERT_EQ(file.close(), ZT_Result::Ok);
  }
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(dir);
  EXPECT_EQ(bytes, expected_page());
}

TEST(ZtPageStream, APageWithoutPathsHoldsTheDrawLayerAndTheImageOnly) {
  N3r_Memory_Stream stream;
  ZT_File file;
  ASSERT_EQ(n3r_open_writer(file, stream, true), ZT_Result::Ok);
  write_draw_layer_and_image(file);
  file.target_rendition().layer() = ZT_Layer(file);
  file.target_rendition().color() = ZT_Color(0u);
  ASSERT_EQ(file.close(), ZT_Result::Ok);
  const std::string body = n3r_body(stream);
  EXPECT_EQ(body.find("__SelectLayer"), std::string::npos);
  EXPECT_EQ(body.substr(body.size() - 12), "(EndOfTVQ)\r\n");
}
