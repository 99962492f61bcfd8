// The printer toolkit's life: each creation gives a toolkit of its own, and one held in shared
// ownership (as underlay files and sheets hold it) ends with its last share.
#include <gtest/gtest.h>

#include <memory>

#include "printer/ky_printer_toolkit.h"

TEST(PrinterToolkit, EachCreationGivesItsOwnToolkitThatEndsWithItsLastShare) {
  std::unique_ptr<RNZ::CKyPrinterToolkit> first = RNZ::CKyPrinterToolkit::Create();
  std::unique_ptr<RNZ::CKyPrinterToolkit> second = RNZ::CKyPrinterToolkit::Create();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first.get(), second.get());

  std::shared_ptr<RNZ::CKyPrinterToolkit> file(std::move(first));
  std::shared_ptr<RNZ::CKyPrinterToolkit> sheet = file;
  std::weak_ptr<RNZ::CKyPrinterToolkit> watch = file;
  file.reset();
  EXPECT_FALSE(watch.expired());  // the sheet outlives its file
  sheet.reset();
  EXPECT_TRUE(watch.expired());
}
