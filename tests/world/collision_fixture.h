// A world for the collision tests: sprites drawn as text ('#' solid pixel,
// '.' transparent), objects using them, and instances placed in a test room.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "world/collision_broadphase.h"
#include "world/sprite.h"
#include "world_fixture.h"

namespace lx::testing {

class CollisionTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    SetCollisionGridEnabled(true);
    CollisionListsChanged();
  }
  void TearDown() override {
    CollisionListsChanged();
    SetCollisionGridEnabled(true);
    WorldTest::TearDown();
  }

  // One frame per entry of `frames`, each a picture of rows.
  static int32_t AddSprite(const std::vector<std::vector<std::string>>& frames, int32_t xorigin = 0,
                           int32_t yorigin = 0, bool precise = true) {
    auto sprite = std::make_unique<CSprite>();
    sprite->width = static_cast<int32_t>(frames[0][0].size());
    sprite->height = static_cast<int32_t>(frames[0].size());
    sprite->xorigin = xorigin;
    sprite->yorigin = yorigin;
    sprite->precise = precise;
    for (const auto& rows : frames) {
      CBitmap32 image(sprite->width, sprite->height, 0);
      for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
          if (rows[y][x] == '#') image.Set(x, y, 0xFF000000u);
        }
      }
      sprite->frames.push_back(image);
      sprite->texture_ids.push_back(-1);
    }
    sprite->UpdateCollisionData();
    return GetGameData().sprites.Add("spr", std::move(sprite));
  }
  // A fully solid block, precise or not.
  static int32_t AddBlock(int32_t width, int32_t height, bool precise = false) {
    return AddSprite({std::vector<std::string>(height, std::string(width, '#'))}, 0, 0, precise);
  }

  // Calls a built-in function as game code would, for self and other.
  static RValue CallAs(CInstance* self, CInstance* other, const std::string& name,
                       std::vector<RValue> args = {}) {
    const FunctionEntry* f = GetFunction(FindBuiltinFunction(name));
    EXPECT_NE(f, nullptr) << name;
    if (!f) return RValue();
    EXPECT_TRUE(f->argc < 0 || f->argc == static_cast<int>(args.size())) << name;
    RValue slots[kMaxArguments];
    for (size_t i = 0; i < args.size() && i < kMaxArguments; ++i) slots[i] = args[i];
    RValue result;
    f->handler(self, other, static_cast<int>(args.size()), result, slots);
    return result;
  }
  static double Id(const CInstance* inst) { return inst->id; }

  int32_t AddShapedObject(const std::string& name, int32_t sprite, bool solid = false,
                          int32_t parent = -1) {
    int32_t o = AddObject(name, parent);
    Object(o).sprite = sprite;
    Object(o).solid = solid;
    return o;
  }
};

}  // namespace lx::testing
