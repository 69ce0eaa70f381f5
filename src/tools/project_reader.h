// Reading a project folder into a game: the packing half of ludrix-pack.
// docs/project-format.md describes the folder.
#pragma once

#include "data/game_data.h"
#include "data/game_file.h"
#include "tools/project_files.h"

namespace lx {

class ProjectCode;

// Fills `data` and the container options (everything but the program image)
// from the project, and `code` (when given) with every piece of game code and
// where it came from. Throws ProjectError for the first thing that is wrong.
void ReadProject(const ProjectFiles& files, GameData& data, GameFileOptions& options,
                 ProjectCode* code = nullptr);

}  // namespace lx
