#pragma once

#include <memory>
#include <type_traits>
#include <vector>

#include "media/gpu/VertexList.h"
#include "media/gpu/VertexRecords.h"

namespace Media {

// A vertex list holding records of type T.
template <class T>
class VertexListTemplate : public VertexList {
 public:
  static constexpr bool kHasNormal = std::is_same_v<T, VXYZ_UV_NORM> || std::is_same_v<T, VXYZ_COL_NORM>;

  bool isEmpty() const override { return vertices.empty(); }

  // Position p' = (x, y, z, 1) x matrix divided by its w; a normal n becomes ((p + n) x matrix, divided by its w)
  // - p' (not normalised); the payload is copied with its alpha times alphaScale.
  void append(const std::shared_ptr<VertexList>& other, const Matrix& matrix, float alphaScale) override {
    auto* source = dynamic_cast<const VertexListTemplate<T>*>(other.get());
    if (!source) return;
    // By index and count, so that a list appended onto itself reads only its old vertices.
    const size_t count = source->vertices.size();
    vertices.reserve(vertices.size() + count);
    for (size_t i = 0; i < count; ++i) {
      T v = source->vertices[i];
      float p[3];
      transform(matrix, v.x, v.y, v.z, p);
      if constexpr (kHasNormal) {
        float q[3];
        transform(matrix, v.x + v.nx, v.y + v.ny, v.z + v.nz, q);
        v.nx = q[0] - p[0];
        v.ny = q[1] - p[1];
        v.nz = q[2] - p[2];
      }
      v.x = p[0];
      v.y = p[1];
      v.z = p[2];
      if constexpr (requires { v.alpha; }) {
        v.alpha *= alphaScale;
      } else {
        v.a *= alphaScale;
      }
      vertices.push_back(v);
    }
  }

  std::vector<T> vertices;

 private:
  static void transform(const Matrix& m, float x, float y, float z, float out[3]) {
    float r[4];
    for (int j = 0; j < 4; ++j) r[j] = x * m[0][j] + y * m[1][j] + z * m[2][j] + m[3][j];
    for (int j = 0; j < 3; ++j) out[j] = r[j] / r[3];
  }
};

}  // namespace Media
