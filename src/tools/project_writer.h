// Writing a game out as a project folder: the unpacking half of ludrix-pack.
#pragma once

#include <string>

#include "data/game_data.h"
#include "data/game_file.h"
#include "tools/project_files.h"

namespace lx {

// Brings a game into the form a project holds, without changing what it
// means: an image record without pixels becomes a frame without an image
// (sprites) or no image at all (backgrounds, settings), and bar images that
// the settings do not store are dropped.
void NormalizeForProject(GameData& data);

// Every file of the project for `data` and the container options (the
// program image is not part of a project). Throws ProjectError for what a
// project cannot hold: resource names that cannot be file names or are
// used twice, reals that are not finite, embedded files with the same name.
ProjectFileMap WriteProject(const GameData& data, const GameFileOptions& container);

// Where two games first differ ("settings", "sprite 3 \"spr_x\"", ...), or
// empty when they are stored as the same bytes.
std::string FirstDifference(const GameData& a, const GameData& b);

}  // namespace lx
