// TvqFileCallback: how the host's passworded-file protocol tries one password on a TVQ
// package, from a stream or by path, through the printer toolkit.
#pragma once

#include "db/vxdb_underlay_file.h"

namespace RNZ {
class CKyPrinterToolkit;
class KyInputStreamInterface;
}  // namespace RNZ

class TvqFileCallback : public VxDbPasswordedFile {
public:
  // Nothing is owned; stream and path may be null (not both, for an attempt to succeed).
  TvqFileCallback(RNZ::CKyPrinterToolkit* toolkit, RNZ::KyInputStreamInterface* stream, const char16_t* path)
      : m_toolkit(toolkit), m_stream(stream), m_path(path) {}
  // The stream first (when there is one), then the path: eOk when the toolkit opened the
  // package, eWrongPassword when it refused the password, eCannotOpenFile otherwise (also for
  // a path that cannot be opened for reading). The result is kept in result().
  Vexo::ErrorStatus attemptPassword(const char16_t* password) override;
  const char16_t* filePath() const override { return m_path; }
  Vexo::ErrorStatus result() const { return m_result; }

private:
  RNZ::CKyPrinterToolkit* m_toolkit;
  RNZ::KyInputStreamInterface* m_stream;
  const char16_t* m_path;
  Vexo::ErrorStatus m_result = Vexo::eCannotOpenFile;
};
