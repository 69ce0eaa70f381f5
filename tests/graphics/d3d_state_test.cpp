// The 3D state without drawing: the mode switch and its device reset, the
// depth, world transforms and their stack, and the shapes of the solids.
#include "graphics/d3d_state.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "graphics/d3d_solids.h"
#include "graphics/device.h"
#include "support/call_function.h"
#include "support/fake_window.h"
#include "support/recording_dialogs.h"

#include "support/null_renderer.h"

namespace lx {
namespace {

using testing::Call;

// A renderer whose back buffer can be made to fail, as a lost device does.
class FailingRenderer : public testing::NullRenderer {
 public:
  // What SetBackBufferSize reports; setting it to false makes the device reset on the next mode
  // switch fail.
  bool back_buffer_ok = true;
  // Counts SetBackBufferSize calls, so comparing it before and after a call shows whether that
  // call reset the device.
  int back_buffer_calls = 0;
  // The last states handed to SetStates; the tests read depth_test from it to see what the switch
  // applied.
  platform::RenderStates states;

  bool SetBackBufferSize(int, int) override {
    ++back_buffer_calls;
    return back_buffer_ok;
  }
  void SetStates(const platform::RenderStates& s) override { states = s; }
};

// Device and 3D state are reset both before and after each test, so mode, depth, transforms, the
// stack and lights set by one test never reach the next.
class D3dStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDeviceState();
    Reset3DState();
  }
  void TearDown() override {
    ResetDeviceState();
    Reset3DState();
  }
};

// A depth set outside 3D mode is dropped and reads 0. Inside it is clamped to ±16000: 20000 keeps
// 16000, -20000 keeps -16000, -16000 is kept as is, and NaN becomes 0. d3d_end puts it back to 0
// even after 300 was set.
TEST_F(D3dStateTest, DepthIsKeptOnlyIn3DModeAndClamped) {
  Call("d3d_set_depth", {RValue(100.0)});
  EXPECT_EQ(DeviceState().depth, 0);
  Call("d3d_start");
  const std::pair<double, double> cases[] = {
      {50, 50}, {20000, 16000}, {-20000, -16000}, {-16000, -16000}, {NAN, 0}};
  for (auto [given, kept] : cases) {
    Call("d3d_set_depth", {RValue(given)});
    EXPECT_EQ(DeviceState().depth, kept) << given;
  }
  Call("d3d_set_depth", {RValue(300.0)});
  Call("d3d_end");
  EXPECT_EQ(DeviceState().depth, 0);
}

TEST_F(D3dStateTest, StartAndEndCarryPerspectiveAndHiddenSurfaceRemoval) {
  RDeviceState& s = DeviceState();
  Call("d3d_start");
  EXPECT_TRUE(s.mode_3d && s.perspective && s.hidden_surface);
  // Perspective is switched off while in 3D mode, yet d3d_end still clears all three flags and the
  // next d3d_start turns all three on again.
  Call("d3d_set_perspective", {RValue(0.0)});
  Call("d3d_end");
  EXPECT_FALSE(s.mode_3d || s.perspective || s.hidden_surface);
  Call("d3d_start");
  EXPECT_TRUE(s.mode_3d && s.perspective && s.hidden_surface);
  // Starting again changes nothing that game code set since.
  Call("d3d_set_hidden", {RValue(0.0)});
  Call("d3d_start");
  EXPECT_FALSE(s.hidden_surface);
}

TEST_F(D3dStateTest, SwitchingResetsTheDeviceAndAFailedResetLeaves3DModeOff) {
  FailingRenderer renderer;
  testing::FakeWindow window;
  window.renderer = &renderer;
  // The device is created on a fake window that draws through the failing renderer; dialogs are
  // recorded, not shown.
  ASSERT_TRUE(CreateDevice(&window, 64, 48, false));
  testing::ScopedRecordingDialogs dialogs;

  // Taken after CreateDevice, so only back buffer calls made by the switch itself raise the count.
  const int before = renderer.back_buffer_calls;
  Call("d3d_start");
  EXPECT_GT(renderer.back_buffer_calls, before);  // reset
  EXPECT_TRUE(renderer.states.depth_test);
  EXPECT_TRUE(dialogs->messages.empty());
  Call("d3d_end");
  EXPECT_FALSE(renderer.states.depth_test);

  // With the back buffer failing, the reset fails: exactly one message is recorded, 3D mode stays
  // off and depth testing is not turned on.
  renderer.back_buffer_ok = false;
  Call("d3d_start");
  EXPECT_EQ(dialogs->messages, std::vector<std::string>{"Failed to use 3D mode."});
  EXPECT_FALSE(DeviceState().mode_3d);
  EXPECT_FALSE(renderer.states.depth_test);
  // Resets while the local renderer and window still exist; TearDown runs only after they are
  // destroyed at the end of the body.
  ResetDeviceState();
}

