// Vector and matrix arithmetic of the 3D display operations: row vectors multiplied from the
// left (a point p goes to p x M), left-handed view space looking along +z.
#pragma once
#include <cstdint>

#include "displayhandler.h"

TVector3 operator+(const TVector3& a, const TVector3& b);
TVector3 operator-(const TVector3& a, const TVector3& b);
TVector3 operator*(const TVector3& a, float s);
float Dot(const TVector3& a, const TVector3& b);
TVector3 Cross(const TVector3& a, const TVector3& b);
// The vector scaled to length 1; the zero vector stays zero.
TVector3 Normalize(const TVector3& a);

TMatrix IdentityMatrix();
// a then b: a point is transformed by a first.
TMatrix MultiplyMatrix(const TMatrix& a, const TMatrix& b);
// (x, y, z, w) x M.
void TransformPoint(const TMatrix& m, const TVector3& p, float w, float out[4]);

// The left-handed look-at view matrix.
TMatrix LookAtMatrix(const TVector3& eye, const TVector3& target, const TVector3& up);
// The left-handed orthographic projection of a width x height view between zNear and zFar.
TMatrix OrthoMatrix(float width, float height, float zNear, float zFar);
// The perspective projection with the given field of view (radians) and aspect factor.
TMatrix PerspectiveMatrix(float zNear, float zFar, float fieldOfView, float aspect);

// The colour as 32-bit ARGB, each channel x 255 truncated (out-of-range channels are clamped).
uint32_t PackColor(const TColor& color);

// Ray against triangle, both faces. On a hit gives the distance along the ray (in units of the
// direction's length) and the hit point.
bool IntersectRayTriangle(const TVector3& origin, const TVector3& direction, const TVector3& p0,
                          const TVector3& p1, const TVector3& p2, float* distance, TVector3* hit);
