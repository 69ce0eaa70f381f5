/*
 * Packs a project folder into game file bytes in memory and maps positions in game code back to
 * the project file and line that hold them. ProjectErrorPlaces installs that mapping as the global
 * code locator while it lives and removes it in its destructor.
 */
#include "runner/project_run.h"

#include <exception>
#include <filesystem>

#include "code/error.h"
#include "tools/pack_tool.h"
#include "tools/project_error.h"
#include "tools/project_layout.h"
#include "world/event_names.h"

namespace lx {

namespace {

// Action indices must match; a time line event also needs the time line name and the step as the
// piece's event number, and an object event needs the object name and the display name of the
// piece's event type and number.
bool SameEvent(const CodePiece& piece, const EventContext& event) {
  if (piece.action != event.action_index) return false;
  if (event.time_line) {
    return piece.owner == CodeOwner::kTimeLine && piece.owner_name == event.time_line_name &&
           piece.event_number == event.step;
  }
  return piece.owner == CodeOwner::kObject && piece.owner_name == event.object_name &&
         EventDisplayName(piece.event_type, piece.event_number) == event.event_name;
}

}  // namespace

bool PackProjectForRun(const std::string& folder, std::vector<uint8_t>& file, ProjectCode& code,
                       std::string& message) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The folder counts as a project only if it holds the game JSON file as a regular file.
  if (!fs::is_regular_file(fs::path(folder) / kGameJson, ec)) {
    message = folder + " is not a project folder: it has no " + std::string(kGameJson);
    return false;
  }
  try {
    file = PackProject(folder, &code);
    return true;
  } catch (const ProjectError& e) {
    message = e.what();
  } catch (const std::bad_alloc&) {
    message = folder + ": out of memory";
  } catch (const std::exception& e) {
    message = folder + ": cannot pack the project: " + e.what();
  }
  return false;
}

std::string LocateProjectCode(const ProjectCode& code, std::string_view source, int position,
                              const EventContext* event) {
  // The first piece holding the code is taken unless an event is given and several pieces share
  // the code; then the first piece of that event wins, falling back to the first piece.
  std::vector<const CodePiece*> pieces = code.PiecesWithCode(source);
  if (pieces.empty()) return "";
  const CodePiece* piece = pieces.front();
  if (event && pieces.size() > 1) {
    for (const CodePiece* p : pieces) {
      if (SameEvent(*p, *event)) {
        piece = p;
        break;
      }
    }
  }
  // The 1-based position becomes a 0-based offset, so position 1 gives 0; zero and negative
  // positions also give 0.
  CodePlace place = code.PlaceOf(*piece, position > 0 ? static_cast<size_t>(position - 1) : 0);
  if (place.file.empty()) return "";
  return place.file + ":" + std::to_string(place.line);
}

ProjectErrorPlaces::ProjectErrorPlaces(const ProjectCode& code) {
  // The lambda keeps `code` by reference, so the ProjectCode must outlive this object.
  SetCodeLocator([&code](std::string_view source, int position, const EventContext* event) {
    return LocateProjectCode(code, source, position, event);
  });
}

ProjectErrorPlaces::~ProjectErrorPlaces() { SetCodeLocator(nullptr); }

}  // namespace lx
