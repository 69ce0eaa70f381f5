// Bad projects: one message naming the file, the field and the problem, exit
// status 1, and the output untouched.
#include <gtest/gtest.h>

#include <functional>

#include "graphics/png_file.h"
#include "tools/tool_test_support.h"

namespace lx {
namespace {

namespace fs = std::filesystem;
using test::WriteText;

// A small valid project.
void WriteBaseProject(const fs::path& p) {
  // The project lists one resource of each kind that the spoilers touch, and every listed name has
  // its file below, so the base packs cleanly.
  WriteText(p / "game.json", R"({
  "resources": {
    "sprites": ["spr_a"],
    "scripts": ["scr_a"],
    "objects": ["obj_a", "obj_b"],
    "rooms": ["room_a"]
  }
})");
  // A real 2x2 PNG, so the image check passes until a case replaces it.
  std::vector<uint8_t> png = EncodePng(CBitmap32(2, 2, 0xFF336699u));
  WriteText(p / "sprites/spr_a.png", std::string(png.begin(), png.end()));
  WriteText(p / "scripts/scr_a.lxs", "return 1;\n");
  // obj_a takes its event code from a file in its folder (create.lxs), while obj_b gives it inline
  // in JSON; the cases spoil both styles.
  WriteText(p / "objects/obj_a.json", R"({"sprite": "spr_a"})");
  WriteText(p / "objects/obj_a/create.lxs", "x = 1;\n");
  WriteText(p / "objects/obj_b.json", R"({"events": {"step": [{"code": "x += 1;"}]}})");
  WriteText(p / "rooms/room_a.json", R"({"instances": [{"x": 0, "y": 0, "object": "obj_a"}]})");
}

// One problem: spoil damages a freshly written base project in place, and each string in message
// must appear in the single error line.
struct BadCase {
  const char* name;
  std::function<void(const fs::path&)> spoil;
  // Parts of the message: where, which field, what is wrong.
  std::vector<std::string> message;
};

void SetObjectA(const fs::path& p, const std::string& json) {
  WriteText(p / "objects/obj_a.json", json);
}

const std::vector<BadCase>& Cases() {
  // Built on the first call and kept for the rest of the run. Each entry adds one problem only, so
  // its message is the one error the tool should print.
  static const std::vector<BadCase> cases = {
      {"no game.json",
       [](const fs::path& p) { fs::remove(p / "game.json"); },
       {"game.json: ", "missing file"}},
      {"missing script file",
       [](const fs::path& p) { fs::remove(p / "scripts/scr_a.lxs"); },
       {"game.json: resources.scripts[0]: ", "no files for script \"scr_a\"", "scripts/scr_a.lxs"}},
      {"bad JSON",
       [](const fs::path& p) { SetObjectA(p, "{\"sprite\": }"); },
       {"objects/obj_a.json: ", "bad JSON", "line 1"}},
      {"unknown field",
       [](const fs::path& p) { SetObjectA(p, R"({"sprite": "spr_a", "colour": 1})"); },
       {"objects/obj_a.json: colour: ", "unknown field \"colour\""}},
      {"unknown field deep inside",
       [](const fs::path& p) {
         // The extra z sits inside an array element, so the reported path carries the index:
         // instances[0].z.
         WriteText(p / "rooms/room_a.json",
                   R"({"instances": [{"x": 0, "y": 0, "object": "obj_a", "z": 1}]})");
       },
       {"rooms/room_a.json: instances[0].z: ", "unknown field"}},
      {"unknown setting",
       [](const fs::path& p) {
         // Rewrites game.json whole with the same resources plus a settings block.
         WriteText(p / "game.json",
                   R"({"resources": {"sprites": ["spr_a"], "scripts": ["scr_a"],
                       "objects": ["obj_a", "obj_b"], "rooms": ["room_a"]},
                       "settings": {"fullscreen": true}})");
       },
       {"game.json: settings.fullscreen: ", "unknown field"}},
      {"number too large for any type",
       [](const fs::path& p) { SetObjectA(p, R"({"depth": 1e99999})"); },
       {"objects/obj_a.json: ", "bad JSON", "number overflow"}},
      {"effect given by number in the list",
       [](const fs::path& p) {
         // Adds a sounds list so that snd.json is read; its effects list holds a name at index 0
         // and a number at index 1.
         WriteText(p / "game.json",
                   R"({"resources": {"sounds": ["snd"], "sprites": ["spr_a"], "scripts": ["scr_a"],
                       "objects": ["obj_a", "obj_b"], "rooms": ["room_a"]}})");
         WriteText(p / "sounds/snd.json", R"({"effects": ["echo", 40]})");
       },
       {"sounds/snd.json: effects[1]: ", "by name"}},
      {"field given twice",
       [](const fs::path& p) { SetObjectA(p, R"({"sprite": "spr_a", "sprite": "spr_a"})"); },
       {"objects/obj_a.json: sprite: ", "given twice"}},
      {"wrong type",
       [](const fs::path& p) { SetObjectA(p, R"({"solid": 1})"); },
       {"objects/obj_a.json: solid: ", "must be true or false"}},
      {"unknown sprite",
       [](const fs::path& p) { SetObjectA(p, R"({"sprite": "spr_b"})"); },
       {"objects/obj_a.json: sprite: ", "there is no sprite named \"spr_b\""}},
      {"unknown object in a room",
       [](const fs::path& p) {
         // This instance has no x or y, and the expected message names the unknown object.
         WriteText(p / "rooms/room_a.json", R"({"instances": [{"object": "obj_c"}]})");
       },
       {"rooms/room_a.json: instances[0].object: ", "there is no object named \"obj_c\""}},
      {"unknown object an action applies to",
       [](const fs::path& p) {
         // applies_to sits inside the first step action, hence the path events.step[0].applies_to.
         WriteText(p / "objects/obj_b.json",
                   R"({"events": {"step": [{"code": "x = 0;", "applies_to": "obj_c"}]}})");
       },
       {"objects/obj_b.json: events.step[0].applies_to: ", "no object named \"obj_c\""}},
      {"collision with an unknown object",
       [](const fs::path& p) { WriteText(p / "objects/obj_a/collision_obj_z.lxs", "x = 0;"); },
       {"objects/obj_a/collision_obj_z.lxs: ", "no object named \"obj_z\""}},
      {"unknown event file",
       [](const fs::path& p) { WriteText(p / "objects/obj_a/creat.lxs", ""); },
       {"objects/obj_a/creat.lxs: ", "\"creat\" is not an event"}},
      {"unknown event key",
       [](const fs::path& p) {
         WriteText(p / "objects/obj_b.json", R"({"events": {"stepp": []}})");
       },
       {"objects/obj_b.json: events.stepp: ", "\"stepp\" is not an event"}},
      {"event given twice",
       [](const fs::path& p) { SetObjectA(p, R"({"events": {"create": "x = 2;"}})"); },
       {"objects/obj_a/create.lxs: ", "also given"}},
      {"code file missing",
       [](const fs::path& p) {
         // The file path is taken from the object's own folder, as the expected
         // objects/obj_b/step/0.lxs shows.
         WriteText(p / "objects/obj_b.json", R"({"events": {"step": [{"file": "step/0.lxs"}]}})");
       },
       {"objects/obj_b.json: events.step[0].file: ", "missing file objects/obj_b/step/0.lxs"}},
      {"code file outside the project",
       [](const fs::path& p) {
         // From objects/obj_b this path climbs out past the project folder.
         WriteText(p / "objects/obj_b.json",
                   R"({"events": {"step": [{"file": "../../game.json"}]}})");
       },
       {"objects/obj_b.json: events.step[0].file: ", "inside the project"}},
      {"code file named with a backslash",
       [](const fs::path& p) {
         WriteText(p / "objects/obj_b.json", R"({"events": {"step": [{"file": "step\\0.lxs"}]}})");
       },
       {"objects/obj_b.json: events.step[0].file: ", "separated by \"/\" (not \"\\\")"}},
      {"unused file in an object's folder",
       [](const fs::path& p) { WriteText(p / "objects/obj_a/notes.txt", "todo"); },
       {"objects/obj_a/notes.txt: ", "not used"}},
      {"file of no listed resource",
       [](const fs::path& p) { WriteText(p / "sprites/spr_z.png", ""); },
       {"sprites/spr_z.png: ", "not part of any listed sprite"}},
      {"bad image",
       [](const fs::path& p) { WriteText(p / "sprites/spr_a.png", "nope"); },
       {"sprites/spr_a.png: ", "not a PNG image"}},
      {"instance id used twice",
       [](const fs::path& p) {
         // Both instances claim the same id, and the second one (index 1) is reported.
         WriteText(p / "rooms/room_a.json", R"({"instances": [
           {"object": "obj_a", "id": 100005}, {"object": "obj_b", "id": 100005}]})");
       },
       {"rooms/room_a.json: instances[1].id: ", "instance id 100005 is already used"}},
      {"unknown room in the order",
       [](const fs::path& p) {
         // room_order names a room that resources.rooms does not list.
         WriteText(p / "game.json",
                   R"({"resources": {"sprites": ["spr_a"], "scripts": ["scr_a"],
                       "objects": ["obj_a", "obj_b"], "rooms": ["room_a"]},
                       "room_order": ["room_b"]})");
       },
       {"game.json: room_order[0]: ", "there is no room named \"room_b\""}},
      {"resource name that cannot be a file",
       [](const fs::path& p) {
         // The room name holds a slash and a dot-dot; this game.json lists no other resources.
         WriteText(p / "game.json", R"({"resources": {"rooms": ["rooms/../x"]}})");
       },
       {"game.json: resources.rooms[0]: ", "cannot hold '/'"}},
  };
  return cases;
}

