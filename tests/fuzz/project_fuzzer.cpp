// Fuzz target of the project reader: whatever a project's JSON files hold,
// packing either works or ends in a ProjectError, never a crash.
// The input is split at each "\n=====\n" into game.json, objects/obj_a.json,
// rooms/room_a.json and timelines/tl_a.json; a sprite image and an event's
// code file are always there.
#include <string>
#include <string_view>

#include "data/game_data.h"
#include "data/game_file.h"
#include "graphics/png_file.h"
#include "tools/project_error.h"
#include "tools/project_files.h"
#include "tools/project_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> png = lx::EncodePng(lx::CBitmap32(3, 2, 0x80FF0000u));
  static const char* const kFiles[] = {"game.json", "objects/obj_a.json", "rooms/room_a.json",
                                       "timelines/tl_a.json"};
  std::string_view input(reinterpret_cast<const char*>(data), size);
  lx::ProjectFileMap files;
  files["sprites/spr_a.png"] = png;
  files["objects/obj_a/step.lxs"] = {'x', '=', '1', ';'};
  for (const char* name : kFiles) {
    size_t cut = input.find("\n=====\n");
    std::string_view part = input.substr(0, cut);
    files[name] = std::vector<uint8_t>(part.begin(), part.end());
    if (cut == std::string_view::npos) break;
    input.remove_prefix(cut + 7);
  }
  lx::GameData game;
  lx::GameFileOptions options;
  try {
    lx::ReadProject(lx::MemoryProjectFiles(files), game, options);
  } catch (const lx::ProjectError&) {
  }
  return 0;
}
