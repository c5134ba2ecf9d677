// Vector and matrix arithmetic of the 3D display operations.
#include "geometry3d.h"

#include <algorithm>
#include <cmath>

namespace {
// Compared with the absolute determinant, which grows with the length of direction and with the
// triangle's size, so it is not a pure angle limit.
constexpr float kParallelEpsilon = 0.0001f;  // below this determinant the ray runs along the plane
}

TVector3 operator+(const TVector3& a, const TVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
TVector3 operator-(const TVector3& a, const TVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
TVector3 operator*(const TVector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(const TVector3& a, const TVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The order of the operands sets the sign: Cross(b, a) is the negative of Cross(a, b). For a =
// (1,0,0) and b = (0,1,0) the result is (0,0,1).
TVector3 Cross(const TVector3& a, const TVector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

TVector3 Normalize(const TVector3& a)
{
    float length = std::sqrt(Dot(a, a));
    // A zero vector comes back unchanged instead of being divided by zero, so callers cannot count
    // on a result of length 1.
    if (length == 0.0f)
        return a;
    return a * (1.0f / length);
}

TMatrix IdentityMatrix()
{
    TMatrix m;
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

// Points are row vectors here, as in TransformPoint, so the product applies a first and b second.
// The result is built in a local, so a caller may assign it back to either operand.
TMatrix MultiplyMatrix(const TMatrix& a, const TMatrix& b)
{
    TMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                        a.m[i][3] * b.m[3][j];
    return r;
}

// With w = 1 the translation in row 3 is added; with w = 0 it drops out, which suits directions.
// The result is not divided by out[3].
void TransformPoint(const TMatrix& m, const TVector3& p, float w, float out[4])
{
    for (int j = 0; j < 4; ++j)
        out[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + w * m.m[3][j];
}

// The axes fill the columns, so transforming a point takes its dot product with each axis. For eye
// (0,0,-5), target (0,0,0) and up (0,1,0), zAxis is (0,0,1) and m[3][2] is 5, putting the target
// at depth 5. An up parallel to the view gives zero x and y axes.
TMatrix LookAtMatrix(const TVector3& eye, const TVector3& target, const TVector3& up)
{
    TVector3 zAxis = Normalize(target - eye);
    TVector3 xAxis = Normalize(Cross(up, zAxis));
    TVector3 yAxis = Cross(zAxis, xAxis);
    TMatrix m = IdentityMatrix();
    m.m[0][0] = xAxis.x; m.m[0][1] = yAxis.x; m.m[0][2] = zAxis.x;
    m.m[1][0] = xAxis.y; m.m[1][1] = yAxis.y; m.m[1][2] = zAxis.y;
    m.m[2][0] = xAxis.z; m.m[2][1] = yAxis.z; m.m[2][2] = zAxis.z;
    m.m[3][0] = -Dot(xAxis, eye);
    m.m[3][1] = -Dot(yAxis, eye);
    m.m[3][2] = -Dot(zAxis, eye);
    return m;
}

// Depth zNear maps to 0 and zFar to 1: with 1 and 11 the scale is 0.1 and the offset -0.1. The two
// must differ, and width and height must not be zero.
TMatrix OrthoMatrix(float width, float height, float zNear, float zFar)
{
    TMatrix m = IdentityMatrix();
    m.m[0][0] = 2.0f / width;
    m.m[1][1] = 2.0f / height;
    m.m[2][2] = 1.0f / (zFar - zNear);
    m.m[3][2] = zNear / (zNear - zFar);
    return m;
}

// fieldOfView is the vertical angle in radians. aspect multiplies the x scale, so it is height
// over width for square pixels. The 1 in m[2][3] carries depth into w; after division by w, zNear
// gives 0 and zFar gives 1.
TMatrix PerspectiveMatrix(float zNear, float zFar, float fieldOfView, float aspect)
{
    float c = std::cos(fieldOfView * 0.5f) / std::sin(fieldOfView * 0.5f);
    float q = zFar / (zFar - zNear);
    TMatrix m;
    m.m[0][0] = aspect * c;
    m.m[1][1] = c;
    m.m[2][2] = q;
    m.m[2][3] = 1.0f;
    m.m[3][2] = -zNear * q;
    return m;
}

uint32_t PackColor(const TColor& color)
{
    // Fractions are cut off, so 0.5 gives 127, and values outside 0 to 1 end at 0 or 255 instead
    // of spilling into the next channel.
    auto channel = [](float v) {
        return static_cast<uint32_t>(std::clamp(static_cast<int>(v * 255.0f), 0, 255));
    };
    return (channel(color.a) << 24) | (channel(color.r) << 16) | (channel(color.g) << 8) |
           channel(color.b);
}

// Solves for the hit as p0 + u * e1 + v * e2, keeping u and v multiplied by det so that misses
// need no division. Distance is measured in lengths of direction and its sign is not tested: a
// triangle behind the origin is also a hit, with a negative distance.
bool IntersectRayTriangle(const TVector3& origin, const TVector3& direction, const TVector3& p0,
                          const TVector3& p1, const TVector3& p2, float* distance, TVector3* hit)
{
    TVector3 e1 = p1 - p0;
    TVector3 e2 = p2 - p0;
    TVector3 p = Cross(direction, e2);
    float det = Dot(e1, p);
    TVector3 t;
    // Negating both t and det for a triangle seen from its other side keeps the range tests below
    // valid, so both sides can be hit.
    if (det > 0.0f) {
        t = origin - p0;
    } else {
        t = p0 - origin;
        det = -det;
    }
    if (det < kParallelEpsilon)
        return false;
    float u = Dot(t, p);
    if (u < 0.0f || u > det)
        return false;
    TVector3 q = Cross(t, e1);
    float v = Dot(direction, q);
    // The sum needs its own test: with det = 2, u = 1.5 and v = 0.75 are each in range, but their
    // sum 2.25 lies beyond the edge from p1 to p2.
    if (v < 0.0f || u + v > det)
        return false;
    if (distance)
        *distance = Dot(e2, q) / det;
    if (hit)
        *hit = p0 + e1 * (u / det) + e2 * (v / det);
    return true;
}
