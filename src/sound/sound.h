// CSound: one sound resource, the bytes of the sound file it was made from
// and how to play it. Playback lives with the sound system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lx {

class CStream;

class CSound {
 public:
  static constexpr int32_t kVersion = 600;

  // 0 normal, 1 background music, 2 3D sound, 3 multimedia file; -1 empty.
  int32_t kind = -1;
  // The file's extension, with its dot.
  std::string file_type;
  std::string file_name;
  // The file's bytes; freed once written to a temporary file.
  std::optional<std::vector<uint8_t>> data;
  bool preload = true;
  int32_t effects = 0;
  double volume = 1.0;
  double pan = 0.0;
  // Playback table index, -1 while not prepared.
  int32_t sample = -1;
  std::string temporary_file;

  // False for a wrong version; truncation throws StreamReadError.
  bool Read(CStream& stream);
  void Write(CStream& stream) const;
};

}  // namespace lx
