/*
 * Saves an image as a bitmap file: when secure mode allows writing that name, the encoded BMP
 * bytes replace the contents of the file at the game's path.
 */
#include "graphics/image_save.h"

#include <string_view>
#include <vector>

#include "functions/atomic_file.h"
#include "functions/game_paths.h"
#include "functions/secure_mode.h"

namespace lx {

void SaveImageFile(const std::string& name, const CBitmap32& image) {
  if (!SecureModeAllowsWriting(name)) return;
  const std::vector<uint8_t> bytes = EncodeBmp(image);
  ReplaceFileContents(GamePath(name),
                      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace lx