// Each case gets its own scratch folder and base project, so no spoiled file carries over into the
// next case.
TEST(BadProject, EachProblemIsOneClearMessageAndNothingIsWritten) {
  for (const BadCase& c : Cases()) {
    test::ScratchFolder tmp("bad");
    fs::path project = tmp.path() / "project";
    WriteBaseProject(project);
    c.spoil(project);
    // An older game in the output folder must survive the failed run.
    WriteText(tmp.path() / "out/game.lxg", "old game");

    auto r = test::RunPack({project.string(), "-o", tmp / "out/game.lxg"});
    EXPECT_EQ(r.exit_code, 1) << c.name << ": " << r.err;
    // rfind from position 0 checks only for a prefix: the message must start with the tool's name
    // and a path inside the project folder.
    EXPECT_EQ(r.err.rfind("ludrix-pack: " + project.string() + "/", 0), 0u)
        << c.name << ": " << r.err;
    // Exactly one newline means exactly one message line, with nothing else printed.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << ": " << r.err;
    for (const std::string& part : c.message) {
      EXPECT_NE(r.err.find(part), std::string::npos)
          << c.name << ": \"" << part << "\" not in " << r.err;
    }
    // The output folder must hold only the old game with its old contents: no new file and no
    // leftover temporary file.
    EXPECT_EQ(test::ReadTree(tmp.path() / "out"),
              (std::map<std::string, std::string>{{"game.lxg", "old game"}}))
        << c.name;
  }
}

// Shows that the base itself packs, so each case above fails only for the problem it adds.
TEST(BadProject, TheBaseProjectIsValid) {
  test::ScratchFolder tmp("good");
  WriteBaseProject(tmp.path() / "project");
  auto r = test::RunPack({tmp / "project", "-o", tmp / "game.lxg"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // A valid project packs with nothing on the error stream.
  EXPECT_TRUE(r.err.empty());
}

}  // namespace
}  // namespace lx
