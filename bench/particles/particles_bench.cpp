// A game of one particle system whose stream emitter makes 2,000 particles
// a step, each living 60 steps, so that about 120,000 are alive from the
// 60th step on; played by the runner headless (offscreen OpenGL) without
// waiting. Prints the steps per second once the system is full: updated and
// drawn, and updated only (the system not drawn). The particles have the
// default look (the pixel shape at size 1) unless a shape and size are given.
//
//   bench_particles [STEPS [SHAPE SIZE]]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "code/actions.h"
#include "data/game_data.h"
#include "data/game_file.h"
#include "support/play_game.h"
#include "world/object.h"
#include "world/room.h"

namespace {

constexpr int kFillSteps = 60;

std::vector<uint8_t> MakeGame(bool drawn, int shape, double size) {
  const std::string code =
      "s = part_system_create(); t = part_type_create();"
      "part_type_shape(t, " + std::to_string(shape) + ");"
      "part_type_size(t, " + std::to_string(size) + ", " + std::to_string(size) + ", 0, 0);"
      "part_type_life(t, 60, 60); part_type_speed(t, 1, 3, 0, 0);"
      "part_type_direction(t, 0, 360, 0, 0);"
      "part_type_color2(t, c_yellow, c_red); part_type_alpha2(t, 1, 0);"
      "e = part_emitter_create(s);"
      "part_emitter_region(s, e, 200, 600, 150, 450, ps_shape_ellipse, ps_distr_gaussian);"
      "part_emitter_stream(s, e, t, 2000);" +
      std::string(drawn ? "" : "part_system_automatic_draw(s, false);");
  lx::GameData game;
  auto object = std::make_unique<lx::CObject>();
  object->EventSlot(lx::kEventCreate, 0)->actions.push_back(lx::CreateCodeAction(code));
  game.objects.Add("emitter", std::move(object));
  auto room = std::make_unique<lx::CRoom>();
  room->width = 800;
  room->height = 600;
  room->background_colour = 0;
  lx::RRoomInstance inst;
  inst.object = 0;
  inst.id = 100001;
  room->instance_records.push_back(inst);
  game.rooms.Add("room", std::move(room));
  game.room_order = {0};
  game.last_instance_id = 100001;
  return lx::WriteGameFile(game, lx::GameFileOptions());
}

// Steps per second of `steps` steps after the system has filled: the best
// of three runs, less the best of three that stop once it is full.
double StepsPerSecond(const std::vector<uint8_t>& game, int steps) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("lx_bench_particles_" + std::to_string(getpid()) + ".lxg"))
                               .string();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(game.data()), static_cast<std::streamsize>(game.size()));
  double base = 1e9, full = 1e9;
  for (int run = 0; run < 3; ++run) {
    base = std::min(base, lx::bench::PlaySeconds(path, kFillSteps));
    full = std::min(full, lx::bench::PlaySeconds(path, kFillSteps + steps));
  }
  std::filesystem::remove(path);
  return steps / std::max(1e-9, full - base);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 1 && argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: bench_particles [STEPS [SHAPE SIZE]]\n");
    return 2;
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  const int steps = argc >= 2 ? std::atoi(argv[1]) : 60;
  const int shape = argc == 4 ? std::atoi(argv[2]) : 0;
  const double size = argc == 4 ? std::atof(argv[3]) : 1.0;
  std::printf("particles: 2,000 a step living 60 steps (~120,000 alive), shape %d, size %g, %d steps\n",
              shape, size, steps);
  std::printf("  updated and drawn: %8.1f steps/s\n", StepsPerSecond(MakeGame(true, shape, size), steps));
  std::printf("  updated only:      %8.1f steps/s\n", StepsPerSecond(MakeGame(false, shape, size), steps));
  std::printf("bar: >= 60 steps/s updated and drawn\n");
  return 0;
}
