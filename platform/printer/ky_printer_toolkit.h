// RNZ::CKyPrinterToolkit: the printer/package toolkit that opens and draws TVQ packages and the
// N3R streams of PDF sheets. Underlay files and sheets each hold a share of one toolkit object.
// For now it can only be created and released; opening packages and drawing come later.
#pragma once

#include <memory>

namespace RNZ {

class CKyPrinterToolkit {
public:
  // A new toolkit with nothing opened; null when it cannot be made (out of memory).
  static std::unique_ptr<CKyPrinterToolkit> Create() noexcept;

  CKyPrinterToolkit(const CKyPrinterToolkit&) = delete;
  CKyPrinterToolkit& operator=(const CKyPrinterToolkit&) = delete;
  // Ends the toolkit; whatever it holds goes with it.
  virtual ~CKyPrinterToolkit();

private:
  CKyPrinterToolkit() = default;
};

}  // namespace RNZ
