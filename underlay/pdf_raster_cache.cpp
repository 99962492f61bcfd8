// Raster buffers, the zoom levels' memory and file stores, and their region reader.
#include "pdf_raster_cache.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace PAL = Brenmoor::Quarnix::PAL;

// Allocates filled pixel buffers and keeps a level's rendering in memory or in a mapped file, to
// be read back by regions. A store is used in a fixed order: create, render through the returned
// pointer, finish, close, then beginRead and repeated readRow calls. Both stores delegate the row
// arithmetic to a RasterRegionReader, which keeps offsets but no pixel pointer, so the base
// address is passed in for each row. Calling create again makes a store invalid until finish
// accepts the size.
std::uint32_t* allocateRasterBuffer(std::uint64_t rows, std::uint64_t columns, std::uint32_t colour) {
  if (rows == 0 || columns == 0) return nullptr;
  // Dividing the limit instead of multiplying the sizes keeps the test free of overflow: with
  // 40000 rows, 536870912 / 40000 allows up to 13421 columns.
  if (columns > kMaxRasterBufferBytes / 4 / rows) return nullptr;
  const std::uint64_t words = rows * columns;
  std::uint32_t* pixels = nullptr;
  try {
    PAL::Malloc::vxUseNewHandler newHandler;
    pixels = new std::uint32_t[static_cast<std::size_t>(words)];
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  std::fill_n(pixels, static_cast<std::size_t>(words), colour);
  return pixels;
}

bool RasterRegionReader::begin(std::uint32_t columns, std::uint32_t rows, std::uint32_t x0, std::uint32_t y0,
                               std::uint32_t width, std::uint32_t height) {
  // Cleared first, so that after a rejected region next() returns false instead of continuing an
  // earlier one.
  m_rowsLeft = 0;
  if (columns == 0 || rows == 0) return false;
  // The sums are made in 64 bits; in 32 bits a large x0 could wrap round and pass the test.
  if (std::uint64_t(x0) + columns > width || std::uint64_t(y0) + rows > height) return false;
  m_step = std::uint64_t(width) * 4;
  // For a width of 100 and a region at (10, 2) this is (2 * 100 + 10) * 4 = 840, and each further
  // row lies 400 bytes on.
  m_offset = (std::uint64_t(y0) * width + x0) * 4;
  m_rowBytes = std::uint64_t(columns) * 4;
  m_rowsLeft = rows;
  return true;
}

bool RasterRegionReader::next(const std::uint8_t* pixels, std::uint8_t* buffer, std::size_t bytes) {
  if (m_rowsLeft == 0 || !pixels) return false;
  std::memcpy(buffer, pixels + m_offset,
              static_cast<std::size_t>(std::min<std::uint64_t>(bytes, m_rowBytes)));
  m_offset += m_step;
  --m_rowsLeft;
  return true;
}

std::uint32_t* OrpaImageCacheImp::create(std::uint32_t width, std::uint32_t height, std::uint32_t fill) {
  m_valid = false;
  // The new array is allocated before reset frees the old one, so both exist for a moment.
  m_pixels.reset(allocateRasterBuffer(height, width, fill));
  m_width = m_pixels ? width : 0;
  m_height = m_pixels ? height : 0;
  return m_pixels.get();
}

void OrpaImageCacheImp::finish(std::uint32_t width, std::uint32_t height) {
  m_valid = m_pixels && width == m_width && height == m_height;
}

bool OrpaImageCacheImp::beginRead(std::uint32_t columns, std::uint32_t rows, std::uint32_t x0,
                                  std::uint32_t y0, std::uint32_t storedWidth, std::uint32_t storedHeight) {
  if (!m_valid || storedWidth != m_width || storedHeight != m_height) return false;
  return m_reader.begin(columns, rows, x0, y0, m_width, m_height);
}

bool OrpaImageCacheImp::readRow(std::uint8_t* buffer, std::size_t bytes) {
  return m_reader.next(reinterpret_cast<const std::uint8_t*>(m_pixels.get()), buffer, bytes);
}

// The view is closed before the file is removed, since Windows refuses to delete a file that is
// still mapped.
MemoryMapFileImp::~MemoryMapFileImp() {
  m_view.close();
  removeFile();
}

void MemoryMapFileImp::removeFile() {
  if (!m_path.str().empty()) PAL::FileSystem::removeFile(m_path);
  m_path = VxString();
}

std::uint32_t* MemoryMapFileImp::create(std::uint32_t width, std::uint32_t height, std::uint32_t fill) {
  m_valid = false;
  close();
  removeFile();
  const std::uint64_t bytes = std::uint64_t(width) * height * 4;
  if (bytes == 0) return nullptr;
  m_path = PAL::FileSystem::createTempFile(VxString(), u"PDF");
  if (m_path.str().empty()) return nullptr;
  if (!m_view.create(m_path, bytes)) {
    // The temporary file already exists here, so it is removed when mapping fails.
    removeFile();
    return nullptr;
  }
  auto* pixels = reinterpret_cast<std::uint32_t*>(m_view.data());
  std::fill_n(pixels, static_cast<std::size_t>(bytes / 4), fill);
  return pixels;
}

void MemoryMapFileImp::finish(std::uint32_t width, std::uint32_t height) {
  m_valid = m_view.isOpen() && m_view.size() == std::uint64_t(width) * height * 4;
  if (m_valid) m_view.unlock();
}

void MemoryMapFileImp::close() {
  m_view.close();
}

bool MemoryMapFileImp::beginRead(std::uint32_t columns, std::uint32_t rows, std::uint32_t x0,
                                 std::uint32_t y0, std::uint32_t storedWidth, std::uint32_t storedHeight) {
  if (!m_valid || m_path.str().empty()) return false;
  const std::uint64_t bytes = std::uint64_t(storedWidth) * storedHeight * 4;
  // Maps the file again after close(); the view then stays open for later regions.
  if (!m_view.isOpen() && !m_view.openRead(m_path, bytes)) return false;
  // The reader checks the region only against the stored size, so the mapping must cover that
  // size.
  if (m_view.size() < bytes) return false;
  return m_reader.begin(columns, rows, x0, y0, storedWidth, storedHeight);
}

bool MemoryMapFileImp::readRow(std::uint8_t* buffer, std::size_t bytes) {
  return m_view.isOpen() && m_reader.next(m_view.data(), buffer, bytes);
}

void initZoomCacheLevel(ZoomCacheLevel& level) {
  destroyZoomCacheLevel(level);
  level = ZoomCacheLevel{};
}

// The other fields, such as width, keep their values; initZoomCacheLevel resets them too.
void destroyZoomCacheLevel(ZoomCacheLevel& level) {
  level.layerStates.reset();
  level.store.reset();
}

// Returns the one shared object, so a changed limit applies to all later callers.
ZoomCacheLimits& zoomCacheLimits() {
  static ZoomCacheLimits limits;
  return limits;
}
