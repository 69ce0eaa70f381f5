/*
 * Wires game data into the language and then runs code that uses all of it. It applies the code
 * settings, installs resource names, loads and compiles the scripts and defines the constants, in
 * that order. The cleanup at the end restores every global it touched.
 */
#include "code/game_code.h"

#include <gtest/gtest.h>

#include "code/constants.h"
#include "code_test_util.h"
#include "data/game_data.h"

namespace lx {
namespace {

TEST(GameCodeTest, ScriptsResourceNamesAndConstantsComeFromTheGame) {
  testing::InitLanguageForTests();
  DefineBuiltinConstants();
  GameData& d = GetGameData();
  d.Clear();
  auto script = std::make_unique<CScript>();
  script->source = "return argument0 * 2";
  // Empty slots placed first make scr_double script 1 and obj_wall object 2, so WALLS is 2 + 1 =
  // 3.
  d.scripts.Add("", nullptr);
  d.scripts.Add("scr_double", std::move(script));
  d.objects.Add("", nullptr);
  d.objects.Add("", nullptr);
  d.objects.Add("obj_wall", std::make_unique<CObject>());
  d.settings.constants = {{"WALLS", "obj_wall + scr_double"}};
  d.settings.uninitialised_are_0 = true;

  ApplyCodeSettings(d.settings);
  InstallGameResourceNames();
  LoadScriptsFromGameData(d);
  ASSERT_TRUE(CompileScripts());
  ASSERT_TRUE(DefineGameConstantsFromSettings(d.settings));
  EXPECT_TRUE(UninitialisedAreZero());

  CInstance inst(100000, 0);
  testing::Ran r = testing::RunText("X = scr_double(WALLS) + missing", &inst);
  ASSERT_TRUE(r.ok) << r.error;
  // missing counts as 0 because uninitialised_are_0 is set, so X is scr_double(3) + 0 = 6.
  EXPECT_EQ(testing::VarText(inst, "X"), "6");  // (2 + 1) * 2

  SetResourceNameFinder(nullptr);
  FreeScripts();
  d.Clear();
  DefineBuiltinConstants();
  testing::InitLanguageForTests();
}

}  // namespace
}  // namespace lx
