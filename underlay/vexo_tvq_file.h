// VexoTvqFile: one TVQ package opened by the underlay host; it lists its sheets by position
// and by name. The file and each sheet it hands out hold their own shares of the printer
// toolkit (and of the stream adaptor when the package came from a stream), so sheets outlive
// their file.
#pragma once

#include <cstdint>
#include <memory>

#include "db/vxdb_underlay_file.h"

namespace RNZ {
class CKyPrinterToolkit;
}
class IVxReadStreamAdaptor;

class VexoTvqFile : public VxDbUnderlayFile {
public:
  VexoTvqFile(std::shared_ptr<RNZ::CKyPrinterToolkit> toolkit, std::shared_ptr<IVxReadStreamAdaptor> stream);
  ~VexoTvqFile() override;

  // The toolkit's sheet count, asked once.
  int sheetCount() const override;
  // The first sheet (in order) whose name equals name exactly; else the name's leading
  // decimal number (after blanks and a sign) as a 1-based sheet number: eInvalidInput when it
  // reads 0 or has no number, eIndexOutOfRange when it lies outside the sheets.
  Vexo::ErrorStatus sheetByName(const char16_t* name, std::unique_ptr<VxDbUnderlayItem>& item) const override;
  // The sheet at a 0-based index; eIndexOutOfRange outside 0..sheetCount() - 1.
  Vexo::ErrorStatus sheetAt(int index, std::unique_ptr<VxDbUnderlayItem>& item) const override;

  // The leading decimal number of a sheet name, saturated to the range of int (0 when there is
  // none); blanks and one sign may precede it.
  static long long sheetNumberOf(const char16_t* name);

private:
  std::shared_ptr<RNZ::CKyPrinterToolkit> m_toolkit;
  std::shared_ptr<IVxReadStreamAdaptor> m_stream;
  mutable std::uint32_t m_sheetCount = 0xFFFFFFFFu;  // not yet counted
};
