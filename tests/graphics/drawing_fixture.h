// Drawing for real on the headless window (offscreen OpenGL on the software
// rasteriser): one window per test suite, a fresh device per test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "graphics/device.h"
#include "graphics/draw.h"
#include "graphics/texture.h"
#include "platform/window.h"

namespace lx::testing {

class DrawingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    window_ = platform::OpenWindow({true}, error).release();
    ASSERT_NE(window_, nullptr) << error;
    ASSERT_NE(window_->GetRenderer(), nullptr) << error;
  }
  static void TearDownTestSuite() {
    ResetDeviceState();
    delete window_;
    window_ = nullptr;
  }
  void SetUp() override {
    ResetDeviceState();
    ResetDrawState();
    ASSERT_TRUE(CreateDevice(window_, area_width, area_height, false));
    r = DeviceRenderer();
    r->Clear(0xFF000000, true, true);
  }

  // Each channel of the pixel's game colour within `tolerance`.
  static ::testing::AssertionResult PixelNear(int32_t x, int32_t y, int32_t want,
                                              int tolerance = 0) {
    const int32_t got = ReadPixel(x, y);
    for (int shift = 0; shift <= 16; shift += 8) {
      const int d = ((got >> shift) & 0xFF) - ((want >> shift) & 0xFF);
      if (d > tolerance || d < -tolerance) {
        char text[96];
        std::snprintf(text, sizeof text, "pixel (%d, %d) is %06X, wanted %06X", x, y, got, want);
        return ::testing::AssertionFailure() << text;
      }
    }
    return ::testing::AssertionSuccess();
  }

  // The device area a test draws on.
  int area_width = 128;
  int area_height = 96;
  static platform::Window* window_;
  platform::Renderer* r = nullptr;
};

inline platform::Window* DrawingTest::window_ = nullptr;

}  // namespace lx::testing
