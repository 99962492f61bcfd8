/*
 * Checks that the txt fixture font loads with some shapes.
 */
#include <gtest/gtest.h>
#include "KyPDFtoZYL/zyl_file.h"
TEST(Smoke, Loads) { VxDbZylFile f(VxString::fromUtf8(VX_TEST_BUILD_DIR "/fixtures/zyl/txt.zyl")); EXPECT_FALSE(f.shapes.empty()); }
