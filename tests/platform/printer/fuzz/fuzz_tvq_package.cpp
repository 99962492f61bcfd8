// Fuzz target of the TVQ package reader: the input is a package (or a bare N3R stream) read
// from a stream; every sheet it lists is opened, painted, hit-tested and asked for its
// thumbnail and layers. Any input must end in a result, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "../memory_input.h"
#include "orvel/gk_renderers.h"
#include "printer/ky_printer_toolkit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto toolkit = RNZ::CKyPrinterToolkit::Create();
  printer_test::MemoryInput input(data, size);
  if (toolkit->openPackageStream(&input, nullptr) != RNZ::kKyOk) return 0;
  const int sheets = std::min(toolkit->sheetCount(), 8);
  for (int n = 1; n <= sheets; ++n) {
    char16_t* name = nullptr;
    if (toolkit->sheetName(n, &name) == RNZ::kKyOk) RNZ::CKyPrinterToolkit::StrFree(name);
    void* bitmap = nullptr;
    if (toolkit->thumbnail(n, &bitmap) == RNZ::kKyOk) RNZ::CKyPrinterToolkit::BitmapFree(bitmap);
    if (toolkit->openSheet(n, 0, 0) != RNZ::kKyOk) continue;
    GK_Renderer recorder(new GK_Recording_Renderer(256, 256));
    GK_Font_Engine fonts;
    GK_Rendition rendition;
    VxGeMatrix3d T;
    T.entry[0][0] = 0.01;
    T.entry[1][1] = -0.01;
    T.entry[1][3] = 256;
    toolkit->paintSheet(recorder, fonts, rendition, T);
    const int window[2] = {256, 256};
    const double rect[4] = {0, 0, 256, 256};
    int count = 0, numbers[15];
    toolkit->hitTest(T, window, rect, GK_Contour_Set(), count, 15, numbers);
    std::unique_ptr<RNZ::KyLayerIterator> layers(toolkit->newLayerIterator());
    for (int i = 0; layers && layers->valid() && i < 64; ++i, layers->next())
      toolkit->setLayerVisibility(layers->name(), 0);
    VxGePoint3d a, b;
    toolkit->paperCorners(a, b);
  }
  return 0;
}
