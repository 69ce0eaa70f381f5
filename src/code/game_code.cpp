/*
 * Connects a loaded game to the language runtime. The settings go to the error reporter and to the
 * variable module. The resource-name finder reads GetGameData() each time it is asked, so it
 * answers for whatever game is loaded when the compiler asks. Scripts and constants are copied, in
 * the game data's order, into the forms that SetScripts and DefineGameConstants take.
 */
#include "code/game_code.h"

#include "code/constants.h"
#include "code/error.h"
#include "code/scripts.h"
#include "code/variables.h"
#include "data/game_data.h"
#include "data/settings.h"

namespace lx {

void ApplyCodeSettings(const GameSettings& settings) {
  SetErrorSettings(
      ErrorSettings{settings.display_errors, settings.log_errors, settings.abort_on_errors});
  SetUninitialisedAreZero(settings.uninitialised_are_0);
}

void InstallGameResourceNames() {
  SetResourceNameFinder([](ResourceKind kind, std::string_view name) -> int {
    const GameData& d = GetGameData();
    switch (kind) {
      case ResourceKind::kObject:
        return d.objects.Find(name);
      case ResourceKind::kSprite:
        return d.sprites.Find(name);
      case ResourceKind::kSound:
        return d.sounds.Find(name);
      case ResourceKind::kBackground:
        return d.backgrounds.Find(name);
      case ResourceKind::kPath:
        return d.paths.Find(name);
      case ResourceKind::kFont:
        return d.fonts.Find(name);
      case ResourceKind::kTimeLine:
        return d.timelines.Find(name);
      case ResourceKind::kRoom:
        return d.rooms.Find(name);
      case ResourceKind::kScript:
        return -1;  // the script table answers
    }
    return -1;
  });
}

void LoadScriptsFromGameData(const GameData& data) {
  std::vector<ScriptSource> scripts;
  for (int32_t i = 0; i < data.scripts.Count(); ++i) {
    const CScript* s = data.scripts.Get(i);
    // An empty script slot still gets a default entry, so script indices keep matching those of
    // the game data.
    scripts.push_back(s ? ScriptSource{true, data.scripts.Name(i), s->source} : ScriptSource{});
  }
  SetScripts(scripts);
}

bool DefineGameConstantsFromSettings(const GameSettings& settings) {
  std::vector<GameConstant> constants;
  for (const auto& [name, value] : settings.constants) constants.push_back({name, value});
  return DefineGameConstants(constants);
}

}  // namespace lx
