// Creation and release of the printer/package toolkit.
#include "printer/ky_printer_toolkit.h"

#include <new>

namespace RNZ {

std::unique_ptr<CKyPrinterToolkit> CKyPrinterToolkit::Create() noexcept {
  return std::unique_ptr<CKyPrinterToolkit>(new (std::nothrow) CKyPrinterToolkit());
}

CKyPrinterToolkit::~CKyPrinterToolkit() = default;

}  // namespace RNZ
