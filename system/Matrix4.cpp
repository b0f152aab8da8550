/*
 * Builds and combines 4x4 row-vector matrices: factory functions for the basic transforms and for
 * a camera view, a product, a transpose, a determinant and an inverse by cofactors, and transforms
 * of single vectors or strided arrays of them. The determinant and the inverse share one set of
 * twelve 2x2 minors, computed once per call. Every function returns a new matrix or vector and
 * leaves its operands unchanged.
 */
#include "system/Matrix4.h"

#include <cmath>
#include <cstring>

namespace System {

Matrix4 Matrix4::identity() {
  return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

Matrix4 Matrix4::translation(float x, float y, float z) {
  // x, y and z go into row 3 because points are row vectors. translation(10, 0, 0) moves (1, 2, 3,
  // 1) to (11, 2, 3, 1), while a direction with w = 0 is left unmoved.
  return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}}};
}

Matrix4 Matrix4::scaling(float x, float y, float z) {
  return {{{x, 0, 0, 0}, {0, y, 0, 0}, {0, 0, z, 0}, {0, 0, 0, 1}}};
}

Matrix4 Matrix4::rotationX(float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  // Row 1 is where the image of y lands: at 90 degrees it is (0, 0, 1), so y turns towards z.
  return {{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}};
}

Matrix4 Matrix4::rotationY(float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return {{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}}};
}

