// Two games that collide every step, run through the runner (headless,
// --fast), with the steps per second they reach:
//   events:     5,000 moving instances of one object and 5,000 of another,
//               with a collision event between the two objects;
//   place_free: 5,000 moving solid instances, each calling place_free in its
//               step event and turning when the way ahead is taken.
// The bar: at least 60 steps per second in both. Exits with 1 when missed.
//
// The time of a run with no steps (loading, creating the room, ending) is
// taken off, so the figures are those of the steps alone.
//
//   bench_collide [steps]   (default 200)
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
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

// Every instance moves at 1 to 3 pixels per step in its own direction.
constexpr const char* kMoveCode = "direction = (id * 37) mod 360; speed = 1 + (id mod 3);";

void AddSprite(lx::GameData& game) {
  auto sprite = std::make_unique<lx::CSprite>();
  sprite->width = 16;
  sprite->height = 16;
  sprite->precise = false;
  sprite->frames.push_back(lx::CBitmap32(16, 16, 0xFF00FF00u));
  sprite->texture_ids.push_back(-1);
  sprite->UpdateCollisionData();
  game.sprites.Add("spr", std::move(sprite));
}

lx::CObject& AddObject(lx::GameData& game, const char* name, const std::string& create) {
  auto object = std::make_unique<lx::CObject>();
  object->sprite = 0;
  object->EventSlot(lx::kEventCreate, 0)->actions.push_back(lx::CreateCodeAction(create));
  lx::CObject& ref = *object;
  game.objects.Add(name, std::move(object));
  return ref;
}

// One room of the given size holding `count` instances of each listed
// object, scattered over it (the same way every time).
std::vector<uint8_t> Finish(lx::GameData& game, int width, int height,
                            const std::vector<int>& objects, int count) {
  auto room = std::make_unique<lx::CRoom>();
  room->width = width;
  // The world is timed, not the drawing (bench/draw times that).
  room->creation_code = "set_automatic_draw(false);";
  room->height = height;
  int id = 100001;
  std::mt19937 rng(5);
  for (int object : objects) {
    for (int i = 0; i < count; ++i) {
      lx::RRoomInstance inst;
      inst.x = static_cast<int32_t>(rng() % width);
      inst.y = static_cast<int32_t>(rng() % height);
      inst.object = object;
      inst.id = id++;
      room->instance_records.push_back(inst);
    }
  }
  game.rooms.Add("room", std::move(room));
  game.room_order = {0};
  game.last_instance_id = id - 1;
  return lx::WriteGameFile(game, lx::GameFileOptions());
}

std::vector<uint8_t> EventsGame() {
  lx::GameData game;
  AddSprite(game);
  lx::CObject& a = AddObject(game, "obj_a", std::string("hits = 0; ") + kMoveCode);
  AddObject(game, "obj_b", kMoveCode);
  a.EventSlot(lx::kEventCollision, 1)->actions.push_back(lx::CreateCodeAction("hits += 1;"));
  return Finish(game, 3200, 2400, {0, 1}, 5000);
}

std::vector<uint8_t> PlaceFreeGame() {
  lx::GameData game;
  AddSprite(game);
  lx::CObject& o = AddObject(game, "obj_walker", kMoveCode);
  o.solid = true;
  o.EventSlot(lx::kEventStep, 0)
      ->actions.push_back(
          lx::CreateCodeAction("if (!place_free(x + hspeed, y + vspeed)) direction += 90;"));
  return Finish(game, 2400, 1800, {0}, 5000);
}

// Steps per second of the steps alone.
double StepsPerSecond(const std::vector<uint8_t>& bytes, int steps) {
  return steps / lx::bench::StepSeconds(bytes, steps);
}

}  // namespace

int main(int argc, char** argv) {
  const int steps = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
  const double events = StepsPerSecond(EventsGame(), steps);
  const double place_free = StepsPerSecond(PlaceFreeGame(), steps);
  std::printf("game                                     steps/s\n");
  std::printf("5,000 + 5,000 moving, collision event  %8.1f\n", events);
  std::printf("5,000 moving, place_free in step       %8.1f\n", place_free);
  const bool ok = events >= 60 && place_free >= 60;
  std::printf("%s\n", ok ? "bar met" : "bar MISSED (need >= 60 steps/s in both)");
  return ok ? 0 : 1;
}
