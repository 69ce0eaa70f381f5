// CScript: a named piece of game code. Its compiled form is added by the
// script module.
#pragma once

#include <cstdint>
#include <string>

namespace lx {

class CStream;

class CScript {
 public:
  static constexpr int32_t kVersion = 400;

  std::string source;

  // The record: version, then a compressed block that, unscrambled with the
  // script seed, holds the source as one string. False for a wrong version;
  // truncated or corrupt data throws StreamReadError.
  bool Read(CStream& stream);
  void Write(CStream& stream) const;
};

}  // namespace lx
