#pragma once

#include <cstddef>

namespace System {

// A four-component vector (a point has w = 1, a direction w = 0).
struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;
};

// A 4x4 float matrix stored row after row and applied to row vectors: p' = p x M, so A x B applies A first.
// Translations sit in row 3. The layout is the one the shaders' row_major constant blocks and the vertex lists
// take, so a matrix is copied into them as it is.
struct Matrix4 {
  float m[4][4];

  static Matrix4 identity();
  static Matrix4 translation(float x, float y, float z);
  static Matrix4 scaling(float x, float y, float z);
  // Left-handed rotations by an angle in radians: a positive angle about z turns x towards y.
  static Matrix4 rotationX(float radians);
  static Matrix4 rotationY(float radians);
  static Matrix4 rotationZ(float radians);
  // The left-handed view of an eye looking along direction with the given up: forward = normalised direction,
  // right = normalised (up x forward), up' = forward x right, then the translation by -eye.
  static Matrix4 lookTo(const Vector4& eye, const Vector4& direction, const Vector4& up);

  Matrix4 operator*(const Matrix4& other) const;
  bool operator==(const Matrix4& other) const;

  Matrix4 transposed() const;
  // The inverse by cofactors; a singular matrix (determinant 0) gives the matrix of infinities and NaNs that
  // dividing by 0 makes, as the callers expect no error from it. The determinant is returned when asked for.
  Matrix4 inverse(float* determinant = nullptr) const;
  float determinant() const;

  // v x M.
  Vector4 transform(const Vector4& v) const;
  // (x, y, z, 1) x M.
  Vector4 transformPoint(float x, float y, float z) const;
  // Transforms count vectors of source (strideIn bytes apart) into target (strideOut bytes apart); each
  // vector is four floats at the start of its record. Source and target may be the same memory.
  void transformStream(void* target, size_t strideOut, const void* source, size_t strideIn, size_t count) const;

  const float* data() const { return &m[0][0]; }
};

// Degrees to radians as the system converts its angles: times 0.017453292 in single precision.
inline float toRadians(float degrees) { return degrees * 0.017453292f; }

}  // namespace System
