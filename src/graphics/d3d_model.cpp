/*
 * Keeps a process-wide list of models addressed by index, loads and saves each model's command
 * list through the model file text format, and replays it. CreateModel reuses the lowest empty
 * slot before it grows the list, and DestroyModel empties a slot so the index can be taken again.
 * ClearModels drops every model, so all earlier indices then name nothing. Draw turns each
 * recorded command into calls on a local primitive builder or on DrawSolid, with every position
 * moved by the given offset.
 */
#include "graphics/d3d_model.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include "functions/atomic_file.h"
#include "functions/game_paths.h"
#include "functions/rounding.h"
#include "functions/secure_mode.h"
#include "graphics/colour.h"
#include "graphics/d3d_model_file.h"
#include "graphics/d3d_solids.h"
#include "graphics/device.h"
#include "graphics/draw.h"

namespace lx {

namespace {

std::vector<std::unique_ptr<C3D_Model>>& Models() {
  // The list is a function-local static, built on first use. Each model is owned by its
  // unique_ptr, and a null slot is a destroyed model.
  static std::vector<std::unique_ptr<C3D_Model>> models;
  return models;
}

}  // namespace

// ---- Models -----------------------------------------------------------------------------

bool C3D_Model::Load(std::string_view name) {
  namespace fs = std::filesystem;
  // The commands are cleared before any check, so every early return below leaves the model empty.
  commands_.clear();
  const std::string path = GamePath(name);
  std::error_code error;
  // The error_code overloads report failures instead of throwing. An empty path, or anything that
  // is not a regular file, fails.
  if (path.empty() || !fs::is_regular_file(path, error)) return false;
  const uintmax_t size = fs::file_size(path, error);
  // The size is capped before the buffer is allocated.
  if (error || size > kMaxModelFileBytes) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string text(static_cast<size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  // The buffer shrinks to what was actually read, in case the file is shorter than the reported
  // size.
  text.resize(static_cast<size_t>(in.gcount()));
  std::optional<std::vector<RModelCommand>> commands = ParseModelFile(text);
  if (!commands) return false;
  // Parsing is all or nothing, so commands are stored only after the whole file has parsed.
  commands_ = std::move(*commands);
  return true;
}

bool C3D_Model::Save(std::string_view name) const {
  // The secure-mode check runs on the name before the path is resolved.
  if (!SecureModeAllowsWriting(name)) return false;
  const std::string path = GamePath(name);
  if (path.empty()) return false;
  return ReplaceFileContents(path, ModelFileText(commands_));
}

void C3D_Model::Draw(double x, double y, double z, int32_t texture) const {
  // With no renderer, nothing is drawn.
  if (!DeviceRenderer()) return;
  C3DPrimitive primitive;
  // The draw colour is read once, at Draw time. Commands without their own colour use this colour,
  // not the one current when they were recorded.
  const uint32_t current = DrawDeviceColour();
  auto colour = [](double game_colour, double alpha) {
    // Recorded colours are reals, rounded to integers before they are converted.
    return DeviceColour(RoundToInt32(game_colour), alpha);
  };
  for (const RModelCommand& c : commands_) {
    const double* a = c.values;
    // The offset is added only to positions. For vertex kinds a[3] and onwards hold the normal, uv
    // and colour, which stay unmoved, so x2, y2 and z2 are used only by the solids.
    const double x1 = a[0] + x, y1 = a[1] + y, z1 = a[2] + z;
    const double x2 = a[3] + x, y2 = a[4] + y, z2 = a[5] + z;
    switch (static_cast<ModelCommandKind>(c.kind)) {
      case ModelCommandKind::kPrimitiveBegin:
        // The primitive kind is rounded. Every primitive gets the texture passed to Draw.
        primitive.Begin(RoundToInt32(a[0]), texture);
        break;
      case ModelCommandKind::kPrimitiveEnd:
        primitive.End();
        break;
      case ModelCommandKind::kVertex:
        primitive.Vertex(x1, y1, z1, 0, 0, 0, current, 0, 0);
        break;
      case ModelCommandKind::kVertexColour:
        primitive.Vertex(x1, y1, z1, 0, 0, 0, colour(a[3], a[4]), 0, 0);
        break;
      case ModelCommandKind::kVertexTexture:
        primitive.Vertex(x1, y1, z1, 0, 0, 0, current, a[3], a[4]);
        break;
      case ModelCommandKind::kVertexTextureColour:
        primitive.Vertex(x1, y1, z1, 0, 0, 0, colour(a[5], a[6]), a[3], a[4]);
        break;
      case ModelCommandKind::kVertexNormal:
        primitive.Vertex(x1, y1, z1, a[3], a[4], a[5], current, 0, 0);
        break;
      case ModelCommandKind::kVertexNormalColour:
        primitive.Vertex(x1, y1, z1, a[3], a[4], a[5], colour(a[6], a[7]), 0, 0);
        break;
      case ModelCommandKind::kVertexNormalTexture:
        primitive.Vertex(x1, y1, z1, a[3], a[4], a[5], current, a[6], a[7]);
        break;
      case ModelCommandKind::kVertexNormalTextureColour:
        primitive.Vertex(x1, y1, z1, a[3], a[4], a[5], colour(a[8], a[9]), a[6], a[7]);
        break;
      case ModelCommandKind::kBlock:
        DrawSolid(BlockSolid(x1, y1, z1, x2, y2, z2, a[6], a[7], current), texture);
        break;
      case ModelCommandKind::kCylinder:
        // A flag is true at 0.5 or more, as in FlagArg, and the integer is rounded the same way.
        DrawSolid(CylinderSolid(x1, y1, z1, x2, y2, z2, a[6], a[7], a[8] >= 0.5, RoundToInt32(a[9]),
                                current),
                  texture);
        break;
      case ModelCommandKind::kCone:
        DrawSolid(
            ConeSolid(x1, y1, z1, x2, y2, z2, a[6], a[7], a[8] >= 0.5, RoundToInt32(a[9]), current),
            texture);
        break;
      case ModelCommandKind::kEllipsoid:
        DrawSolid(EllipsoidSolid(x1, y1, z1, x2, y2, z2, a[6], a[7], RoundToInt32(a[8]), current),
                  texture);
        break;
      case ModelCommandKind::kWall:
        DrawSolid(WallSolid(x1, y1, z1, x2, y2, z2, a[6], a[7], current), texture);
        break;
      case ModelCommandKind::kFloor:
        DrawSolid(FloorSolid(x1, y1, z1, x2, y2, z2, a[6], a[7], current), texture);
        break;
      default:
        break;  // a kind from a damaged file
    }
  }
}

// ---- The model list -------------------------------------------------------------------

int32_t CreateModel() {
  auto& models = Models();
  // A linear search finds the first empty slot. For example, after creating 0, 1 and 2 and
  // destroying 1, the next create returns 1.
  for (size_t i = 0; i < models.size(); ++i) {
    if (!models[i]) {
      models[i] = std::make_unique<C3D_Model>();
      return static_cast<int32_t>(i);
    }
  }
  models.push_back(std::make_unique<C3D_Model>());
  return static_cast<int32_t>(models.size() - 1);
}

void DestroyModel(int32_t index) {
  // Going through GetModel makes a bad index, or one already destroyed, do nothing.
  if (GetModel(index)) Models()[static_cast<size_t>(index)].reset();
}

C3D_Model* GetModel(int32_t index) {
  auto& models = Models();
  // A negative index, or one past the end, gives null. A destroyed slot gives null through get().
  if (index < 0 || static_cast<size_t>(index) >= models.size()) return nullptr;
  return models[static_cast<size_t>(index)].get();
}

void ClearModels() { Models().clear(); }

}  // namespace lx