// Maps a point through the current world transform as a position, so translations apply.
RVector3 Apply(const RVector3& p) { return TransformCoord(p, WorldTransform()); }

// Each component within 1e-4, since turns by 90 degrees go through sine and cosine and leave tiny
// non-zero remainders.
void ExpectPoint(const RVector3& got, float x, float y, float z) {
  EXPECT_NEAR(got.x, x, 1e-4);
  EXPECT_NEAR(got.y, y, 1e-4);
  EXPECT_NEAR(got.z, z, 1e-4);
}

TEST_F(D3dStateTest, AddedTransformsApplyAfterTheOnesBefore) {
  Call("d3d_transform_set_translation", {RValue(10.0), RValue(0.0), RValue(0.0)});
  Call("d3d_transform_add_rotation_z", {RValue(90.0)});
  // Moved, then turned counter-clockwise on screen (y grows downwards).
  ExpectPoint(Apply({0, 0, 0}), 0, -10, 0);
  // Turn first, then move: (5, 0, 0) turns to (0, -5, 0) and then moves by 10 in x to (10, -5, 0).
  Call("d3d_transform_set_rotation_z", {RValue(90.0)});
  Call("d3d_transform_add_translation", {RValue(10.0), RValue(0.0), RValue(0.0)});
  ExpectPoint(Apply({0, 0, 0}), 10, 0, 0);
  ExpectPoint(Apply({5, 0, 0}), 10, -5, 0);
  // Scaling comes after both: (0, 0, 1) is unchanged by the turn, moves to (10, 0, 1), then scales
  // by (2, 3, 4) to (20, 0, 4).
  Call("d3d_transform_add_scaling", {RValue(2.0), RValue(3.0), RValue(4.0)});
  ExpectPoint(Apply({0, 0, 1}), 20, 0, 4);
  // About the z axis given as an axis, the same turn as about z.
  Call("d3d_transform_set_rotation_axis", {RValue(0.0), RValue(0.0), RValue(2.0), RValue(90.0)});
  ExpectPoint(Apply({5, 0, 0}), 0, -5, 0);
  // Every axis turns by the negated angle.
  Call("d3d_transform_set_rotation_x", {RValue(90.0)});
  ExpectPoint(Apply({0, 1, 0}), 0, 0, -1);
  Call("d3d_transform_set_rotation_y", {RValue(90.0)});
  ExpectPoint(Apply({1, 0, 0}), 0, 0, 1);
  // Set functions replace the whole transform, so identity leaves no trace of the earlier turns.
  Call("d3d_transform_set_identity");
  ExpectPoint(Apply({1, 2, 3}), 1, 2, 3);
}

// On an empty stack, empty answers 1 and pop, top and discard answer 0. Each push stores the
// current transform, a translation by i, so the 1001st holds x = 1000. A 1002nd push is refused.
TEST_F(D3dStateTest, TransformStackHoldsUpTo1001Matrices) {
  EXPECT_EQ(Call("d3d_transform_stack_empty").real(), 1);
  for (const char* name :
       {"d3d_transform_stack_pop", "d3d_transform_stack_top", "d3d_transform_stack_discard"}) {
    EXPECT_EQ(Call(name).real(), 0) << name;
  }
  for (int i = 0; i < 1001; ++i) {
    Call("d3d_transform_set_translation", {RValue(double(i)), RValue(0.0), RValue(0.0)});
    ASSERT_EQ(Call("d3d_transform_stack_push").real(), 1) << i;
  }
  EXPECT_EQ(Call("d3d_transform_stack_push").real(), 0);
  EXPECT_EQ(Call("d3d_transform_stack_empty").real(), 0);

  // Identity first, so that top visibly restores the stored x = 1000 translation.
  Call("d3d_transform_set_identity");
  EXPECT_EQ(Call("d3d_transform_stack_top").real(), 1);  // restores, keeps
  ExpectPoint(Apply({0, 0, 0}), 1000, 0, 0);
  // Discard drops the 1000 entry without changing the current transform; pop then removes and
  // restores the next entry below, 999.
  EXPECT_EQ(Call("d3d_transform_stack_discard").real(), 1);  // removes only
  ExpectPoint(Apply({0, 0, 0}), 1000, 0, 0);
  EXPECT_EQ(Call("d3d_transform_stack_pop").real(), 1);
  ExpectPoint(Apply({0, 0, 0}), 999, 0, 0);
  // Two entries are gone, leaving 999, so a push fits again.
  EXPECT_EQ(Call("d3d_transform_stack_push").real(), 1);  // room again

  Call("d3d_transform_stack_clear");
  EXPECT_EQ(Call("d3d_transform_stack_empty").real(), 1);
}

