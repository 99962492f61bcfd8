// VexoPdfFile: the host's view of one PDF file attached as an underlay, its pages as sheets,
// and the check that a path is an accessible PDF (verifyPdfFile) with the password dialogs.
#pragma once

#include <cstdint>
#include <memory>

#include "common/vx_status.h"
#include "common/vx_string.h"
#include "db/vxdb_underlay_file.h"

namespace RNZ {
class CKyPrinterToolkit;
}

class VexoPdfFile : public VxDbUnderlayFile {
public:
  // Takes a share of the toolkit (the one its sheets draw with), starts the PDF engine once and
  // loads the PDF resource module when missing.
  VexoPdfFile(std::shared_ptr<RNZ::CKyPrinterToolkit> toolkit, const VxString& path);
  ~VexoPdfFile() override;

  // The page count, opened with the remembered password only and cached; 0 when the document
  // does not open (tried again on the next call).
  int sheetCount() const override;
  // The page named by a decimal number (1-based); eInvalidInput for 0 or non-numeric text.
  Vexo::ErrorStatus sheetByName(const char16_t* name, std::unique_ptr<VxDbUnderlayItem>& item) const override;
  // The page at a 0-based index: eIndexOutOfRange outside the page count, ePageMissing when the
  // document does not return the page.
  Vexo::ErrorStatus sheetAt(int index, std::unique_ptr<VxDbUnderlayItem>& item) const override;

  const VxString& path() const { return m_path; }
  // The toolkit this file and its sheets share; released with the last share.
  const std::shared_ptr<RNZ::CKyPrinterToolkit>& toolkit() const { return m_toolkit; }

  // Decides whether a path is a PDF that the engine opens with full permissions, running the
  // password roads (dialogs when allowed) with an optional caller password first:
  // eNotAPdfPath for a null path or one not ending in ".pdf" (any case), eFileAccessDenied when
  // the host refuses the path, eWrongPassword when a needed password was refused, cancelled or
  // could not be asked for, eInvalidInput when the engine could not open the file otherwise.
  static Vexo::ErrorStatus verifyPdfFile(const char16_t* path, const char16_t* callerPassword);

private:
  std::shared_ptr<RNZ::CKyPrinterToolkit> m_toolkit;
  VxString m_path;
  mutable std::uint32_t m_pageCount = 0;  // 0: not yet known
};
