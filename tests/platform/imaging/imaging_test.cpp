// Images and image services: PNG round trips and refusals, source images bounded by the bytes
// they are given, drawn images resampled for plots and drawn into a plot result.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "imaging/ky_image_services.h"

using namespace RNZ;

namespace {

KyImage checker() {
  KyImage image(3, 2);
  const std::uint32_t pixels[6] = {0xFFFF0000u, 0x80008000u, 0x000000FFu,
                                   0xFFFFFFFFu, 0xFF000000u, 0x40102030u};
  std::copy(pixels, pixels + 6, image.pixels());
  return image;
}

// Writes the 32-bit big-endian value at `at` and fixes the IHDR chunk's CRC after it.
void patchHeader(std::vector<std::uint8_t>& png, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) png[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  const uLong crc = crc32(0, png.data() + 12, 17);  // "IHDR" and its 13 bytes
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
}

}  // namespace

TEST(ImagingPng, AnImageSurvivesAPngRoundTripWithItsAlpha) {
  std::vector<std::uint8_t> png;
  std::string error;
  ASSERT_TRUE(kyWritePng(checker(), png, error)) << error;
  KyImage back;
  ASSERT_TRUE(kyReadPng(png.data(), png.size(), back, error)) << error;
  ASSERT_EQ(back.width(), 3);
  ASSERT_EQ(back.height(), 2);
  const KyImage original = checker();
  // Fully transparent pixels keep no colour in PNG's straight alpha once read as BGRA; the
  // others come back exactly.
  for (int i = 0; i < 6; ++i) {
    if (original.pixels()[i] >> 24) {
      EXPECT_EQ(back.pixels()[i], original.pixels()[i]) << i;
    }
  }
  EXPECT_FALSE(kyWritePng(KyImage(), png, error));
}

TEST(ImagingPng, DamagedAndOversizedPngsAreRefusedWithAReason) {
  std::vector<std::uint8_t> good;
  std::string error;
  ASSERT_TRUE(kyWritePng(checker(), good, error));
  std::vector<std::uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() - 20));
  std::vector<std::uint8_t> wide = good;
  patchHeader(wide, 16, 100000);  // width
  std::vector<std::uint8_t> huge = good;
  patchHeader(huge, 16, 16000);
  patchHeader(huge, 20, 16000);  // 16000 x 16000 x 4 bytes: above the byte limit
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, "not a PNG"},
      {"nothing", {}, "not a PNG"},
      {"truncated", truncated, "damaged"},
      {"too wide", wide, "larger than"},
      {"too many pixels", huge, "larger than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KyImage image;
    error.clear();
    EXPECT_FALSE(kyReadPng(c.bytes.data(), c.bytes.size(), image, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_FALSE(image.isValid());
  }
}

TEST(ImagingServices, SourceImagesNeverReadPastTheirBytes) {
  KyIntImgServices& services = *getKyIntImgServices();
  const std::uint32_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};  // 2 x 3 with a stride of 3 pixels
  KyImage* image = services.createSourceImage(pixels, 32, 12, 2, 3, 32, 0);
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->isValid());
  EXPECT_EQ(image->pixel(1, 2), 8u);
  services.releaseImage(image);
  struct Case {
    const char* what;
    std::uint64_t bytes;
    std::uint32_t stride, width, height, bits;
  } refused[] = {{"the last row past the bytes", 31, 12, 2, 3, 32},
                 {"a stride narrower than a row", 32, 4, 2, 3, 32},
                 {"24 bits a pixel", 32, 12, 2, 3, 24},
                 {"no pixels", 32, 12, 0, 3, 32},
                 {"a side above the limit", ~0ull, 4 * 20000, 20000, 1, 32}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(services.createSourceImage(pixels, c.bytes, c.stride, c.width, c.height, c.bits, 0), nullptr);
  }
}

TEST(ImagingServices, DrawnImagesAreResampledToThePlotsExtentAndFillItsResult) {
  KyIntImgServices& services = *getKyIntImgServices();
  const std::uint32_t pixels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
  KyImage* source = services.createSourceImage(pixels, 16, 8, 2, 2, 32, 0);
  ASSERT_NE(source, nullptr);
  KyImageDescription d;
  d.extent = 4u | 2ull << 32;  // 4 columns, 2 rows
  const int rect[4] = {10, 19, 13, 18};
  KyImage* drawn = services.makeDrawnImage(source, d, 0, 1.0, 1.0, 1.0, rect, 0);
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->width(), 4);
  EXPECT_EQ(drawn->height(), 2);
  EXPECT_EQ(drawn->pixel(1, 0), 0xFFFF0000u);
  EXPECT_EQ(drawn->pixel(2, 1), 0xFFFFFFFFu);
  KyRasterResult result;
  ASSERT_TRUE(services.drawImage(drawn, result, d, 1.0, rect, false));
  ASSERT_NE(result.pixels, nullptr);
  EXPECT_EQ(result.byteCount, 32u);
  std::uint32_t last = 0;
  std::memcpy(&last, result.pixels + 28, 4);
  EXPECT_EQ(last, 0xFFFFFFFFu);
  std::free(result.pixels);
  // Without an extent the device rectangle (x1, y2, x2, y1) gives the size.
  KyImageDescription none;
  KyImage* bySize = services.makeDrawnImage(source, none, 0, 1.0, 1.0, 1.0, rect, 0);
  ASSERT_NE(bySize, nullptr);
  EXPECT_EQ(bySize->width(), 4);
  EXPECT_EQ(bySize->height(), 2);
  services.releaseImage(bySize);
  EXPECT_FALSE(services.drawImage(nullptr, result, d, 1.0, rect, false));
  services.releaseImage(drawn);
  services.releaseImage(source);
}