Matrix4 Matrix4::rotationZ(float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  // At 90 degrees, c = 0 and s = 1, so row 0 becomes (0, 1, 0, 0) and x maps onto y.
  return {{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

namespace {

Vector4 normalized3(const Vector4& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // A zero-length vector comes back as zero rather than being divided by 0.
  if (length == 0.0f) return {0, 0, 0, 0};
  return {v.x / length, v.y / length, v.z / length, 0};
}

Vector4 cross3(const Vector4& a, const Vector4& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}

float dot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

Matrix4 Matrix4::lookTo(const Vector4& eye, const Vector4& direction, const Vector4& up) {
  const Vector4 forward = normalized3(direction);
  // If up is parallel to direction, the cross product is zero, so right and upward both become
  // zero columns.
  const Vector4 right = normalized3(cross3(up, forward));
  // forward and right are unit and orthogonal, so their cross product is already unit length and
  // needs no normalising.
  const Vector4 upward = cross3(forward, right);
  // The columns are the camera axes; row 3 moves the eye to the origin.
  return {{{right.x, upward.x, forward.x, 0},
           {right.y, upward.y, forward.y, 0},
           {right.z, upward.z, forward.z, 0},
           {-dot3(right, eye), -dot3(upward, eye), -dot3(forward, eye), 1}}};
}

Matrix4 Matrix4::operator*(const Matrix4& other) const {
  Matrix4 result;
  for (int r = 0; r < 4; ++r) {
    // The row of this matrix is read into locals. Entry (r, c) is that row dotted with column c of
    // other.
    const float a0 = m[r][0], a1 = m[r][1], a2 = m[r][2], a3 = m[r][3];
    for (int c = 0; c < 4; ++c) {
      result.m[r][c] = a0 * other.m[0][c] + a1 * other.m[1][c] + a2 * other.m[2][c] + a3 * other.m[3][c];
    }
  }
  return result;
}

// The comparison is by bit pattern, so 0.0f and -0.0f differ, and a NaN equals only a NaN with the
// same bits.
bool Matrix4::operator==(const Matrix4& other) const { return std::memcmp(m, other.m, sizeof(m)) == 0; }

Matrix4 Matrix4::transposed() const {
  Matrix4 result;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) result.m[r][c] = m[c][r];
  }
  return result;
}

namespace {

// The 2x2 minors of rows (0, 1) and (2, 3), shared by the cofactor expansion.
struct Minors {
  float s0, s1, s2, s3, s4, s5;
  float c0, c1, c2, c3, c4, c5;
};

Minors minors(const float (&m)[4][4]) {
  Minors k;
  k.s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
  k.s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
  k.s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
  k.s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
  k.s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
  k.s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
  k.c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
  k.c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
  k.c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
  k.c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
  k.c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
  k.c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
  return k;
}

float determinantOf(const Minors& k) {
  // Laplace expansion over complementary pairs of columns. For the identity, only s0 and c5 are 1,
  // which gives 1.
  return k.s0 * k.c5 - k.s1 * k.c4 + k.s2 * k.c3 + k.s3 * k.c2 - k.s4 * k.c1 + k.s5 * k.c0;
}

}  // namespace

float Matrix4::determinant() const { return determinantOf(minors(m)); }

Matrix4 Matrix4::inverse(float* determinant) const {
  const Minors k = minors(m);
  const float det = determinantOf(k);
  // The determinant is stored before the division, so a caller can test it for 0 after the call.
  if (determinant) *determinant = det;
  const float inv = 1.0f / det;
  Matrix4 r;
  // Each entry is a 3x3 cofactor built from the shared minors, transposed and scaled by 1/det. For
  // scaling(2, 2, 2), det is 8, c5 is 2 and r.m[0][0] is 2 × 2 × 0.125 = 0.5.
  r.m[0][0] = (m[1][1] * k.c5 - m[1][2] * k.c4 + m[1][3] * k.c3) * inv;
  r.m[0][1] = (-m[0][1] * k.c5 + m[0][2] * k.c4 - m[0][3] * k.c3) * inv;
  r.m[0][2] = (m[3][1] * k.s5 - m[3][2] * k.s4 + m[3][3] * k.s3) * inv;
  r.m[0][3] = (-m[2][1] * k.s5 + m[2][2] * k.s4 - m[2][3] * k.s3) * inv;
  r.m[1][0] = (-m[1][0] * k.c5 + m[1][2] * k.c2 - m[1][3] * k.c1) * inv;
  r.m[1][1] = (m[0][0] * k.c5 - m[0][2] * k.c2 + m[0][3] * k.c1) * inv;
  r.m[1][2] = (-m[3][0] * k.s5 + m[3][2] * k.s2 - m[3][3] * k.s1) * inv;
  r.m[1][3] = (m[2][0] * k.s5 - m[2][2] * k.s2 + m[2][3] * k.s1) * inv;
  r.m[2][0] = (m[1][0] * k.c4 - m[1][1] * k.c2 + m[1][3] * k.c0) * inv;
  r.m[2][1] = (-m[0][0] * k.c4 + m[0][1] * k.c2 - m[0][3] * k.c0) * inv;
  r.m[2][2] = (m[3][0] * k.s4 - m[3][1] * k.s2 + m[3][3] * k.s0) * inv;
  r.m[2][3] = (-m[2][0] * k.s4 + m[2][1] * k.s2 - m[2][3] * k.s0) * inv;
  r.m[3][0] = (-m[1][0] * k.c3 + m[1][1] * k.c1 - m[1][2] * k.c0) * inv;
  r.m[3][1] = (m[0][0] * k.c3 - m[0][1] * k.c1 + m[0][2] * k.c0) * inv;
  r.m[3][2] = (-m[3][0] * k.s3 + m[3][1] * k.s1 - m[3][2] * k.s0) * inv;
  r.m[3][3] = (m[2][0] * k.s3 - m[2][1] * k.s1 + m[2][2] * k.s0) * inv;
  return r;
}

Vector4 Matrix4::transform(const Vector4& v) const {
  // Component j is the sum of v's components times column j, which is the row-vector product v ×
  // M.
  return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + v.w * m[3][0],
          v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + v.w * m[3][1],
          v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + v.w * m[3][2],
          v.x * m[0][3] + v.y * m[1][3] + v.z * m[2][3] + v.w * m[3][3]};
}

Vector4 Matrix4::transformPoint(float x, float y, float z) const { return transform({x, y, z, 1.0f}); }

void Matrix4::transformStream(void* target, size_t strideOut, const void* source, size_t strideIn,
                              size_t count) const {
  auto* out = static_cast<unsigned char*>(target);
  const auto* in = static_cast<const unsigned char*>(source);
  for (size_t i = 0; i < count; ++i) {
    Vector4 v;
    // Each record is copied whole into v before its result is written, so an in-place transform
    // with equal strides never reads an already-written value. memcpy also allows records that are
    // not aligned for floats.
    std::memcpy(&v, in + i * strideIn, sizeof(v));
    const Vector4 result = transform(v);
    std::memcpy(out + i * strideOut, &result, sizeof(result));
  }
}

}  // namespace System
