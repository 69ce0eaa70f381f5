// Models: the list, recording, and the model file written and read back.
#include "graphics/d3d_model.h"

#include <gtest/gtest.h>

#include "functions/file_fixture.h"
#include "graphics/d3d_state.h"
#include "world/game_state.h"

namespace lx {
namespace {

using testing::Call;
namespace fs = std::filesystem;

// Reset3DState runs both before and after each test, and CreateTakesTheFirstFreeIndex expects the
// first model created to be index 0.
class D3dModelTest : public testing::FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    Reset3DState();
  }
  void TearDown() override {
    Reset3DState();
    FileFixture::TearDown();
  }

  // Returns the new model's index as a real, as game code receives it.
  static double Create() { return Call("d3d_model_create").real(); }
  // The index is cast to int32_t and GetModel's result is used without a null check, so this must
  // only be given the index of a live model.
  static const std::vector<RModelCommand>& Commands(double index) {
    return GetModel(static_cast<int32_t>(index))->commands();
  }
};

// Builds an expected command: the values fill the first slots of c.values in order, and the other
// slots keep RModelCommand's defaults. The callers here pass at most ten values.
RModelCommand Command(ModelCommandKind kind, std::initializer_list<double> values) {
  RModelCommand c;
  c.kind = static_cast<int32_t>(kind);
  std::copy(values.begin(), values.end(), c.values);
  return c;
}

// Trace: 0, 1 and 2 are created; destroying 1 frees that slot, so the next create reuses 1, and
// the one after gets 3 because 0 to 2 are taken again.
TEST_F(D3dModelTest, CreateTakesTheFirstFreeIndex) {
  EXPECT_EQ(Create(), 0);
  EXPECT_EQ(Create(), 1);
  EXPECT_EQ(Create(), 2);
  Call("d3d_model_destroy", {RValue(1.0)});
  EXPECT_EQ(GetModel(1), nullptr);
  EXPECT_EQ(Create(), 1);
  EXPECT_EQ(Create(), 3);
  // Unknown indices do nothing.
  for (double index : {-1.0, 4.0, 1e15}) {
    Call("d3d_model_block", {RValue(index), RValue(0.0), RValue(0.0), RValue(0.0), RValue(1.0),
                             RValue(1.0), RValue(1.0), RValue(1.0), RValue(1.0)});
    Call("d3d_model_clear", {RValue(index)});
    Call("d3d_model_draw", {RValue(index), RValue(0.0), RValue(0.0), RValue(0.0), RValue(-1.0)});
    EXPECT_EQ(Call("d3d_model_save", {RValue(index), RValue("m.d3d")}).real(), 0);
    EXPECT_EQ(Call("d3d_model_load", {RValue(index), RValue("m.d3d")}).real(), 0);
    Call("d3d_model_destroy", {RValue(index)});
  }
  EXPECT_FALSE(fs::exists(Work() / "m.d3d"));
}

