/*
 * Tests for named values: the built-in constant table, game constants defined in order from
 * expressions, which definition wins, and how a bad name or value stops the definition. A bad
 * constant is shown in a dialog, so the fixture installs dialogs that record each message. Each
 * test starts from a freshly defined built-in table, and TearDown restores the default platform,
 * resource names and settings.
 */
#include "code/constants.h"

#include <gtest/gtest.h>

#include "code_test_util.h"
#include "platform/platform.h"

namespace lx {
namespace {

// Keeps each message's text in the caller's vector and presses the request's default button.
class RecordingDialogs : public platform::Dialogs {
 public:
  explicit RecordingDialogs(std::vector<std::string>* log) : log_(log) {}
  platform::Button ShowMessage(const platform::MessageRequest& r) override {
    log_->push_back(r.text);
    return r.default_button;
  }

 private:
  std::vector<std::string>* log_;
};

class ConstantsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::InitLanguageForTests();
    DefineBuiltinConstants();  // a fresh table
    platform::Platform p;
    p.dialogs = std::make_unique<RecordingDialogs>(&shown);
    platform::Install(std::move(p));
  }
  void TearDown() override {
    // Resetting every global here stops game constants and resource names from leaking into later
    // tests.
    platform::Install(platform::Platform{});
    SetResourceNameFinder(nullptr);
    SetUninitialisedAreZero(false);
    DefineBuiltinConstants();
  }
  static std::string Value(const std::string& name) {
    RValue v;
    return FindNamedValue(name, v) ? testing::ValueText(v) : "<none>";
  }
  std::vector<std::string> shown;
};

TEST_F(ConstantsTest, BuiltinValues) {
  struct Case {
    const char* name;
    const char* value;
  } cases[] = {
      {"self", "-1"},
      {"local", "-7"},
      {"pi", "3.1415926535897931"},
      {"c_aqua", "16776960"},
      {"c_orange", "<none>"},
      {"c_silver", "12632256"},
      {"bm_zero", "1"},
      {"vk_f12", "123"},
      {"vk_numpad9", "105"},
      {"vk_rcontrol", "163"},
      {"ev_joystick2_button8", "43"},
      {"ev_user15", "25"},
      {"cr_arrow", "-2"},
      {"cr_arrrow", "-2"},
      {"cr_size_nesw", "-6"},
      {"pt_shape_snow", "13"},
      {"ef_snow", "11"},
      {"fa_center", "1"},
      {"fa_archive", "32"},
      {"dll_stdcall", "1"},
      {"Self", "<none>"},
  };
  // Lookups are case-sensitive: "Self" is not found, while the spelling cr_arrrow is defined
  // alongside cr_arrow.
  for (const Case& c : cases) EXPECT_EQ(Value(c.name), c.value) << c.name;
}

TEST_F(ConstantsTest, GameConstantsInOrderAndTheirPrecedence) {
  // The only resource name known here is obj_player, as object 4.
  SetResourceNameFinder([](ResourceKind k, std::string_view name) {
    return k == ResourceKind::kObject && name == "obj_player" ? 4 : -1;
  });
  // Each value is evaluated as it is defined, so later ones can use earlier ones: speed_max is 4*2
  // = 8 and half is 8/2 = 4. Spaces and tabs around a name are trimmed.
  ASSERT_TRUE(DefineGameConstants({{"speed_max", "4*2"},
                                   {"half", "speed_max/2"},
                                   {"  size \t", "3"},
                                   {"c_red", "1"},
                                   {"obj_player", "99"},
                                   {"greeting", "'hello'"}}));
  EXPECT_EQ(Value("speed_max"), "8");
  EXPECT_EQ(Value("half"), "4");
  EXPECT_EQ(Value("size"), "3");
  EXPECT_EQ(Value("c_red"), "255");     // the built-in comes first
  EXPECT_EQ(Value("obj_player"), "4");  // a resource name hides a constant
  EXPECT_EQ(Value("greeting"), "'hello'");
  EXPECT_TRUE(shown.empty());
  // Constants fold at compile time: half + size is 4 + 3 = 7, compiled as constant code.
  testing::Compiled c = testing::CompileText("half + size", true);
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.code->kind(), kConstantCode);
  EXPECT_EQ(c.code->constant_value().real(), 7);
}

// Each bad entry shows one message, with two spaces after the name. The constant before it stays
// defined and the one after is never defined; 1/0 and unknown names count as invalid values.
TEST_F(ConstantsTest, BadNamesAndValuesStopTheDefinition) {
  struct Case {
    GameConstant constant;
    const char* message;
  } cases[] = {
      {{"2fast", "1"}, "Constant name 2fast  is not valid."},
      {{"", "1"}, "Constant name   is not valid."},
      {{"a-b", "1"}, "Constant name a-b  is not valid."},
      {{"ok_name", "1 +"}, "Value for constant ok_name  is not valid."},
      {{"ok_name", "undefined_name_here"}, "Value for constant ok_name  is not valid."},
      {{"ok_name", "1/0"}, "Value for constant ok_name  is not valid."},
  };
  for (const Case& c : cases) {
    shown.clear();
    EXPECT_FALSE(DefineGameConstants({{"before", "1"}, c.constant, {"after", "2"}}));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], c.message);
    EXPECT_EQ(Value("before"), "1");
    EXPECT_EQ(Value("after"), "<none>");
  }
  // With uninitialised values read as zero, the unknown name counts as 0, giving 0 + 1 = 1.
  SetUninitialisedAreZero(true);
  EXPECT_TRUE(DefineGameConstants({{"zeroish", "undefined_name_here + 1"}}));
  EXPECT_EQ(Value("zeroish"), "1");
}

TEST_F(ConstantsTest, ScriptNamesAreResourceNames) {
  // The first script slot has no name, so scr_move is script 1 and resolves to 1.
  SetScripts({{false, "", ""}, {true, "scr_move", "return 1"}});
  EXPECT_EQ(Value("scr_move"), "1");
  FreeScripts();
}

}  // namespace
}  // namespace lx
