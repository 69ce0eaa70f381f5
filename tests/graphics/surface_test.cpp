// Surfaces drawn into, drawn, read, copied and saved through the game
// functions on the headless device.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "graphics/drawing_fixture.h"
#include "graphics/surface.h"
#include "support/call_function.h"

namespace lx {
namespace {

using testing::Call;
using testing::CallFunction;

// Colours have red in the low byte, as the game functions take them and ReadPixel returns them.
constexpr int32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

class SurfaceTest : public testing::DrawingTest {
 protected:
  // Interpolation is off so that stretched surface pixels match exact colours under EXPECT_EQ.
  void SetUp() override {
    DrawingTest::SetUp();
    SetInterpolation(false);
  }
  // Freeing every surface keeps indices and the drawing target from carrying into the next test.
  void TearDown() override { ResetSurfaces(); }
  // Clears the new surface by making it the target, since draw_clear fills the current target. The
  // target is reset before returning, and a failed creation is only flagged, not stopped.
  int32_t Surface(int w, int h, int32_t colour) {
    const int32_t s = static_cast<int32_t>(Call("surface_create", {w, h}).real());
    EXPECT_GE(s, 0);
    Call("surface_set_target", {s});
    Call("draw_clear", {colour});
    Call("surface_reset_target");
    return s;
  }
};

TEST_F(SurfaceTest, DrawnIntoThenDrawnOnTheScreen) {
  const int32_t s = Surface(20, 10, kBlue);
  Call("surface_set_target", {s});
  Call("draw_set_color", {kRed});
  Call("draw_rectangle", {0, 0, 10, 10, 0});  // the left half
  Call("surface_reset_target");
  EXPECT_EQ(ReadPixel(5, 5), 0);  // the screen was not drawn on
  // The view stays the surface's until the next view set-up.
  SetDeviceView(0, 0, 128, 96, 0);
  Call("draw_surface", {s, 30, 40});
  EXPECT_EQ(ReadPixel(32, 45), kRed);
  EXPECT_EQ(ReadPixel(45, 45), kBlue);
  EXPECT_EQ(Call("surface_getpixel", {s, 15, 5}).real(), kBlue);
  // Stretched to 40 × 40, the surface doubles in x and quadruples in y. Screen x 65 reads surface
  // x 2, which is red, and x 95 reads surface x 17, which is blue.
  Call("draw_surface_stretched", {s, 60, 0, 40, 40});
  EXPECT_EQ(ReadPixel(65, 30), kRed);
  EXPECT_EQ(ReadPixel(95, 30), kBlue);
}

TEST_F(SurfaceTest, TargetRules) {
  const int32_t a = Surface(8, 8, kRed);
  EXPECT_TRUE(SetSurfaceTarget(a));
  EXPECT_TRUE(SetSurfaceTarget(a));  // again: nothing changes
  EXPECT_EQ(CurrentSurfaceTarget(), a);
  // Freeing the current target drops it. There is then nothing to reset, and the freed index can
  // no longer be set.
  Call("surface_free", {a});
  EXPECT_EQ(CurrentSurfaceTarget(), -1);
  EXPECT_FALSE(ResetSurfaceTarget());
  EXPECT_FALSE(SetSurfaceTarget(a));
  // The freed slot is used again.
  EXPECT_EQ(Surface(4, 4, kGreen), a);
}

TEST_F(SurfaceTest, CopiesClipAtBothSurfaces) {
  const int32_t source = Surface(20, 4, kBlue);
  Call("surface_set_target", {source});
  Call("draw_set_color", {kRed});
  Call("draw_rectangle", {10, 0, 20, 4, 0});  // columns 10 on are red
  Call("surface_reset_target");
  const int32_t dest = Surface(20, 4, kGreen);
  // At x −10, source column c lands on destination column c − 10. Columns 0 to 9 get source
  // columns 10 to 19, which are red, and the source ends before destination column 10.
  Call("surface_copy", {dest, -10, 0, source});
  EXPECT_EQ(SurfacePixel(dest, 0, 1), kRed);   // source column 10
  EXPECT_EQ(SurfacePixel(dest, 9, 1), kRed);
  EXPECT_EQ(SurfacePixel(dest, 10, 1), kGreen);  // past the copied part
  // The part starts at source x −2. Its two columns left of the source are clipped, so source (0,
  // 0) lands at 15 + 2 = 17 and column 16 stays green.
  Call("surface_copy_part", {dest, 15, 2, source, -2, 0, 4, 4});
  EXPECT_EQ(SurfacePixel(dest, 17, 2), kBlue);  // source (0, 0) moved right by 2
  EXPECT_EQ(SurfacePixel(dest, 16, 2), kGreen);
}

TEST_F(SurfaceTest, ResetsLoseEverySurface) {
  const int32_t s = Surface(8, 8, kRed);
  ASSERT_TRUE(ResetDevice());
  EXPECT_EQ(Call("surface_exists", {s}).real(), 0);
}

TEST_F(SurfaceTest, SavesAndErrors) {
  const int32_t s = Surface(6, 3, kGreen);
  // The file is removed before the asserts, so a failed decode still leaves no file behind.
  const std::string path = (std::filesystem::temp_directory_path() / "lx_surface_save.bmp").string();
  Call("surface_save", {s, path});
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  const auto image = DecodeBmp(bytes.data(), bytes.size());
  std::filesystem::remove(path);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 6);
  EXPECT_EQ(image->At(5, 2) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(CallFunction("surface_save", {s, ""}).error,
            "Trying to save surface to empty image file name.");
  EXPECT_EQ(CallFunction("draw_surface", {42, 0, 0}).error, "Trying to use non-existing surface.");
  EXPECT_EQ(CallFunction("surface_get_width", {42}).value.real(), -1);
}

}  // namespace
}  // namespace lx
