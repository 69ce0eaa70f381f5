// Running a game straight from its project folder: the folder is packed in
// memory as ludrix-pack packs it, and errors in game code also name the
// project file and line that hold the code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/project_code.h"

namespace lx {

struct EventContext;

// Packs the project in `folder` into the bytes of a game file. False, with
// `message` saying why, when the folder is no project or does not pack.
bool PackProjectForRun(const std::string& folder, std::vector<uint8_t>& file, ProjectCode& code,
                       std::string& message);

// "FILE:LINE" of the code at the 1-based `position` of `source`, or "" when
// no piece of the project holds that code. Pieces with the same code are
// told apart by the event being performed.
std::string LocateProjectCode(const ProjectCode& code, std::string_view source, int position,
                              const EventContext* event);

// While it lives, error messages of game code name the project's files.
class ProjectErrorPlaces {
 public:
  explicit ProjectErrorPlaces(const ProjectCode& code);
  ~ProjectErrorPlaces();
  ProjectErrorPlaces(const ProjectErrorPlaces&) = delete;
  ProjectErrorPlaces& operator=(const ProjectErrorPlaces&) = delete;
};

}  // namespace lx
