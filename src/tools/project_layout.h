// The fixed names of a project folder, shared by the packer and the
// unpacker, and the resource names of one project.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx {

enum class ResourceKind {
  kSound,
  kSprite,
  kBackground,
  kPath,
  kScript,
  kFont,
  kTimeLine,
  kObject,
  kRoom
};
constexpr int kResourceKindCount = 9;

struct ResourceKindInfo {
  // The folder and the key in game.json "resources".
  std::string_view folder;
  // One resource, in messages.
  std::string_view word;
};

const ResourceKindInfo& KindInfo(ResourceKind kind);
constexpr std::array<ResourceKind, kResourceKindCount> kAllResourceKinds = {
    ResourceKind::kSound,    ResourceKind::kSprite, ResourceKind::kBackground,
    ResourceKind::kPath,     ResourceKind::kScript, ResourceKind::kFont,
    ResourceKind::kTimeLine, ResourceKind::kObject, ResourceKind::kRoom};

inline constexpr std::string_view kGameJson = "game.json";
inline constexpr std::string_view kInformationFile = "information.rtf";
inline constexpr std::string_view kFilesFolder = "files";
inline constexpr std::string_view kCodeExtension = ".lxs";

// Resource names become file names, so they must be usable as one: not
// empty, UTF-8, no '/', '\' or control characters, not starting with '.',
// and not only digits (a number in a reference means an index). Sets
// `problem` when the name is not valid.
bool IsValidResourceName(std::string_view name, std::string& problem);

// The slots of every resource list of a project: a name, or nothing for a
// gap.
class ResourceNames {
 public:
  std::vector<std::optional<std::string>>& List(ResourceKind kind) {
    return lists_[static_cast<int>(kind)];
  }
  const std::vector<std::optional<std::string>>& List(ResourceKind kind) const {
    return lists_[static_cast<int>(kind)];
  }
  // The index of the slot with this name, or -1.
  int32_t Find(ResourceKind kind, std::string_view name) const;
  // The name of the slot at `index`, or nothing for a gap or an index out of
  // range.
  std::optional<std::string> NameOf(ResourceKind kind, int64_t index) const;

 private:
  std::array<std::vector<std::optional<std::string>>, kResourceKindCount> lists_;
};

// "name.ext" split at the last dot: {"name", "ext"}; no dot: {name, ""}.
std::pair<std::string, std::string> SplitExtension(const std::string& file_name);

}  // namespace lx