// Each call appends one command holding its arguments after the model index, in the order given.
TEST_F(D3dModelTest, RecordingKeepsTheArgumentsInOrder) {
  const double m = Create();
  Call("d3d_model_primitive_begin", {RValue(m), RValue(4.0)});
  Call("d3d_model_vertex_normal_texture_color",
       {RValue(m), RValue(1.0), RValue(2.0), RValue(3.0), RValue(4.0), RValue(5.0), RValue(6.0),
        RValue(7.0), RValue(8.0), RValue(9.0), RValue(10.0)});
  Call("d3d_model_primitive_end", {RValue(m)});
  Call("d3d_model_cone",
       {RValue(m), RValue(1.0), RValue(2.0), RValue(3.0), RValue(4.0), RValue(5.0), RValue(6.0),
        RValue(7.0), RValue(8.0), RValue(1.0), RValue(24.0)});
  using K = ModelCommandKind;
  const std::vector<RModelCommand> want = {
      Command(K::kPrimitiveBegin, {4}),
      Command(K::kVertexNormalTextureColour, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
      Command(K::kPrimitiveEnd, {}),
      Command(K::kCone, {1, 2, 3, 4, 5, 6, 7, 8, 1, 24}),
  };
  EXPECT_EQ(Commands(m), want);
  // Clearing empties the command list, but the model stays live, so Commands can still be called
  // on it.
  Call("d3d_model_clear", {RValue(m)});
  EXPECT_TRUE(Commands(m).empty());
}

// Values are written with four decimals, so 1.23456 loads back as 1.2346, and -0.00004 as -0.0,
// which compares equal to 0.
TEST_F(D3dModelTest, SavedModelLoadsBackRoundedToFourDecimals) {
  const double m = Create();
  Call("d3d_model_primitive_begin", {RValue(m), RValue(6.0)});
  Call("d3d_model_vertex_color", {RValue(m), RValue(1.23456), RValue(-0.00004), RValue(-2.5),
                                  RValue(double(0xFF8000)), RValue(0.5)});
  Call("d3d_model_ellipsoid", {RValue(m), RValue(0.0), RValue(0.0), RValue(0.0), RValue(1e6),
                               RValue(2.0), RValue(3.0), RValue(1.0), RValue(1.0), RValue(24.0)});
  // The file is text with CRLF line ends: version 100, the command count, then one line per
  // command holding the kind and ten values.
  ASSERT_EQ(Call("d3d_model_save", {RValue(m), RValue("shape.d3d")}).real(), 1);
  const std::string text = ReadFile(Work() / "shape.d3d");
  // "100\r\n3\r\n" is 8 characters, so searching from 8 finds the end of the first command line.
  // Kind 0 is the primitive begin with 6, and its unused slots are written as 0.0000.
  EXPECT_EQ(text.substr(0, text.find("\r\n", 8) + 2),
            "100\r\n3\r\n0 6.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 "
            "0.0000\r\n");

  // The block recorded here is absent from want, which shows that loading replaces existing
  // commands rather than appending to them.
  const double other = Create();
  Call("d3d_model_block", {RValue(other), RValue(0.0), RValue(0.0), RValue(0.0), RValue(1.0),
                           RValue(1.0), RValue(1.0), RValue(1.0), RValue(1.0)});
  // Game code writes folders with "\".
  fs::create_directory(Work() / "models");
  fs::rename(Work() / "shape.d3d", Work() / "models" / "shape.d3d");
  // The backslash in the game path still reaches the file in the subfolder.
  ASSERT_EQ(Call("d3d_model_load", {RValue(other), RValue("models\\shape.d3d")}).real(), 1);
  using K = ModelCommandKind;
  const std::vector<RModelCommand> want = {
      Command(K::kPrimitiveBegin, {6}),
      Command(K::kVertexColour, {1.2346, -0.0, -2.5, double(0xFF8000), 0.5}),
      Command(K::kEllipsoid, {0, 0, 0, 1e6, 2, 3, 1, 1, 24}),
  };
  EXPECT_EQ(Commands(other), want);
}

// Before each load a vertex is recorded, so the empty check proves that a failed load also clears
// the model.
TEST_F(D3dModelTest, DamagedFilesFailAndLeaveTheModelEmpty) {
  const std::string line = " 1 2 3 4 5 6 7 8 9 10\n";
  const std::pair<const char*, std::string> cases[] = {
      {"another version", "101\n1\n2" + line},
      {"no version", ""},
      {"count missing", "100\n"},
      {"fewer commands than counted", "100\n2\n2" + line},
      {"a value missing", "100\n1\n2 1 2 3 4 5 6 7 8 9\n"},
      {"a word for a value", "100\n1\n2 1 2 3 4 5 6 7 8 9 x\n"},
      {"not a number", "100\n1\n2 1 2 3 4 5 6 7 8 9 nan\n"},
      {"number with trailing text", "100\n1\n2 1 2 3 4 5 6 7 8 9 1.0.0\n"},
      {"a real kind", "100\n1\n2.5" + line},
      {"a kind beyond 32 bits", "100\n1\n4294967298" + line},
      {"negative count", "100\n-1\n"},
      {"a huge count", "100\n99999999999999\n2" + line},
      {"a value out of range", "100\n1\n2 1 2 3 4 5 6 7 8 9 1e999\n"},
  };
  const double m = Create();
  for (const auto& [what, text] : cases) {
    Call("d3d_model_vertex", {RValue(m), RValue(1.0), RValue(2.0), RValue(3.0)});
    WriteFile(Work() / "bad.d3d", text);
    EXPECT_EQ(Call("d3d_model_load", {RValue(m), RValue("bad.d3d")}).real(), 0) << what;
    EXPECT_TRUE(Commands(m).empty()) << what;
  }
  // A missing file, an empty name and "." all fail the same way.
  for (const char* name : {"missing.d3d", "", "."}) {
    Call("d3d_model_vertex", {RValue(m), RValue(1.0), RValue(2.0), RValue(3.0)});
    EXPECT_EQ(Call("d3d_model_load", {RValue(m), RValue(name)}).real(), 0) << name;
    EXPECT_TRUE(Commands(m).empty()) << name;
  }
  // Unknown kinds and text after the counted commands are read past; blanks
  // of any kind separate the numbers.
  WriteFile(Work() / "odd.d3d", "100\r\n2\r\n99" + line + "\t2 +1 -2 3e1 .5 5. 6 7 8 9 10\nrest");
  EXPECT_EQ(Call("d3d_model_load", {RValue(m), RValue("odd.d3d")}).real(), 1);
  ASSERT_EQ(Commands(m).size(), 2u);
  EXPECT_EQ(Commands(m)[0].kind, 99);
  EXPECT_EQ(Commands(m)[1],
            Command(ModelCommandKind::kVertex, {1, -2, 30, 0.5, 5, 6, 7, 8, 9, 10}));
  // Drawing a model that holds an unknown kind must run through; no result is checked.
  Call("d3d_model_draw", {RValue(m), RValue(0.0), RValue(0.0), RValue(0.0), RValue(-1.0)});
}

// In secure mode, a save name containing either "/" or "\" is refused with 0 and nothing is
// written; a plain name saves into Work().
TEST_F(D3dModelTest, SecureModeSavesOnlyPlainNames) {
  const double m = Create();
  Call("d3d_model_vertex", {RValue(m), RValue(1.0), RValue(2.0), RValue(3.0)});
  fs::create_directory(Work() / "sub");
  SetSecureMode(true);
  EXPECT_EQ(Call("d3d_model_save", {RValue(m), RValue("sub/m.d3d")}).real(), 0);
  EXPECT_EQ(Call("d3d_model_save", {RValue(m), RValue("sub\\m.d3d")}).real(), 0);
  EXPECT_FALSE(fs::exists(Work() / "sub" / "m.d3d"));
  EXPECT_EQ(Call("d3d_model_save", {RValue(m), RValue("m.d3d")}).real(), 1);
  // Reading is not restricted.
  fs::copy_file(Work() / "m.d3d", Work() / "sub" / "m.d3d");
  // Loading from a subfolder is still allowed while secure mode is on.
  EXPECT_EQ(Call("d3d_model_load", {RValue(m), RValue("sub/m.d3d")}).real(), 1);
  SetSecureMode(false);
  EXPECT_EQ(Call("d3d_model_save", {RValue(m), RValue("sub/n.d3d")}).real(), 1);
}

}  // namespace
}  // namespace lx
