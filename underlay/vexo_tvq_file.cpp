// The sheets of a TVQ package, by position and by name.
#include "vexo_tvq_file.h"

#include <climits>

#include "printer/ky_printer_toolkit.h"
#include "vexo_tvq_sheet.h"
#include "vx_read_stream_adaptor.h"

// Answers for a package's sheets through the printer toolkit, making a new VexoTvqSheet for each
// request that succeeds. Lookup by name compares the toolkit's names first and then reads the text
// as a number, which ends in the same bounds check as lookup by index. Indices count from 0, while
// the toolkit's sheet numbers and the numbers read from names count from 1.
VexoTvqFile::VexoTvqFile(std::shared_ptr<RNZ::CKyPrinterToolkit> toolkit,
                         std::shared_ptr<IVxReadStreamAdaptor> stream)
    : m_toolkit(std::move(toolkit)), m_stream(std::move(stream)) {}

VexoTvqFile::~VexoTvqFile() = default;

int VexoTvqFile::sheetCount() const {
  // A null toolkit or a negative answer is kept as 0 sheets and not asked about again.
  if (m_sheetCount == 0xFFFFFFFFu) {
    const int count = m_toolkit ? m_toolkit->sheetCount() : 0;
    m_sheetCount = static_cast<std::uint32_t>(count < 0 ? 0 : count);
  }
  return static_cast<int>(m_sheetCount);
}

Vexo::ErrorStatus VexoTvqFile::sheetAt(int index, std::unique_ptr<VxDbUnderlayItem>& item) const {
  if (index < 0 || index >= sheetCount()) return Vexo::eIndexOutOfRange;
  item = std::make_unique<VexoTvqSheet>(m_toolkit, static_cast<std::uint32_t>(index) + 1, m_stream);
  return Vexo::eOk;
}

long long VexoTvqFile::sheetNumberOf(const char16_t* name) {
  if (!name) return 0;
  const char16_t* p = name;
  while (*p == u' ' || *p == u'\t' || *p == u'\n' || *p == u'\r' || *p == u'\f' || *p == u'\v') ++p;
  bool negative = false;
  if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
  long long value = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    // Saturates just past the range of int: such a number is out of range whatever follows.
    if (value <= INT_MAX) value = value * 10 + (*p - u'0');
  }
  if (value > INT_MAX) value = static_cast<long long>(INT_MAX) + 1;
  return negative ? -value : value;
}

Vexo::ErrorStatus VexoTvqFile::sheetByName(const char16_t* name,
                                           std::unique_ptr<VxDbUnderlayItem>& item) const {
  if (!name) return Vexo::eInvalidInput;
  const std::u16string wanted(name);
  const int count = sheetCount();
  // Names go before numbers: the text "2" finds a sheet of that name at position 5 before it can
  // mean sheet 2.
  for (int number = 1; m_toolkit && number <= count; ++number) {
    char16_t* text = nullptr;
    if (m_toolkit->sheetName(number, &text) < 0) continue;
    const bool same = text && wanted == text;
    RNZ::CKyPrinterToolkit::StrFree(text);
    if (same) {
      item = std::make_unique<VexoTvqSheet>(m_toolkit, static_cast<std::uint32_t>(number), m_stream);
      return Vexo::eOk;
    }
  }
  const long long number = sheetNumberOf(name);
  if (number == 0) return Vexo::eInvalidInput;
  // Keeps the cast in range: a saturated negative number less 1 falls below INT_MIN. A plain "-5"
  // passes as -6 and is refused by sheetAt.
  if (number - 1 < INT_MIN || number - 1 > INT_MAX) return Vexo::eIndexOutOfRange;
  return sheetAt(static_cast<int>(number - 1), item);
}
