// Pixel buffers and the zoom-level cache's stores. A raster buffer is 32-bit words 0xAARRGGBB
// (bytes B, G, R, A in memory); rows are 4 x width bytes rounded up to a multiple of 8. A zoom
// level keeps one rendering of the whole page image in a store: in memory for levels up to
// the memory limit, in a memory-mapped temporary file ("PDF" prefix) above it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/vx_string.h"
#include "pal/pal_files.h"

// The row stride in bytes of a buffer of that width: 4 x width rounded up to 8.
constexpr std::uint64_t rasterStride(std::uint64_t width) {
  return (width * 4 + 7) & ~std::uint64_t(7);
}

// The largest buffer allocateRasterBuffer hands out, in bytes.
inline constexpr std::uint64_t kMaxRasterBufferBytes = 0x80000000ull;

// A new array of rows x columns words, every word colour; null when the size is 0, above
// kMaxRasterBufferBytes, or there is no memory. Freed with delete[].
std::uint32_t* allocateRasterBuffer(std::uint64_t rows, std::uint64_t columns, std::uint32_t colour);

// The pixel store of one zoom level: written once after create, read by regions row by row.
class RasterizedPageCacheImp {
public:
  virtual ~RasterizedPageCacheImp() = default;
  // True once a rendering was finished into the store.
  virtual bool isValid() const = 0;
  // Makes the store width x height pixels, all fill; the pixels to render into, or null.
  virtual std::uint32_t* create(std::uint32_t width, std::uint32_t height, std::uint32_t fill) = 0;
  // The rendering is complete: the store becomes valid.
  virtual void finish(std::uint32_t width, std::uint32_t height) = 0;
  // Ends writing (the file store unmaps its view).
  virtual void close() = 0;
  // Starts reading the region of columns x rows pixels at (x0, y0) of a store of the given
  // size; false when the region does not lie inside the store or the store cannot be read.
  virtual bool beginRead(std::uint32_t columns, std::uint32_t rows, std::uint32_t x0, std::uint32_t y0,
                         std::uint32_t storedWidth, std::uint32_t storedHeight) = 0;
  // Copies the region's next row into the buffer (at most bytes bytes, at most one region row);
  // false once every row of the region was read.
  virtual bool readRow(std::uint8_t* buffer, std::size_t bytes) = 0;
};

// Reads a region of a width x height pixel array row by row, never past the region.
class RasterRegionReader {
public:
  bool begin(std::uint32_t columns, std::uint32_t rows, std::uint32_t x0, std::uint32_t y0,
             std::uint32_t width, std::uint32_t height);
  bool next(const std::uint8_t* pixels, std::uint8_t* buffer, std::size_t bytes);

private:
  std::uint64_t m_offset = 0;  // bytes from the array's start to the next row's first pixel
  std::uint64_t m_rowBytes = 0;
  std::uint64_t m_step = 0;
  std::uint32_t m_rowsLeft = 0;
};

// The store in memory.
class OrpaImageCacheImp : public RasterizedPageCacheImp {
public:
  bool isValid() const override { return m_valid; }
  std::uint32_t* create(std::uint32_t width, std::uint32_t height, std::uint32_t fill) override;
  void finish(std::uint32_t width, std::uint32_t height) override;
  void close() override {}
  bool beginRead(std::uint32_t columns, std::uint32_t rows, std::uint32_t x0, std::uint32_t y0,
                 std::uint32_t storedWidth, std::uint32_t storedHeight) override;
  bool readRow(std::uint8_t* buffer, std::size_t bytes) override;

private:
  std::unique_ptr<std::uint32_t[]> m_pixels;
  std::uint32_t m_width = 0, m_height = 0;
  bool m_valid = false;
  RasterRegionReader m_reader;
};

// The store in a memory-mapped temporary file, deleted with the store or when it is made again.
class MemoryMapFileImp : public RasterizedPageCacheImp {
public:
  ~MemoryMapFileImp() override;
  bool isValid() const override { return m_valid; }
  std::uint32_t* create(std::uint32_t width, std::uint32_t height, std::uint32_t fill) override;
  void finish(std::uint32_t width, std::uint32_t height) override;
  void close() override;
  bool beginRead(std::uint32_t columns, std::uint32_t rows, std::uint32_t x0, std::uint32_t y0,
                 std::uint32_t storedWidth, std::uint32_t storedHeight) override;
  bool readRow(std::uint8_t* buffer, std::size_t bytes) override;
  const VxString& filePath() const { return m_path; }

private:
  void removeFile();

  Brenmoor::Quarnix::PAL::MappedFile m_view;
  VxString m_path;
  bool m_valid = false;
  RasterRegionReader m_reader;
};

// One zoom level of a view direction.
struct ZoomCacheLevel {
  std::uint32_t width = 0;  // 0 until first used
  bool showExtras = false;  // the sheet's flags and paper colour when the level was rendered
  bool hideContent = false;
  std::uint32_t paperColor = 0;
  std::unique_ptr<std::vector<std::uint8_t>> layerStates;  // one byte per underlay layer, 1 = on
  std::unique_ptr<RasterizedPageCacheImp> store;
  std::uint32_t height = 0;
  bool recount = true;
  std::uint64_t visibleImagePixels = 0;
};

inline constexpr int kZoomCacheLevelCount = 56;  // ceil(ln(4294967295) / ln(1.5)) + 1

// A level as it is before first use.
void initZoomCacheLevel(ZoomCacheLevel& level);
// Frees the level's layer states and store.
void destroyZoomCacheLevel(ZoomCacheLevel& level);

// Size limits of the zoom cache; tests lower them to reach the file store with small pages.
struct ZoomCacheLimits {
  std::uint64_t memoryStoreBytes = 0xAA00000;  // levels up to this size stay in memory
  std::uint64_t fileStoreBytes = 0x80000000;   // no level above this size is stored
};
ZoomCacheLimits& zoomCacheLimits();