TEST_F(D3dStateTest, LightsTakeGameColoursAndIgnoreUnknownIndices) {
  // Light 2 as a point at (1, 2, 3) with range 40 and colour 0x8000FF: low byte FF gives red 1,
  // middle byte 00 gives green 0, high byte 0x80 gives blue 128/255.
  Call("d3d_light_define_point", {RValue(2.0), RValue(1.0), RValue(2.0), RValue(3.0), RValue(40.0),
                                  RValue(double(0x8000FF))});
  Call("d3d_light_enable", {RValue(2.0), RValue(1.0)});
  const platform::RLight& l = DeviceState().lights[2];
  EXPECT_TRUE(l.enabled && l.point);
  EXPECT_EQ(l.range, 40);
  EXPECT_FLOAT_EQ(l.r, 1);  // red is the low byte
  EXPECT_FLOAT_EQ(l.g, 0);
  EXPECT_NEAR(l.b, 128 / 255.0, 1e-6);
  // Defining again keeps the light on.
  Call("d3d_light_define_direction",
       {RValue(2.0), RValue(0.0), RValue(0.0), RValue(1.0), RValue(double(0xFFFFFF))});
  EXPECT_TRUE(DeviceState().lights[2].enabled);
  EXPECT_FALSE(DeviceState().lights[2].point);
  // Indices below zero, just past the accepted range and far beyond are all passed. The test only
  // requires that these calls return.
  for (double index : {-1.0, 8.0, 1e12}) {
    Call("d3d_light_define_direction",
         {RValue(index), RValue(0.0), RValue(0.0), RValue(1.0), RValue(0.0)});
    Call("d3d_light_enable", {RValue(index), RValue(1.0)});
  }
}

// ---- Solids ---------------------------------------------------------------------

using platform::PrimitiveKind;
using platform::RVertex;

