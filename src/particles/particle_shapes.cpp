#include "particles/particle_shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "graphics/device.h"
#include "graphics/texture.h"

namespace lx {

namespace {

constexpr int kSize = kParticleShapeSize;
constexpr double kPi = std::numbers::pi;

using Mask = std::array<uint8_t, kSize * kSize>;
// Alpha in [0, 1] at a point given relative to the shape's centre (the
// centre of texel 32, 32), y downwards.
using Field = std::function<double(double x, double y)>;

uint8_t Byte(double a) {
  if (!(a > 0)) return 0;
  if (a >= 1) return 255;
  return static_cast<uint8_t>(std::lround(a * 255.0));
}

// One sample at each texel centre; the outermost ring of texels stays clear
// so that filtering never smears an edge into the clamped border.
Mask Sampled(const Field& f, bool keep_border = false) {
  Mask m{};
  for (int j = 0; j < kSize; ++j) {
    for (int i = 0; i < kSize; ++i) {
      const bool border = i == 0 || j == 0 || i == kSize - 1 || j == kSize - 1;
      if (border && !keep_border) continue;
      m[static_cast<size_t>(j * kSize + i)] =
          Byte(f(i - kParticleShapeOrigin, j - kParticleShapeOrigin));
    }
  }
  return m;
}

// Coverage of a hard-edged shape, 4 × 4 samples a texel, for smooth edges.
Mask Covered(const std::function<bool(double, double)>& inside) {
  return Sampled([&](double x, double y) {
    int n = 0;
    for (int sy = 0; sy < 4; ++sy) {
      for (int sx = 0; sx < 4; ++sx) {
        if (inside(x - 0.375 + sx * 0.25, y - 0.375 + sy * 0.25)) ++n;
      }
    }
    return n / 16.0;
  });
}

// A fixed hash noise: the same pictures on every run and machine, and no use
// of the game's random generator.
double Hash(int x, int y, uint32_t seed) {
  uint32_t h = seed ^ (static_cast<uint32_t>(x) * 0x8DA6B343u) ^ (static_cast<uint32_t>(y) * 0xD8163841u);
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return (h & 0xFFFFFF) / 16777216.0;
}

// Smooth value noise in [0, 1) with features about `cell` texels wide.
double Noise(double x, double y, double cell, uint32_t seed) {
  const double fx = x / cell, fy = y / cell;
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  const double tx = fx - ix, ty = fy - iy;
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const double a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
  const double c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
  return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

double Gauss(double d, double width) { return std::exp(-(d * d) / (2 * width * width)); }

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Distance from (x, y) to the segment (ax, ay)–(bx, by).
double SegmentDistance(double x, double y, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
  t = Clamp01(t);
  return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// Inside a regular star of `points` points with these radii, one point up.
bool InStar(double x, double y, int points, double outer, double inner) {
  const double r = std::hypot(x, y);
  if (r > outer) return false;
  if (r <= inner * std::cos(kPi / points)) return true;
  // Angle from the upward point, folded into one half-sector.
  double a = std::atan2(x, -y);
  const double sector = 2 * kPi / points;
  a = std::fmod(std::fabs(a), sector);
  if (a > sector / 2) a = sector - a;
  // The edge from the point (outer, 0) to the valley (inner, sector / 2).
  const double px = outer, py = 0;
  const double vx = inner * std::cos(sector / 2), vy = inner * std::sin(sector / 2);
  const double qx = r * std::cos(a), qy = r * std::sin(a);
  // Inside when the point lies on the centre's side of the edge.
  const double cross = (vx - px) * (qy - py) - (vy - py) * (qx - px);
  return cross >= 0;
}

Mask MakeShape(int shape) {
  switch (shape) {
    case 0:  // pixel: a dot of three by three texels
      return Sampled([](double x, double y) {
        return std::fabs(x) <= 1 && std::fabs(y) <= 1 ? 1.0 : 0.0;
      });
    case 1:  // disk
      return Covered([](double x, double y) { return std::hypot(x, y) <= 30; });
    case 2:  // square: the whole image
      return Sampled([](double, double) { return 1.0; }, /*keep_border=*/true);
    case 3:  // line: a thin horizontal bar fading at its ends
      return Sampled([](double x, double y) {
        const double across = std::fabs(y) <= 1 ? 1.0 : (std::fabs(y) <= 2 ? 0.35 : 0.0);
        return across * Clamp01((30.5 - std::fabs(x)) / 6);
      });
    case 4:  // star: five points
      return Covered([](double x, double y) { return InStar(x, y + 2, 5, 30, 12); });
    case 5:  // circle: an outline
      return Covered([](double x, double y) {
        const double r = std::hypot(x, y);
        return r >= 27 && r <= 30;
      });
    case 6:  // ring: a soft band
      return Sampled([](double x, double y) {
        const double r = std::hypot(x, y);
        return Gauss(r - 22, 3.5) * Clamp01((30.5 - r) / 2);
      });
    case 7:  // sphere: solid in the middle, thinning to its rim
      return Sampled([](double x, double y) {
        const double r = std::hypot(x, y) / 30;
        if (r >= 1) return 0.0;
        return std::sqrt(1 - r * r);
      });
    case 8:  // flare: a bright core in a wide glow
      return Sampled([](double x, double y) {
        const double r = std::hypot(x, y);
        const double halo = std::pow(Clamp01(1 - r / 30), 2);
        return Clamp01(Gauss(r, 5) + 0.45 * halo);
      });
    case 9:  // spark: thin rays along the axes and diagonals
      return Sampled([](double x, double y) {
        const double r = std::hypot(x, y);
        const double fade = Clamp01(1 - r / 30);
        const double d1 = (x + y) / std::numbers::sqrt2, d2 = (x - y) / std::numbers::sqrt2;
        const double axes = std::max(Gauss(x, 0.9), Gauss(y, 0.9));
        const double diagonals = 0.6 * std::max(Gauss(d1, 0.8), Gauss(d2, 0.8)) * fade;
        return Clamp01(Gauss(r, 3) + std::max(axes * fade * fade, diagonals * fade));
      });
    case 10:  // explosion: a ragged, uneven ball
      return Sampled([](double x, double y) {
        const double r = std::hypot(x, y);
        const double a = std::atan2(y, x);
        // The rim wanders with the angle (noise along a circle, seamless).
        const double rim = 20 + 9 * Noise(8 * std::cos(a) + 16, 8 * std::sin(a) + 16, 3, 11);
        const double body = Clamp01((rim - r) / 6);
        const double grain = 0.65 + 0.35 * Noise(x + 40, y + 40, 5, 12);
        return body * grain * Clamp01((30.5 - r) / 2);
      });
    case 11:  // cloud: a few wide soft puffs
      return Sampled([](double x, double y) {
        const double puffs = Gauss(std::hypot(x, y + 2), 11) + 0.8 * Gauss(std::hypot(x - 11, y - 4), 9) +
                             0.8 * Gauss(std::hypot(x + 12, y - 3), 9) +
                             0.6 * Gauss(std::hypot(x - 3, y + 12), 8);
        const double grain = 0.8 + 0.2 * Noise(x + 64, y + 64, 6, 21);
        const double r = std::hypot(x, y);
        return Clamp01(puffs * grain) * Clamp01((30.5 - r) / 4);
      });
    case 12:  // smoke: a ragged puff, thicker at its heart
      return Sampled([](double x, double y) {
        const double r = std::hypot(x, y);
        const double n = Noise(x + 90, y + 90, 6, 31) * 0.6 + Noise(x + 90, y + 90, 11, 32) * 0.4;
        return Clamp01((Gauss(r, 13) * 1.2) * (0.6 + 0.5 * n)) * Clamp01((30.5 - r) / 4);
      });
    case 13:  // snow: a flake of six branched arms
      return Covered([](double x, double y) {
        for (int k = 0; k < 6; ++k) {
          const double a = k * kPi / 3 + kPi / 2;
          const double ux = std::cos(a), uy = -std::sin(a);
          if (SegmentDistance(x, y, 0, 0, 28 * ux, 28 * uy) <= 1.3) return true;
          // Two twigs on each arm, at 60 degrees to it.
          for (double at : {12.0, 19.0}) {
            const double bx = at * ux, by = at * uy;
            const double len = at < 15 ? 7 : 5;
            for (double turn : {kPi / 3, -kPi / 3}) {
              const double ta = a + turn;
              if (SegmentDistance(x, y, bx, by, bx + len * std::cos(ta), by - len * std::sin(ta)) <= 1.0) {
                return true;
              }
            }
          }
        }
        return std::hypot(x, y) <= 3;
      });
    default:
      return Mask{};
  }
}

struct ShapeTextures {
  bool made = false;
  uint64_t generation = 0;
  std::array<int32_t, kParticleShapeCount> ids{};
};

ShapeTextures& Textures() {
  static ShapeTextures t;
  return t;
}

}  // namespace

const uint8_t* ParticleShapeMask(int shape) {
  if (shape < 0 || shape >= kParticleShapeCount) return nullptr;
  static const std::vector<Mask> masks = [] {
    std::vector<Mask> all;
    for (int s = 0; s < kParticleShapeCount; ++s) all.push_back(MakeShape(s));
    return all;
  }();
  return masks[static_cast<size_t>(shape)].data();
}

RShapeBox ParticleShapeBox(int shape) {
  static const std::vector<RShapeBox> boxes = [] {
    std::vector<RShapeBox> all;
    for (int s = 0; s < kParticleShapeCount; ++s) {
      const uint8_t* m = ParticleShapeMask(s);
      int x1 = kSize, y1 = kSize, x2 = -1, y2 = -1;
      for (int j = 0; j < kSize; ++j) {
        for (int i = 0; i < kSize; ++i) {
          if (m[j * kSize + i] == 0) continue;
          x1 = std::min(x1, i), y1 = std::min(y1, j);
          x2 = std::max(x2, i), y2 = std::max(y2, j);
        }
      }
      RShapeBox box;
      if (x2 >= 0) {
        box.left = std::max(0, x1 - 1);
        box.top = std::max(0, y1 - 1);
        box.width = std::min(kSize - 1, x2 + 1) - box.left + 1;
        box.height = std::min(kSize - 1, y2 + 1) - box.top + 1;
      }
      all.push_back(box);
    }
    return all;
  }();
  if (shape < 0 || shape >= kParticleShapeCount) return RShapeBox();
  return boxes[static_cast<size_t>(shape)];
}

void PrepareParticleShapeTextures() {
  if (!HasDevice()) return;
  ShapeTextures& t = Textures();
  if (t.made && t.generation == TextureListGeneration()) return;
  // Textures of an earlier device went with its list.
  for (int s = 0; s < kParticleShapeCount; ++s) {
    t.ids[static_cast<size_t>(s)] = TextureFromAlpha(kSize, kSize, ParticleShapeMask(s));
  }
  t.made = true;
  t.generation = TextureListGeneration();
}

int32_t ParticleShapeTexture(int shape) {
  if (shape < 0 || shape >= kParticleShapeCount) return -1;
  PrepareParticleShapeTextures();
  const ShapeTextures& t = Textures();
  if (!t.made || t.generation != TextureListGeneration()) return -1;
  return t.ids[static_cast<size_t>(shape)];
}

}  // namespace lx
