// A self-running game: the runner's own program image, the game file, then a
// trailer that says where the game lies:
//   game offset (8 bytes, little-endian), game size (8 bytes), "LXFUSE01".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lx {

inline constexpr char kFuseMagic[8] = {'L', 'X', 'F', 'U', 'S', 'E', '0', '1'};
inline constexpr size_t kFuseTrailerSize = 24;

// Runner image + game + trailer.
std::vector<uint8_t> FuseGame(std::span<const uint8_t> runner_image, std::span<const uint8_t> game);

// The game inside a fused executable, or nothing when it carries none.
std::optional<std::span<const uint8_t>> FindFusedGame(std::span<const uint8_t> executable);

}  // namespace lx
