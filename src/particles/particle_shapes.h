// The fourteen built-in particle shapes: 64 × 64 grey masks drawn once by
// this module, made into white textures whose alpha is the mask.
#pragma once

#include <cstdint>

namespace lx {

inline constexpr int kParticleShapeCount = 14;
inline constexpr int kParticleShapeSize = 64;
// Every shape is drawn with its centre at this texel.
inline constexpr int kParticleShapeOrigin = 32;

// The mask of a shape (0 pixel ... 13 snow), one alpha byte a pixel, top row
// first; nullptr for a number outside 0..13.
const uint8_t* ParticleShapeMask(int shape);

// The part of a shape's image that can show: its visible texels with one
// clear texel around them. Drawing only this part of the texture gives the
// same pixels as the whole image (filtering reaches one texel), for far
// fewer pixels on small shapes such as the pixel and the line.
struct RShapeBox {
  int32_t left = 0, top = 0, width = kParticleShapeSize, height = kParticleShapeSize;
};
RShapeBox ParticleShapeBox(int shape);

// Makes the textures of every shape when there is a device and they are not
// made on it yet.
void PrepareParticleShapeTextures();
// The texture of a shape, made if need be; -1 without a device or for a
// number outside 0..13.
int32_t ParticleShapeTexture(int shape);

}  // namespace lx
