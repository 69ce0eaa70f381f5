// A game with text, packed and played headless: a font described in the
// project, a font added at run time, and a font the system lacks, which
// falls back to the default font and leaves the game running.
#include "games/game_project.h"

namespace lx::test {
namespace {

TEST(FontGame, AGameNamingAFontTheSystemLacksStillRuns) {
  GameProject game("font_game");
  game.File("game.json", R"({
  "resources": {
    "fonts": ["fnt_title"],
    "objects": ["obj_text"],
    "rooms": ["rm"]
  }
})");
  game.File("fonts/fnt_title.json", R"({"font_name": "Times New Roman", "size": 20, "render": true})");
  game.File("rooms/rm.json", R"({"instances": [{"x": 0, "y": 0, "object": "obj_text"}]})");
  game.Event("obj_text", "create", R"(
missing = font_add("No Such Font Ludrix", 12, false, false, 32, 127);
show_debug_message("missing " + string(font_exists(missing)) + " " + font_get_fontname(missing));
draw_set_font(missing);
w_missing = string_width("Hello world");
draw_set_font(-1);
w_default = string_width("Hello world");
show_debug_message("same width " + string(w_missing == w_default));
draw_set_font(fnt_title);
show_debug_message("title " + string(string_width("Title") > w_default / 2) + " "
  + string(string_height("A#B") == 2 * string_height("A")));
)");
  game.Event("obj_text", "draw", R"(
draw_set_font(missing);
draw_text(10, 10, "Hello world");
draw_set_font(fnt_title);
draw_text_ext_transformed_color(10, 40, "Title text", -1, 100, 1, 1, 10, c_red, c_blue, c_blue, c_red, 1);
)");
  RunResult r = game.Play(3);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{"missing 1 No Such Font Ludrix",
                                                     "same width 1", "title 1 1"}));
}

}  // namespace
}  // namespace lx::test
