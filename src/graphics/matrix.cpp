/*
 * Builds left-handed, row-major transformation matrices for use with row vectors. Rows lays out
 * sixteen values in storage order, so the translation sits in the last row, and the small vector
 * helpers serve the look-at and axis rotations.
 */
#include "graphics/matrix.h"

#include <cmath>

namespace lx {

namespace {

RVector3 Sub(const RVector3& a, const RVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

RVector3 Cross(const RVector3& a, const RVector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const RVector3& a, const RVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

RVector3 Normalize(const RVector3& v) {
  const float len = std::sqrt(Dot(v, v));
  // A zero vector is returned unchanged rather than divided by zero.
  if (len == 0) return v;
  return {v.x / len, v.y / len, v.z / len};
}

RMatrix Rows(float a, float b, float c, float d, float e, float f, float g, float h, float i,
             float j, float k, float l, float m, float n, float o, float p) {
  return RMatrix{{a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p}};
}

}  // namespace

RMatrix MatrixIdentity() { return RMatrix{}; }

RMatrix MatrixScaling(float sx, float sy, float sz) {
  return Rows(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
}

RMatrix MatrixTranslation(float x, float y, float z) {
  return Rows(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
}

RMatrix MatrixRotationX(float a) {
  const float c = std::cos(a), s = std::sin(a);
  // With row vectors, (0,1,0) times this matrix gives (0,c,s), so a positive angle turns y towards
  // z.
  return Rows(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
}

RMatrix MatrixRotationY(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return Rows(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
}

RMatrix MatrixRotationZ(float a) {
  // A quarter turn gives c=0 and s=1, so (1,0,0) becomes (0,1,0).
  const float c = std::cos(a), s = std::sin(a);
  return Rows(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

RMatrix MatrixRotationAxis(const RVector3& axis, float a) {
  const RVector3 v = Normalize(axis);
  const float c = std::cos(a), s = std::sin(a), t = 1 - c;
  return Rows(t * v.x * v.x + c, t * v.x * v.y + s * v.z, t * v.x * v.z - s * v.y, 0,
              t * v.x * v.y - s * v.z, t * v.y * v.y + c, t * v.y * v.z + s * v.x, 0,
              t * v.x * v.z + s * v.y, t * v.y * v.z - s * v.x, t * v.z * v.z + c, 0, 0, 0, 0, 1);
}

RMatrix MatrixMultiply(const RMatrix& a, const RMatrix& b) {
  RMatrix r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      // Entry (i,j) is row i of a times column j of b, read at indices i*4+k and k*4+j.
      for (int k = 0; k < 4; ++k) s += a.m[i * 4 + k] * b.m[k * 4 + j];
      r.m[i * 4 + j] = s;
    }
  }
  return r;
}

RMatrix MatrixLookAtLH(const RVector3& eye, const RVector3& at, const RVector3& up) {
  // For eye (0,0,-5), at the origin and up (0,1,0): z=(0,0,1), x=(1,0,0), y=(0,1,0), and the last
  // row is (0,0,5), so the origin ends up at depth 5.
  const RVector3 z = Normalize(Sub(at, eye));
  const RVector3 x = Normalize(Cross(up, z));
  const RVector3 y = Cross(z, x);
  return Rows(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -Dot(x, eye), -Dot(y, eye),
              -Dot(z, eye), 1);
}

RMatrix MatrixPerspectiveFovLH(float fov_y, float aspect, float zn, float zf) {
  // A 90° field of view gives tan 45° = 1, so ys=1; with an aspect of 4/3, xs=0.75.
  const float ys = 1.0f / std::tan(fov_y / 2);
  const float xs = ys / aspect;
  // The last column copies z into w, and after the divide depth is 0 at zn and 1 at zf.
  return Rows(xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0);
}

RMatrix MatrixPerspectiveLH(float w, float h, float zn, float zf) {
  return Rows(2 * zn / w, 0, 0, 0, 0, 2 * zn / h, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0,
              zn * zf / (zn - zf), 0);
}

RMatrix MatrixOrthoLH(float w, float h, float zn, float zf) {
  // x from -w/2 to w/2 maps to -1 to 1, and z becomes (z-zn)/(zf-zn), which is 0 at the near plane
  // and 1 at the far plane.
  return Rows(2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (zf - zn), 0, 0, 0, zn / (zn - zf), 1);
}

RVector3 TransformCoord(const RVector3& v, const RMatrix& m) {
  const float* a = m.m;
  const float x = v.x * a[0] + v.y * a[4] + v.z * a[8] + a[12];
  const float y = v.x * a[1] + v.y * a[5] + v.z * a[9] + a[13];
  const float z = v.x * a[2] + v.y * a[6] + v.z * a[10] + a[14];
  float w = v.x * a[3] + v.y * a[7] + v.z * a[11] + a[15];
  // A zero w is taken as 1, so the point comes back undivided rather than divided by zero.
  if (w == 0) w = 1;
  return {x / w, y / w, z / w};
}

}  // namespace lx
