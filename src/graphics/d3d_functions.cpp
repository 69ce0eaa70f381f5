/*
 * Exposes 3D drawing to game code. Each wrapper reads its arguments by fixed index from the RValue
 * array, converts them (rounded to int32, 0.5 or more as true, or float), and calls the 3D state,
 * transform, light, primitive, solid or model code. RegisterD3dFunctions binds each wrapper to a
 * game name and an argument count, and that count must cover the highest index the wrapper reads.
 * Vertex and solid calls without a colour argument use the current draw colour. The model
 * functions do not draw. They record commands into a model, and C3D_Model::Draw replays those
 * commands later.
 */
#include "graphics/d3d_functions.h"

#include "functions/handler.h"
#include "functions/rounding.h"
#include "graphics/colour.h"
#include "graphics/d3d_model.h"
#include "graphics/d3d_solids.h"
#include "graphics/d3d_state.h"
#include "graphics/device.h"
#include "graphics/draw.h"

namespace lx {

namespace {

// RoundToInt32 rounds the real value. For flags, 0.4 reads as false and 0.5 as true.
int32_t IntArg(const RValue& v) { return RoundToInt32(v.real()); }
bool FlagArg(const RValue& v) { return v.real() >= 0.5; }
double R(const RValue& v) { return v.real(); }
float Float(const RValue& v) { return static_cast<float>(v.real()); }
// Reads three consecutive arguments as floats. args + 3 and args + 6 pick the second and third
// triple.
RVector3 Vector(const RValue* args) { return {Float(args[0]), Float(args[1]), Float(args[2])}; }
// Results are reals, so true is returned as 1 and false as 0.
void SetFlag(RValue& result, bool flag) { result.SetReal(flag ? 1 : 0); }

// ---- Mode and render states ---------------------------------------------------------

LX_FUNCTION(D3dStart) { Set3DMode(true); }
LX_FUNCTION(D3dEnd) { Set3DMode(false); }
LX_FUNCTION(D3dSetPerspective) { Set3DPerspective(FlagArg(args[0])); }
LX_FUNCTION(D3dSetHidden) { SetHiddenSurfaceRemoval(FlagArg(args[0])); }
LX_FUNCTION(D3dSetLighting) { SetLighting(FlagArg(args[0])); }
LX_FUNCTION(D3dSetShading) { SetSmoothShading(FlagArg(args[0])); }
LX_FUNCTION(D3dSetCulling) { SetCulling(FlagArg(args[0])); }
LX_FUNCTION(D3dSetFog) {
  // The flag is read first, then the colour rounded to an integer, then two floats.
  SetFog(FlagArg(args[0]), IntArg(args[1]), Float(args[2]), Float(args[3]));
}
LX_FUNCTION(D3dSetDepth) { Set3DDepth(R(args[0])); }

// ---- Camera ---------------------------------------------------------------------------

LX_FUNCTION(D3dSetProjection) { SetProjection(Vector(args), Vector(args + 3), Vector(args + 6)); }
LX_FUNCTION(D3dSetProjectionExt) {
  // Arguments 0 to 8 form three vectors, and arguments 9 to 12 are passed on as reals.
  SetProjectionExt(Vector(args), Vector(args + 3), Vector(args + 6), R(args[9]), R(args[10]),
                   R(args[11]), R(args[12]));
}
LX_FUNCTION(D3dSetProjectionOrtho) {
  SetProjectionOrtho(R(args[0]), R(args[1]), R(args[2]), R(args[3]), R(args[4]));
}
LX_FUNCTION(D3dSetProjectionPerspective) {
  SetProjectionPerspective(R(args[0]), R(args[1]), R(args[2]), R(args[3]), R(args[4]));
}

// ---- World transforms -------------------------------------------------------------------

RMatrix Translation(const RValue* args) {
  // These helpers are shared by the set and add families, so both read their arguments the same
  // way.
  return MatrixTranslation(Float(args[0]), Float(args[1]), Float(args[2]));
}
RMatrix Scaling(const RValue* args) {
  return MatrixScaling(Float(args[0]), Float(args[1]), Float(args[2]));
}
RMatrix Axis(const RValue* args) {
  // Four reals, passed unconverted.
  return RotationAxisDegrees(R(args[0]), R(args[1]), R(args[2]), R(args[3]));
}

LX_FUNCTION(D3dTransformSetIdentity) { TransformSet(MatrixIdentity()); }
LX_FUNCTION(D3dTransformSetTranslation) { TransformSet(Translation(args)); }
LX_FUNCTION(D3dTransformSetScaling) { TransformSet(Scaling(args)); }
LX_FUNCTION(D3dTransformSetRotationX) { TransformSet(RotationXDegrees(R(args[0]))); }
LX_FUNCTION(D3dTransformSetRotationY) { TransformSet(RotationYDegrees(R(args[0]))); }
LX_FUNCTION(D3dTransformSetRotationZ) { TransformSet(RotationZDegrees(R(args[0]))); }
LX_FUNCTION(D3dTransformSetRotationAxis) { TransformSet(Axis(args)); }
// These build the same matrices as the set variants above. Only the function that receives the
// matrix differs.
LX_FUNCTION(D3dTransformAddTranslation) { TransformAdd(Translation(args)); }
LX_FUNCTION(D3dTransformAddScaling) { TransformAdd(Scaling(args)); }
LX_FUNCTION(D3dTransformAddRotationX) { TransformAdd(RotationXDegrees(R(args[0]))); }
LX_FUNCTION(D3dTransformAddRotationY) { TransformAdd(RotationYDegrees(R(args[0]))); }
LX_FUNCTION(D3dTransformAddRotationZ) { TransformAdd(RotationZDegrees(R(args[0]))); }
LX_FUNCTION(D3dTransformAddRotationAxis) { TransformAdd(Axis(args)); }

LX_FUNCTION(D3dTransformStackClear) { TransformStackClear(); }
// Each stack call's boolean result is returned to game code as 1 or 0.
LX_FUNCTION(D3dTransformStackEmpty) { SetFlag(result, TransformStackEmpty()); }
LX_FUNCTION(D3dTransformStackPush) { SetFlag(result, TransformStackPush()); }
LX_FUNCTION(D3dTransformStackPop) { SetFlag(result, TransformStackPop()); }
LX_FUNCTION(D3dTransformStackTop) { SetFlag(result, TransformStackTop()); }
LX_FUNCTION(D3dTransformStackDiscard) { SetFlag(result, TransformStackDiscard()); }

// ---- Lights -------------------------------------------------------------------------------

LX_FUNCTION(D3dLightDefineDirection) {
  // The first and last arguments are rounded to integers, and the middle ones are passed as reals.
  DefineDirectionLight(IntArg(args[0]), R(args[1]), R(args[2]), R(args[3]), IntArg(args[4]));
}
LX_FUNCTION(D3dLightDefinePoint) {
  DefinePointLight(IntArg(args[0]), R(args[1]), R(args[2]), R(args[3]), R(args[4]),
                   IntArg(args[5]));
}
LX_FUNCTION(D3dLightEnable) { EnableLight3D(IntArg(args[0]), FlagArg(args[1])); }

// ---- The primitive builder ------------------------------------------------------------------

uint32_t Given(const RValue& colour, const RValue& alpha) {
  // The colour argument is rounded to an integer before it joins the alpha in the device colour.
  return DeviceColour(IntArg(colour), R(alpha));
}

void AddVertex(const RValue* a, const RValue* normal, const RValue* uv, uint32_t colour) {
  // A null normal or uv gives zeros. Vertex takes the position, normal, colour and uv in that
  // order. For example, in d3d_vertex_texture_color, arguments 0 to 2 are the position, 3 and 4
  // the uv, 5 the colour and 6 the alpha.
  Script3DPrimitive().Vertex(R(a[0]), R(a[1]), R(a[2]), normal ? R(normal[0]) : 0,
                             normal ? R(normal[1]) : 0, normal ? R(normal[2]) : 0, colour,
                             uv ? R(uv[0]) : 0, uv ? R(uv[1]) : 0);
}

// -1 stands for no texture, the same value C3D_Model::Draw receives for an untextured model.
LX_FUNCTION(D3dPrimitiveBegin) { Script3DPrimitive().Begin(IntArg(args[0]), -1); }
LX_FUNCTION(D3dPrimitiveBeginTexture) {
  Script3DPrimitive().Begin(IntArg(args[0]), IntArg(args[1]));
}
LX_FUNCTION(D3dPrimitiveEnd) { Script3DPrimitive().End(); }
// Variants without their own colour take the draw colour at the moment of the call.
LX_FUNCTION(D3dVertex) { AddVertex(args, nullptr, nullptr, DrawDeviceColour()); }
LX_FUNCTION(D3dVertexColor) { AddVertex(args, nullptr, nullptr, Given(args[3], args[4])); }
LX_FUNCTION(D3dVertexTexture) { AddVertex(args, nullptr, args + 3, DrawDeviceColour()); }
LX_FUNCTION(D3dVertexTextureColor) { AddVertex(args, nullptr, args + 3, Given(args[5], args[6])); }
LX_FUNCTION(D3dVertexNormal) { AddVertex(args, args + 3, nullptr, DrawDeviceColour()); }
LX_FUNCTION(D3dVertexNormalColor) { AddVertex(args, args + 3, nullptr, Given(args[6], args[7])); }
LX_FUNCTION(D3dVertexNormalTexture) { AddVertex(args, args + 3, args + 6, DrawDeviceColour()); }
LX_FUNCTION(D3dVertexNormalTextureColor) {
  AddVertex(args, args + 3, args + 6, Given(args[8], args[9]));
}

// ---- Solids -----------------------------------------------------------------------------------

LX_FUNCTION(D3dDrawBlock) {
  // Arguments 0 to 5 go to the solid builder, and 7 and 8 follow them. Argument 6 is the texture,
  // which goes to DrawSolid instead.
  DrawSolid(BlockSolid(R(args[0]), R(args[1]), R(args[2]), R(args[3]), R(args[4]), R(args[5]),
                       R(args[7]), R(args[8]), DrawDeviceColour()),
            IntArg(args[6]));
}
LX_FUNCTION(D3dDrawCylinder) {
  // Cylinder and cone add a flag (argument 9) and a rounded integer (argument 10).
  DrawSolid(
      CylinderSolid(R(args[0]), R(args[1]), R(args[2]), R(args[3]), R(args[4]), R(args[5]),
                    R(args[7]), R(args[8]), FlagArg(args[9]), IntArg(args[10]), DrawDeviceColour()),
      IntArg(args[6]));
}
LX_FUNCTION(D3dDrawCone) {
  DrawSolid(
      ConeSolid(R(args[0]), R(args[1]), R(args[2]), R(args[3]), R(args[4]), R(args[5]), R(args[7]),
                R(args[8]), FlagArg(args[9]), IntArg(args[10]), DrawDeviceColour()),
      IntArg(args[6]));
}
LX_FUNCTION(D3dDrawEllipsoid) {
  // The ellipsoid adds only a rounded integer (argument 9).
  DrawSolid(EllipsoidSolid(R(args[0]), R(args[1]), R(args[2]), R(args[3]), R(args[4]), R(args[5]),
                           R(args[7]), R(args[8]), IntArg(args[9]), DrawDeviceColour()),
            IntArg(args[6]));
}
LX_FUNCTION(D3dDrawWall) {
  DrawSolid(WallSolid(R(args[0]), R(args[1]), R(args[2]), R(args[3]), R(args[4]), R(args[5]),
                      R(args[7]), R(args[8]), DrawDeviceColour()),
            IntArg(args[6]));
}
LX_FUNCTION(D3dDrawFloor) {
  DrawSolid(FloorSolid(R(args[0]), R(args[1]), R(args[2]), R(args[3]), R(args[4]), R(args[5]),
                       R(args[7]), R(args[8]), DrawDeviceColour()),
            IntArg(args[6]));
}

// ---- Models -------------------------------------------------------------------------------------

C3D_Model* Model(const RValue& index) { return GetModel(IntArg(index)); }

// The new index is returned as a real, and later calls name the model by it.
LX_FUNCTION(D3dModelCreate) { result.SetReal(CreateModel()); }
LX_FUNCTION(D3dModelDestroy) { DestroyModel(IntArg(args[0])); }
LX_FUNCTION(D3dModelClear) {
  // An index that names no model does nothing, and result is not set.
  if (C3D_Model* m = Model(args[0])) m->Clear();
}
LX_FUNCTION(D3dModelLoad) {
  // Load and Save set the result only when the model exists.
  if (C3D_Model* m = Model(args[0])) SetFlag(result, m->Load(args[1].text()));
}
LX_FUNCTION(D3dModelSave) {
  if (C3D_Model* m = Model(args[0])) SetFlag(result, m->Save(args[1].text()));
}
LX_FUNCTION(D3dModelDraw) {
  // Arguments 1 to 3 are passed as reals and argument 4 is rounded, as Draw's position and
  // texture.
  if (C3D_Model* m = Model(args[0])) m->Draw(R(args[1]), R(args[2]), R(args[3]), IntArg(args[4]));
}

// Appends a command of the kind with the arguments after the model index.
template <ModelCommandKind kKind>
void Record(CInstance*, CInstance*, int argc, RValue&, RValue* args) {
  // Argument 0 is always the model index, so the recorded values start at argument 1.
  C3D_Model* m = Model(args[0]);
  if (!m) return;
  RModelCommand c;
  // The kind is stored as an integer because the file writes and reads it that way.
  c.kind = static_cast<int32_t>(kKind);
  // Arguments after the index go, in order, to values[0] up to values[9]. Arguments past the tenth
  // are ignored, and the remaining slots keep what RModelCommand's default gives. For example,
  // d3d_model_vertex with 4 arguments fills values[0..2] with x, y and z.
  for (int i = 1; i < argc && i <= 10; ++i) c.values[i - 1] = R(args[i]);
  m->Add(c);
}

}  // namespace

void RegisterD3dFunctions() {
  RegisterFunction("d3d_start", D3dStart, 0);
  RegisterFunction("d3d_end", D3dEnd, 0);
  RegisterFunction("d3d_set_perspective", D3dSetPerspective, 1);
  RegisterFunction("d3d_set_hidden", D3dSetHidden, 1);
  RegisterFunction("d3d_set_depth", D3dSetDepth, 1);
  RegisterFunction("d3d_set_lighting", D3dSetLighting, 1);
  RegisterFunction("d3d_set_shading", D3dSetShading, 1);
  RegisterFunction("d3d_set_fog", D3dSetFog, 4);
  RegisterFunction("d3d_set_culling", D3dSetCulling, 1);

  // The counts match the arguments each wrapper reads. For example, d3d_vertex_color reads
  // position 0 to 2, colour 3 and alpha 4, which makes 5.
  RegisterFunction("d3d_primitive_begin", D3dPrimitiveBegin, 1);
  RegisterFunction("d3d_primitive_begin_texture", D3dPrimitiveBeginTexture, 2);
  RegisterFunction("d3d_primitive_end", D3dPrimitiveEnd, 0);
  RegisterFunction("d3d_vertex", D3dVertex, 3);
  RegisterFunction("d3d_vertex_color", D3dVertexColor, 5);
  RegisterFunction("d3d_vertex_texture", D3dVertexTexture, 5);
  RegisterFunction("d3d_vertex_texture_color", D3dVertexTextureColor, 7);
  RegisterFunction("d3d_vertex_normal", D3dVertexNormal, 6);
  RegisterFunction("d3d_vertex_normal_color", D3dVertexNormalColor, 8);
  RegisterFunction("d3d_vertex_normal_texture", D3dVertexNormalTexture, 8);
  RegisterFunction("d3d_vertex_normal_texture_color", D3dVertexNormalTextureColor, 10);

  RegisterFunction("d3d_draw_block", D3dDrawBlock, 9);
  RegisterFunction("d3d_draw_cylinder", D3dDrawCylinder, 11);
  RegisterFunction("d3d_draw_cone", D3dDrawCone, 11);
  RegisterFunction("d3d_draw_ellipsoid", D3dDrawEllipsoid, 10);
  RegisterFunction("d3d_draw_wall", D3dDrawWall, 9);
  RegisterFunction("d3d_draw_floor", D3dDrawFloor, 9);

  RegisterFunction("d3d_set_projection", D3dSetProjection, 9);
  RegisterFunction("d3d_set_projection_ext", D3dSetProjectionExt, 13);
  RegisterFunction("d3d_set_projection_ortho", D3dSetProjectionOrtho, 5);
  RegisterFunction("d3d_set_projection_perspective", D3dSetProjectionPerspective, 5);

  RegisterFunction("d3d_transform_set_identity", D3dTransformSetIdentity, 0);
  RegisterFunction("d3d_transform_set_translation", D3dTransformSetTranslation, 3);
  RegisterFunction("d3d_transform_set_scaling", D3dTransformSetScaling, 3);
  RegisterFunction("d3d_transform_set_rotation_x", D3dTransformSetRotationX, 1);
  RegisterFunction("d3d_transform_set_rotation_y", D3dTransformSetRotationY, 1);
  RegisterFunction("d3d_transform_set_rotation_z", D3dTransformSetRotationZ, 1);
  RegisterFunction("d3d_transform_set_rotation_axis", D3dTransformSetRotationAxis, 4);
  RegisterFunction("d3d_transform_add_translation", D3dTransformAddTranslation, 3);
  RegisterFunction("d3d_transform_add_scaling", D3dTransformAddScaling, 3);
  RegisterFunction("d3d_transform_add_rotation_x", D3dTransformAddRotationX, 1);
  RegisterFunction("d3d_transform_add_rotation_y", D3dTransformAddRotationY, 1);
  RegisterFunction("d3d_transform_add_rotation_z", D3dTransformAddRotationZ, 1);
  RegisterFunction("d3d_transform_add_rotation_axis", D3dTransformAddRotationAxis, 4);
  RegisterFunction("d3d_transform_stack_clear", D3dTransformStackClear, 0);
  RegisterFunction("d3d_transform_stack_empty", D3dTransformStackEmpty, 0);
  RegisterFunction("d3d_transform_stack_push", D3dTransformStackPush, 0);
  RegisterFunction("d3d_transform_stack_pop", D3dTransformStackPop, 0);
  RegisterFunction("d3d_transform_stack_top", D3dTransformStackTop, 0);
  RegisterFunction("d3d_transform_stack_discard", D3dTransformStackDiscard, 0);

  RegisterFunction("d3d_light_define_direction", D3dLightDefineDirection, 5);
  RegisterFunction("d3d_light_define_point", D3dLightDefinePoint, 6);
  RegisterFunction("d3d_light_enable", D3dLightEnable, 2);

  RegisterFunction("d3d_model_create", D3dModelCreate, 0);
  RegisterFunction("d3d_model_destroy", D3dModelDestroy, 1);
  RegisterFunction("d3d_model_clear", D3dModelClear, 1);
  RegisterFunction("d3d_model_load", D3dModelLoad, 2);
  RegisterFunction("d3d_model_save", D3dModelSave, 2);
  RegisterFunction("d3d_model_draw", D3dModelDraw, 5);
  using K = ModelCommandKind;
  // Each model count is the index plus the values that C3D_Model::Draw reads. For example,
  // d3d_model_block has index, six coordinates and two reals, which makes 9; the texture comes
  // from Draw.
  RegisterFunction("d3d_model_primitive_begin", Record<K::kPrimitiveBegin>, 2);
  RegisterFunction("d3d_model_primitive_end", Record<K::kPrimitiveEnd>, 1);
  RegisterFunction("d3d_model_vertex", Record<K::kVertex>, 4);
  RegisterFunction("d3d_model_vertex_color", Record<K::kVertexColour>, 6);
  RegisterFunction("d3d_model_vertex_texture", Record<K::kVertexTexture>, 6);
  RegisterFunction("d3d_model_vertex_texture_color", Record<K::kVertexTextureColour>, 8);
  RegisterFunction("d3d_model_vertex_normal", Record<K::kVertexNormal>, 7);
  RegisterFunction("d3d_model_vertex_normal_color", Record<K::kVertexNormalColour>, 9);
  RegisterFunction("d3d_model_vertex_normal_texture", Record<K::kVertexNormalTexture>, 9);
  RegisterFunction("d3d_model_vertex_normal_texture_color", Record<K::kVertexNormalTextureColour>,
                   11);
  RegisterFunction("d3d_model_block", Record<K::kBlock>, 9);
  // Index, six coordinates, two reals, a flag and an integer make 11, and Draw reads them as a[0]
  // to a[9].
  RegisterFunction("d3d_model_cylinder", Record<K::kCylinder>, 11);
  RegisterFunction("d3d_model_cone", Record<K::kCone>, 11);
  RegisterFunction("d3d_model_ellipsoid", Record<K::kEllipsoid>, 10);
  RegisterFunction("d3d_model_wall", Record<K::kWall>, 9);
  RegisterFunction("d3d_model_floor", Record<K::kFloor>, 9);
}

}  // namespace lx
