// A game of N instances of a 16 × 16 sprite, each moving and bouncing off
// the room's edges, drawn every step by default drawing, played by the
// runner headless (offscreen OpenGL) without waiting. Prints the steps per
// second of the steps alone (loading and the room's start taken off).
//
//   bench_draw N STEPS
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "code/actions.h"
#include "data/game_data.h"
#include "data/game_file.h"
#include "support/play_game.h"
#include "world/object.h"
#include "world/room.h"
#include "world/sprite.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

constexpr const char* kCreateCode =
    "hspeed = 1 + (id mod 5); vspeed = 1 + (id mod 3);"
    "if (id mod 2) hspeed = -hspeed;";

constexpr const char* kStepCode =
    "if (x < 0 || x > room_width - 16) hspeed = -hspeed;"
    "if (y < 0 || y > room_height - 16) vspeed = -vspeed;";

std::vector<uint8_t> MakeGame(int count) {
  lx::GameData game;
  auto sprite = std::make_unique<lx::CSprite>();
  sprite->width = 16;
  sprite->height = 16;
  sprite->precise = false;
  lx::CBitmap32 image(16, 16, 0xFF20A0F0u);
  for (int i = 0; i < 16; ++i) image.Set(i, i, 0xFFFFFFFFu);
  sprite->frames.push_back(image);
  sprite->texture_ids.push_back(-1);
  sprite->UpdateCollisionData();
  game.sprites.Add("spr", std::move(sprite));

  auto object = std::make_unique<lx::CObject>();
  object->sprite = 0;
  object->EventSlot(lx::kEventCreate, 0)->actions.push_back(lx::CreateCodeAction(kCreateCode));
  object->EventSlot(lx::kEventStep, 0)->actions.push_back(lx::CreateCodeAction(kStepCode));
  game.objects.Add("obj", std::move(object));

  auto room = std::make_unique<lx::CRoom>();
  room->width = kWidth;
  room->height = kHeight;
  for (int i = 0; i < count; ++i) {
    lx::RRoomInstance inst;
    inst.x = 16 + (i * 37) % (kWidth - 48);
    inst.y = 16 + (i * 53) % (kHeight - 48);
    inst.object = 0;
    inst.id = 100001 + i;
    room->instance_records.push_back(inst);
  }
  game.rooms.Add("room", std::move(room));
  game.room_order = {0};
  game.last_instance_id = 100000 + count;
  return lx::WriteGameFile(game, lx::GameFileOptions());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_draw N STEPS\n");
    return 2;
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  const int count = std::atoi(argv[1]);
  const int steps = std::atoi(argv[2]);
  const double seconds = lx::bench::StepSeconds(MakeGame(count), steps);
  std::printf("%.1f\n", steps / seconds);
  return 0;
}
