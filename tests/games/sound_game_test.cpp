// A game with sounds, packed and played headless: sounds are prepared at the
// start, play and report their state as they would in a window, and a sound
// no decoder can read leaves the game running.
#include <filesystem>
#include <fstream>

#include "games/game_project.h"
#include "support/sound_fixture.h"

namespace lx::test {
namespace {

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

TEST(SoundGame, SoundsPlayAndReportTheirStateHeadless) {
  GameProject game("sound_game");
  game.File("game.json", R"({
  "resources": {
    "sounds": ["snd_tone", "snd_music", "snd_broken"],
    "objects": ["obj_player"],
    "rooms": ["rm"]
  }
})");
  const auto sounds = game.folder().path() / "project/sounds";
  WriteBytes(sounds / "snd_tone.wav", testing::SineFile(testing::SoundFileFormat::kWav, 5));
  WriteBytes(sounds / "snd_music.mid", testing::MidiFile(5));
  game.File("sounds/snd_music.json", R"({"kind": "music", "effects": ["reverb"]})");
  WriteBytes(sounds / "snd_broken.wav", {'R', 'I', 'F', 'F', 1, 2, 3});
  game.File("rooms/rm.json", R"({"instances": [{"x": 0, "y": 0, "object": "obj_player"}]})");
  game.Event("obj_player", "create", R"(
sound_play(snd_tone);
sound_loop(snd_music);
sound_play(snd_broken);
show_debug_message("tone " + string(sound_isplaying(snd_tone)) + ", music "
  + string(sound_isplaying(snd_music)) + ", broken " + string(sound_isplaying(snd_broken)));
global.steps = 0;
)");
  game.Event("obj_player", "step", R"(
global.steps += 1;
if (global.steps == 3) {
  sound_stop(snd_tone);
  show_debug_message("tone " + string(sound_isplaying(snd_tone)) + ", music "
    + string(sound_isplaying(snd_music)));
}
)");
  RunResult r = game.Play(5);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Lines(r.out),
            (std::vector<std::string>{"tone 1, music 1, broken 0", "tone 0, music 1"}));
}

}  // namespace
}  // namespace lx::test
