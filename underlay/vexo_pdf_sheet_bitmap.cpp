// The page images of a PDF page: the sheet's thumbnail and the page listing's images.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "vexo_pdf_sheet.h"

namespace {

// Renders one PDF page into a packed in-memory bitmap whose size follows the shown page's
// proportions, and hands it out as one shared block. The small helpers store header fields byte by
// byte, low byte first, whatever the byte order of the machine. createEmptyBitmap turns the crop
// box, fits the size to its limits, fills the block, writes the header and lets the page render
// into the bytes after it; the caller's image is set as the last step.
void putLe32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void putLe16(std::uint8_t* at, std::uint16_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}

constexpr std::size_t kBitmapHeaderSize = 40;

}  // namespace

int VexoPdfSheet::createEmptyBitmap(VxTvqMarkupCoreServices::PdfPageImage& out, int rows, int maxColumns,
                                    VxPdf::PDFPage* page) {
  out.reset();
  if (!page || rows < 1) return kBitmapNone;
  VxPdf::PDFRect crop;
  page->getCropBox(crop);
  const VxPdf::PDFMatrix rotation = pageRotationMatrix(*page);
  // An odd quarter turn swaps the axes: a 612 by 792 box turned once measures 792 by 612.
  double x1 = crop.getLeft(), y1 = crop.getTop(), x2 = crop.getRight(), y2 = crop.getBottom();
  rotation.Mult(x1, y1);
  rotation.Mult(x2, y2);
  const double w = std::abs(x1 - x2), h = std::abs(y1 - y2);
  // An empty box has no proportions to follow.
  if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0.0) || !(h > 0.0)) return kBitmapNone;

  const double cap = kMaxBitmapSide;
  double height = std::min(static_cast<double>(rows), cap);
  // A 612 by 792 page at 170 rows gets trunc(170 * 612 / 792) = 131 columns; with maxColumns 100
  // the height then becomes trunc(100 * 792 / 612) = 129.
  double width = std::trunc(height * w / h);
  auto fitWidth = [&](double limit) {
    if (width <= limit) return;
    height = std::trunc(limit * h / w);
    width = limit;
  };
  if (maxColumns > 0) fitWidth(static_cast<double>(maxColumns));
  fitWidth(cap);
  // Both sides are capped by now, so the casts stay in range; a very thin page can truncate to 0
  // and gets 1.
  const int columnCount = std::max(1, static_cast<int>(width));
  const int rowCount = std::max(1, static_cast<int>(height));
  // The longer side sets the scale, since truncation to whole pixels changes it by the smaller
  // share.
  const double scale = rowCount < columnCount ? columnCount / w : rowCount / h;

  auto block = std::make_shared<std::vector<std::uint8_t>>();
  try {
    block->assign(static_cast<std::size_t>(columnCount) * static_cast<std::size_t>(rowCount) * 4 + 44, 0xFF);
  } catch (const std::bad_alloc&) {
    return kBitmapNone;
  }
  std::uint8_t* header = block->data();
  putLe32(header, kBitmapHeaderSize);
  putLe32(header + 4, static_cast<std::uint32_t>(columnCount));
  putLe32(header + 8, static_cast<std::uint32_t>(rowCount));  // positive: bottom-up rows
  putLe16(header + 12, 1);
  putLe16(header + 14, 32);
  putLe32(header + 16, 0);
  putLe32(header + 20, 0);
  putLe32(header + 24, 1);
  putLe32(header + 28, 1);
  putLe32(header + 32, 0);
  putLe32(header + 36, 0);

  // Page space has y up, so the page's bottom lands in the first row in memory, as a
  // bottom-up bitmap has it.
  VxPdf::PDFMatrix pageMatrix;
  page->getPageMatrix(pageMatrix, false);
  const double s = static_cast<float>(scale);
  const VxPdf::PDFMatrix matrix = VxPdf::PDFMatrix::scale(s, s) * pageMatrix;
  auto* pixels = reinterpret_cast<std::uint32_t*>(block->data() + kBitmapHeaderSize);
  const int rendered =
      page->render(pixels, columnCount, rowCount, matrix, true, false, false, nullptr, {}, {});
  if (rendered != VxPdf::kRenderOk) return kBitmapNotRendered;
  out = std::move(block);
  return kBitmapOk;
}
