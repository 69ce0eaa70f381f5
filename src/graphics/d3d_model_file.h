// The model file: text, one item a line, the version 100, the command
// count, then each command's kind and its ten values in fixed notation with
// four decimals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx {

// What a command records; its values are the arguments of the recording
// function in their order (solids without the texture).
enum class ModelCommandKind : int32_t {
  kPrimitiveBegin = 0,
  kPrimitiveEnd = 1,
  kVertex = 2,
  kVertexColour = 3,
  kVertexTexture = 4,
  kVertexTextureColour = 5,
  kVertexNormal = 6,
  kVertexNormalColour = 7,
  kVertexNormalTexture = 8,
  kVertexNormalTextureColour = 9,
  kBlock = 10,
  kCylinder = 11,
  kCone = 12,
  kEllipsoid = 13,
  kWall = 14,
  kFloor = 15,
};

struct RModelCommand {
  int32_t kind = 0;
  double values[10] = {};
  bool operator==(const RModelCommand&) const = default;
};

// The text a model file holds, with "\r\n" line breaks.
std::string ModelFileText(const std::vector<RModelCommand>& commands);
// The commands of a model file; nothing when the text is not one (another
// version, a malformed or missing number, fewer commands than announced,
// more than kMaxModelCommands).
std::optional<std::vector<RModelCommand>> ParseModelFile(std::string_view text);

inline constexpr size_t kMaxModelCommands = 1u << 20;
// Larger files are not read.
inline constexpr size_t kMaxModelFileBytes = 128u << 20;

}  // namespace lx
