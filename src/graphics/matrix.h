// The standard left-handed matrices of the card's utility library: row-major,
// used with row vectors (v × M), so that a × b applies a first.
#pragma once

#include "platform/renderer.h"

namespace lx {

using platform::RMatrix;

struct RVector3 {
  float x = 0, y = 0, z = 0;
};

RMatrix MatrixIdentity();
RMatrix MatrixScaling(float sx, float sy, float sz);
RMatrix MatrixTranslation(float x, float y, float z);
RMatrix MatrixRotationX(float angle);  // radians
RMatrix MatrixRotationY(float angle);
RMatrix MatrixRotationZ(float angle);
RMatrix MatrixRotationAxis(const RVector3& axis, float angle);
RMatrix MatrixMultiply(const RMatrix& a, const RMatrix& b);
RMatrix MatrixLookAtLH(const RVector3& eye, const RVector3& at, const RVector3& up);
RMatrix MatrixPerspectiveFovLH(float fov_y, float aspect, float z_near, float z_far);
RMatrix MatrixPerspectiveLH(float width, float height, float z_near, float z_far);
RMatrix MatrixOrthoLH(float width, float height, float z_near, float z_far);
// A point through a matrix, divided by w.
RVector3 TransformCoord(const RVector3& v, const RMatrix& m);

}  // namespace lx