// Edge vector from b to a, position only.
RVector3 Minus(const RVertex& a, const RVertex& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The triangles of a part in the order the card draws them.
std::vector<std::array<RVertex, 3>> Triangles(const RSolidPart& p) {
  std::vector<std::array<RVertex, 3>> out;
  const auto& v = p.vertices;
  // Writing i + 2 < size instead of i < size - 2 avoids unsigned wrap, so parts with fewer than
  // three vertices give no triangles. Kinds other than fan and strip also give none.
  for (size_t i = 0; i + 2 < v.size(); ++i) {
    if (p.kind == PrimitiveKind::kTriangleFan) {
      out.push_back({v[0], v[i + 1], v[i + 2]});
    } else if (p.kind == PrimitiveKind::kTriangleStrip) {
      // Odd strip triangles swap their first two vertices so all triangles keep one winding: a
      // strip of 0, 1, 2, 3 gives (0, 1, 2) and (2, 1, 3).
      out.push_back(i % 2 ? std::array{v[i + 1], v[i], v[i + 2]}
                          : std::array{v[i], v[i + 1], v[i + 2]});
    }
  }
  return out;
}

// Every triangle turns clockwise when seen from the side its normals point
// to, so culling keeps the side that is lit.
void ExpectFacesTurnTowardsTheirNormals(const RSolid& solid, const char* what) {
  int checked = 0;
  for (const RSolidPart& part : solid) {
    for (const auto& t : Triangles(part)) {
      const RVector3 a = Minus(t[1], t[0]), b = Minus(t[2], t[0]);
      // The cross product of the two edges is the triangle's geometric normal; its length is twice
      // the area.
      const RVector3 n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
      const float area = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
      // Near-zero area means a collapsed triangle with no direction to check.
      if (area < 1e-3f) continue;  // a point of a pole
      float facing = 0;
      // Dot product of the geometric normal with each vertex normal, summed; a positive sum puts
      // them on the same side.
      for (const RVertex& v : t) facing += n.x * v.nx + n.y * v.ny + n.z * v.nz;
      EXPECT_GT(facing, 0) << what;
      ++checked;
    }
  }
  // Requires at least one triangle to have been checked, so an empty or fully degenerate solid
  // cannot pass.
  EXPECT_GT(checked, 0) << what;
}

TEST(D3dSolidTest, FacesTurnTowardsTheirNormals) {
  const uint32_t c = 0xFFFFFFFF;
  ExpectFacesTurnTowardsTheirNormals(BlockSolid(0, 0, 0, 10, 20, 30, 1, 1, c), "block");
  ExpectFacesTurnTowardsTheirNormals(CylinderSolid(0, 0, 0, 10, 20, 30, 1, 1, true, 12, c),
                                     "cylinder");
  ExpectFacesTurnTowardsTheirNormals(ConeSolid(0, 0, 0, 10, 20, 30, 1, 1, true, 12, c), "cone");
  ExpectFacesTurnTowardsTheirNormals(EllipsoidSolid(0, 0, 0, 10, 20, 30, 1, 1, 12, c), "ellipsoid");
  // Corners given the other way round make the same solid.
  ExpectFacesTurnTowardsTheirNormals(CylinderSolid(10, 20, 0, 0, 0, 30, 1, 1, true, 5, c),
                                     "mirrored cylinder");
  ExpectFacesTurnTowardsTheirNormals(WallSolid(0, 0, 0, 10, 5, 30, 1, 1, c), "wall");
  // A wall given from either end must still have each face turning towards its own normals.
  ExpectFacesTurnTowardsTheirNormals(WallSolid(10, 5, 0, 0, 0, 30, 1, 1, c), "reversed wall");
}

// Steps below 3, including negative ones, count as 3 (rim 4); above 128 they count as 128 (rim
// 129). The cylinder's first part has rim + 1 vertices, and each side strip has two per rim point.
// The ellipsoid has rim div 2 bands: 24 steps give 25 div 2 = 12.
TEST(D3dSolidTest, StepsAreClampedTo3To128) {
  struct Case {
    int32_t steps;
    size_t rim;  // points round the solid, the first repeated at the end
  } cases[] = {{2, 4}, {3, 4}, {24, 25}, {128, 129}, {500, 129}, {-7, 4}};
  for (const Case& k : cases) {
    const RSolid cylinder = CylinderSolid(0, 0, 0, 10, 10, 10, 1, 1, true, k.steps, 0);
    ASSERT_EQ(cylinder.size(), 3u);  // top, side, bottom
    EXPECT_EQ(cylinder[0].vertices.size(), k.rim + 1) << k.steps;
    EXPECT_EQ(cylinder[1].vertices.size(), 2 * k.rim) << k.steps;
    const RSolid cone = ConeSolid(0, 0, 0, 10, 10, 10, 1, 1, true, k.steps, 0);
    ASSERT_EQ(cone.size(), 2u);  // side and bottom only
    EXPECT_EQ(cone[0].vertices.size(), 2 * k.rim) << k.steps;
    const RSolid ellipsoid = EllipsoidSolid(0, 0, 0, 10, 10, 10, 1, 1, k.steps, 0);
    EXPECT_EQ(ellipsoid.size(), k.rim / 2) << k.steps;  // (steps + 1) div 2 bands
    EXPECT_EQ(ellipsoid[0].vertices.size(), 2 * k.rim) << k.steps;
  }
  // With this flag false the cylinder has only one part, against three with it true.
  EXPECT_EQ(CylinderSolid(0, 0, 0, 10, 10, 10, 1, 1, false, 8, 0).size(), 1u);
}

TEST(D3dSolidTest, WallOfNoHorizontalLengthIsNothing) {
  // Equal x and y at both ends gives no part at all. One unit of horizontal length gives a single
  // part.
  EXPECT_TRUE(WallSolid(5, 5, 0, 5, 5, 100, 1, 1, 0).empty());
  EXPECT_EQ(WallSolid(5, 5, 0, 5, 6, 100, 1, 1, 0).size(), 1u);
}

}  // namespace
}  // namespace lx
