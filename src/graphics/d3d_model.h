// Models: recorded 3D drawing (primitives, vertices and solids) that is
// replayed at a position with one texture, kept in a list of models that
// game code names by index, and saved as text.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "graphics/d3d_model_file.h"

namespace lx {

class C3D_Model {
 public:
  void Clear() { commands_.clear(); }
  void Add(const RModelCommand& command) { commands_.push_back(command); }
  const std::vector<RModelCommand>& commands() const { return commands_; }

  // A game file name. Failure leaves the model empty.
  bool Load(std::string_view name);
  // False when the file cannot be written (or secure mode forbids it).
  bool Save(std::string_view name) const;
  // Replays the commands with (x, y, z) added to every position and the
  // texture (-1 for none) on every primitive and solid.
  void Draw(double x, double y, double z, int32_t texture) const;

 private:
  std::vector<RModelCommand> commands_;
};

// The model list: create takes the first free index.
int32_t CreateModel();
void DestroyModel(int32_t index);
// Null for an index that names no model.
C3D_Model* GetModel(int32_t index);
void ClearModels();

}  // namespace lx
