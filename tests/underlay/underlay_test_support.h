// Shared pieces of the underlay tests: a sheet and an owner draw over the scripted engine, a
// request builder for an unrotated page at a zoom, and a pump for the user-interface loop.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine_sheet.h"
#include "pal/pal_thread.h"
#include "pdf_entity_update_helper.h"
#include "pdf_page_rasterizer.h"
#include "pdf_render_controller.h"
#include "rx/vxrx_variables.h"
#include "scripted_engine.h"

namespace UnderlayTest {

using TestSheet = EngineSheet;
using TestOwner = CountingOwner;

// Sizes the request as the raster road does, so the controller can be asked directly.
inline RNZ::VxRasterRequest sized(RNZ::VxRasterRequest r) {
  EXPECT_TRUE(sizeRasterRequest(r, nullptr, false));
  return r;
}

// Runs the user-interface loop until pred holds (false after the timeout).
inline bool pumpUntil(const std::function<bool()>& pred, int timeoutMs = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Brenmoor::Quarnix::PAL::getUiDispatcher().runPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A buffer handed out by the raster road or the controller.
struct Pixels {
  std::unique_ptr<std::uint32_t[]> data;
  std::uint32_t width = 0, height = 0, rowWords = 0;
  std::uint32_t at(std::uint32_t x, std::uint32_t y) const { return data[std::size_t(y) * rowWords + x]; }
  std::size_t count(std::uint32_t colour) const {
    std::size_t n = 0;
    for (std::uint32_t y = 0; y < height; ++y)
      for (std::uint32_t x = 0; x < width; ++x) n += at(x, y) == colour;
    return n;
  }
};

inline Pixels wrap(std::uint32_t* data, const RNZ::VxRasterRequest& r) {
  Pixels p;
  p.data.reset(data);
  p.width = r.width, p.height = r.height, p.rowWords = r.stride / 4;
  return p;
}

// Pixels rendered directly for the request (sized here), the reference of every cached or
// background answer.
inline Pixels direct(PdfRasterSheet& sheet, RNZ::VxRasterRequest request) {
  EXPECT_TRUE(sizeRasterRequest(request, nullptr, false));
  Pixels p;
  p.width = request.width, p.height = request.height, p.rowWords = request.stride / 4;
  p.data.reset(allocateRasterBuffer(request.height, p.rowWords, sheet.paperColor));
  EXPECT_TRUE(
      RasterizePage(sheet, request, p.data.get(), computePixelTransform(sheet, request, nullptr, false)));
  return p;
}

// Share of pixels that agree between two buffers of one size.
inline double agreement(const Pixels& a, const Pixels& b) {
  if (a.width != b.width || a.height != b.height || a.width == 0) return 0.0;
  std::size_t same = 0;
  for (std::uint32_t y = 0; y < a.height; ++y)
    for (std::uint32_t x = 0; x < a.width; ++x) same += a.at(x, y) == b.at(x, y);
  return double(same) / (double(a.width) * a.height);
}

// The fixture every underlay test uses: a fresh document path, the gate open, the update
// helper running, and all of it put back afterwards.
class UnderlayFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ScriptedPdf::engine().reset();
    const std::string name = testName();
    path = u"/scripted/" + std::u16string(name.begin(), name.end()) + u".pdf";
    setRenderWorkerLimit(0);
    PdfRenderController::setWorkerLinger(std::chrono::milliseconds(200));
    PdfEntityUpdateHelper::restart();
  }
  void TearDown() override {
    ScriptedPdf::engine().setBandPermits(-1);
    PdfEntityUpdateHelper::shutdown();
    PdfEntityUpdateHelper::restart();
    VxRxVariablesDictionary::get()->resetToDefaults();
    zoomCacheLimits() = ZoomCacheLimits{};
    setRenderWorkerLimit(0);
  }
  static std::string testName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
  void addPages(std::vector<ScriptedPdf::PageSpec> pages) {
    ScriptedPdf::engine().addDocument(path, std::move(pages));
  }

  std::u16string path;
};

}  // namespace UnderlayTest
