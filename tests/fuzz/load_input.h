// How a fuzz input becomes a game file. The first byte picks the form:
//   'B'  the rest is the body of the inner game data (settings and sections),
//        which is wrapped into a container first, so that mutations reach the
//        record readers instead of dying in the compressed block;
//   else the rest is a container.
// Containers are bare (offset 0): the program image in front of a real game
// is never read, and half a megabyte of zeros per input would slow the
// fuzzer down tenfold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/game_file.h"
#include "data/stream.h"

namespace lx::fuzz {

inline GameFileOptions BareContainer() {
  GameFileOptions options;
  options.container_offset = 0;
  return options;
}

inline std::vector<uint8_t> ContainerFromInput(const uint8_t* data, size_t size) {
  if (size > 0 && data[0] == 'B') {
    CStream body(std::vector<uint8_t>(data + 1, data + size));
    return WrapGameBody(body, BareContainer());
  }
  if (size == 0) return {};
  return std::vector<uint8_t>(data + 1, data + size);
}

}  // namespace lx::fuzz
