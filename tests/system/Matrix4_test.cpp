#include "system/Matrix4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using System::Matrix4;
using System::Vector4;

void expectNear(const Matrix4& got, const Matrix4& expected, float tolerance = 1e-5f) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.m[r][c], expected.m[r][c], tolerance) << "row " << r << " col " << c;
  }
}

void expectNear(const Vector4& got, const Vector4& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, expected.x, tolerance);
  EXPECT_NEAR(got.y, expected.y, tolerance);
  EXPECT_NEAR(got.z, expected.z, tolerance);
  EXPECT_NEAR(got.w, expected.w, tolerance);
}

// Row vectors: the left factor of a product applies first, translations live in row 3.
TEST(Matrix4Test, ProductsApplyTheLeftFactorFirst) {
  const Matrix4 m = Matrix4::scaling(2, 3, 4) * Matrix4::translation(10, 20, 30);
  expectNear(m.transformPoint(1, 2, 3), {12, 26, 42, 1});
  const Matrix4 reversed = Matrix4::translation(10, 20, 30) * Matrix4::scaling(2, 3, 4);
  expectNear(reversed.transformPoint(1, 2, 3), {22, 66, 132, 1});
  // A direction is not moved.
  expectNear(m.transform({1, 0, 0, 0}), {2, 0, 0, 0});
  const Matrix4 expected = {{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {10, 20, 30, 1}}};
  EXPECT_EQ(m, expected);
}

// Left-handed rotations with the rows the system's formulas give.
TEST(Matrix4Test, RotationsTurnAsTheFormulasSay) {
  const float quarter = System::toRadians(90.0f);
  expectNear(Matrix4::rotationZ(quarter).transformPoint(1, 0, 0), {0, 1, 0, 1});
  expectNear(Matrix4::rotationY(quarter).transformPoint(1, 0, 0), {0, 0, -1, 1});
  expectNear(Matrix4::rotationX(quarter).transformPoint(0, 1, 0), {0, 0, 1, 1});
  const float c = std::cos(0.5f), s = std::sin(0.5f);
  expectNear(Matrix4::rotationZ(0.5f), {{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}});
  expectNear(Matrix4::rotationY(0.5f), {{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}}});
  expectNear(Matrix4::rotationX(0.5f), {{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}});
}

TEST(Matrix4Test, InverseUndoesTheMatrix) {
  // Hand-computed: scale and translation.
  const Matrix4 a = {{{2, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 8, 0}, {1, 2, 3, 1}}};
  expectNear(a.inverse(), {{{0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 0.125f, 0}, {-0.5f, -0.5f, -0.375f, 1}}});
  // Hand-computed: a shear with determinant 1.
  const Matrix4 shear = {{{1, 2, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 3}, {0, 0, 0, 1}}};
  float det = 0;
  expectNear(shear.inverse(&det), {{{1, -2, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -3}, {0, 0, 0, 1}}});
  EXPECT_FLOAT_EQ(det, 1.0f);
  // A dense matrix (every cofactor in play): the products both ways give the identity.
  const Matrix4 dense = {{{4, 7, 2, 3}, {0, 5, 0, 1}, {1, 0, 3, 0}, {2, 1, 0, 1}}};
  EXPECT_FLOAT_EQ(dense.determinant(), -8.0f);
  expectNear(dense * dense.inverse(), Matrix4::identity(), 1e-5f);
  expectNear(dense.inverse() * dense, Matrix4::identity(), 1e-5f);
  // A singular matrix gives no error, only non-finite values.
  const Matrix4 flat = Matrix4::scaling(1, 0, 1);
  EXPECT_EQ(flat.determinant(), 0.0f);
  EXPECT_FALSE(std::isfinite(flat.inverse().m[1][1]));
}

TEST(Matrix4Test, LookToLooksAlongTheDirection) {
  // The default camera: 1024 in front of the origin, looking along +z.
  expectNear(Matrix4::lookTo({0, 0, -1024, 1}, {0, 0, 1, 0}, {0, 1, 0, 0}), Matrix4::translation(0, 0, 1024));
  // Looking along +x with y up: what lies ahead has view z > 0; +z lies to the left.
  const Matrix4 side = Matrix4::lookTo({0, 0, 0, 1}, {5, 0, 0, 0}, {0, 1, 0, 0});
  expectNear(side.transformPoint(1, 0, 0), {0, 0, 1, 1});
  expectNear(side.transformPoint(0, 0, 1), {-1, 0, 0, 1});
  expectNear(side.transformPoint(0, 1, 0), {0, 1, 0, 1});
}

TEST(Matrix4Test, TransposeAndStreamTransform) {
  const Matrix4 m = {{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}};
  EXPECT_EQ(m.transposed().m[0][3], 13.0f);
  EXPECT_EQ(m.transposed().transposed(), m);
  // Records of six floats, the vector at their start; transformed in place.
  float records[2][6] = {{1, 0, 0, 1, 7, 7}, {0, 0, 0, 1, 8, 8}};
  Matrix4::translation(1, 2, 3).transformStream(records, sizeof(records[0]), records, sizeof(records[0]), 2);
  EXPECT_EQ(records[0][0], 2.0f);
  EXPECT_EQ(records[0][1], 2.0f);
  EXPECT_EQ(records[1][2], 3.0f);
  EXPECT_EQ(records[1][4], 8.0f);  // the rest of the record is untouched
}

}  // namespace
