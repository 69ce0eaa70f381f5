// Runs a game with N instances whose step event reads and writes built-in
// and own variables, through the runner (headless, --fast), and prints the
// instance-steps per second for N = 1,000 and 10,000. The bar: at least
// 1,000,000 per second at 10,000 instances, and the cost per instance-step
// at 10,000 at most 1.3 times that at 1,000. Exits with 1 when a bar is
// missed.
//
// The time of a run with no steps (loading, creating the room, ending) is
// taken off, so the figures are those of the steps alone.
//
//   bench_world [steps-for-10000]   (default 200; 1,000 instances run ten
//                                    times as many steps)
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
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

constexpr const char* kStepCode =
    "counter += 1;\n"
    "if (x > 600) x = 16 else x += speed_x;\n"
    "y = ystart + (counter mod 8);\n"
    "total = total + counter * 2 - image_index;\n";

constexpr const char* kCreateCode = "counter = 0; total = 0; speed_x = 1 + (id mod 3);";

// A game with one object (a 16 by 16 sprite, the two events) and one room
// holding `count` instances spread over it.
std::vector<uint8_t> MakeGame(int count) {
  lx::GameData game;
  auto sprite = std::make_unique<lx::CSprite>();
  sprite->width = 16;
  sprite->height = 16;
  sprite->precise = false;
  sprite->frames.push_back(lx::CBitmap32(16, 16, 0xFF00FF00u));
  sprite->texture_ids.push_back(-1);
  sprite->UpdateCollisionData();
  game.sprites.Add("spr", std::move(sprite));

  auto object = std::make_unique<lx::CObject>();
  object->sprite = 0;
  object->EventSlot(lx::kEventCreate, 0)->actions.push_back(lx::CreateCodeAction(kCreateCode));
  object->EventSlot(lx::kEventStep, 0)->actions.push_back(lx::CreateCodeAction(kStepCode));
  game.objects.Add("obj", std::move(object));

  auto room = std::make_unique<lx::CRoom>();
  // The world is timed, not the drawing (bench/draw times that).
  room->creation_code = "set_automatic_draw(false);";
  for (int i = 0; i < count; ++i) {
    lx::RRoomInstance inst;
    inst.x = 16 + (i * 37) % 600;
    inst.y = 16 + (i * 53) % 440;
    inst.object = 0;
    inst.id = 100001 + i;
    room->instance_records.push_back(inst);
  }
  game.rooms.Add("room", std::move(room));
  game.room_order = {0};
  game.last_instance_id = 100000 + count;
  return lx::WriteGameFile(game, lx::GameFileOptions());
}

// Instance-steps per second of the steps alone.
double InstanceStepsPerSecond(int count, int steps) {
  return static_cast<double>(count) * steps / lx::bench::StepSeconds(MakeGame(count), steps);
}

}  // namespace

int main(int argc, char** argv) {
  const int steps = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
  const double small = InstanceStepsPerSecond(1000, steps * 10);
  const double large = InstanceStepsPerSecond(10000, steps);
  const double ratio = small / large;  // cost at 10,000 over cost at 1,000
  std::printf("instances  instance-steps/s\n");
  std::printf("%9d  %16.0f\n", 1000, small);
  std::printf("%9d  %16.0f\n", 10000, large);
  std::printf("cost per instance-step at 10,000 / at 1,000: %.2f\n", ratio);
  const bool ok = large >= 1000000 && ratio <= 1.3;
  std::printf("%s\n", ok ? "bar met" : "bar MISSED (need >= 1,000,000/s and ratio <= 1.30)");
  return ok ? 0 : 1;
}
