/*
 * Looks up the folder and message word of each resource kind, checks resource names, and finds
 * names in a project's slot lists by linear scan.
 */
#include "tools/project_layout.h"

#include "tools/json_access.h"

namespace lx {

const ResourceKindInfo& KindInfo(ResourceKind kind) {
  // Entries follow the order of ResourceKind, since KindInfo indexes by the enum's value.
  static const std::array<ResourceKindInfo, kResourceKindCount> kInfo = {{
      {"sounds", "sound"},
      {"sprites", "sprite"},
      {"backgrounds", "background"},
      {"paths", "path"},
      {"scripts", "script"},
      {"fonts", "font"},
      {"timelines", "time line"},
      {"objects", "object"},
      {"rooms", "room"},
  }};
  return kInfo[static_cast<int>(kind)];
}

bool IsValidResourceName(std::string_view name, std::string& problem) {
  if (name.empty()) {
    problem = "a resource name cannot be empty";
    return false;
  }
  if (name[0] == '.') {
    problem = "a resource name cannot start with '.'";
    return false;
  }
  bool all_digits = true;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    // Bytes 0x80 and above pass here and are left to the UTF-8 check.
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) {
      problem = "a resource name cannot hold '/', '\\' or control characters";
      return false;
    }
    // Any non-digit clears the flag, so "12" is refused but "1a" is kept.
    if (c < '0' || c > '9') all_digits = false;
  }
  if (all_digits) {
    problem = "a resource name cannot be only digits";
    return false;
  }
  if (!IsValidUtf8(name)) {
    problem = "a resource name must be UTF-8 text";
    return false;
  }
  return true;
}

int32_t ResourceNames::Find(ResourceKind kind, std::string_view name) const {
  const auto& list = List(kind);
  for (size_t i = 0; i < list.size(); ++i) {
    // Gaps never match, and the first matching slot wins.
    if (list[i] && *list[i] == name) return static_cast<int32_t>(i);
  }
  return -1;
}

std::optional<std::string> ResourceNames::NameOf(ResourceKind kind, int64_t index) const {
  const auto& list = List(kind);
  if (index < 0 || index >= static_cast<int64_t>(list.size())) return std::nullopt;
  return list[index];
}

std::pair<std::string, std::string> SplitExtension(const std::string& file_name) {
  size_t dot = file_name.rfind('.');
  // A leading dot is not an extension: ".json" splits to {".json", ""}, and "a.b.c" to {"a.b",
  // "c"}.
  if (dot == std::string::npos || dot == 0) return {file_name, ""};
  return {file_name.substr(0, dot), file_name.substr(dot + 1)};
}

}  // namespace lx
