#include "media/gpu/VertexListQuadTemplate.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "media/gpu/Direct3DService.h"
#include "media/resource/ResourceService.h"
#include "media/gpu/VertexBufferCommon.h"

namespace Media {
namespace {

// A record seen as floats: position (3), the normal when it has one (3), then the payload (4).
struct RecordView {
  const float* base;
  size_t floats;  // per record
  bool normal;
  const float* at(size_t i) const { return base + i * floats; }
  const float* payload(size_t i) const { return at(i) + (normal ? 6 : 3); }
};

void cross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// The face normal of quad q, and whether its two halves face opposite ways (split along the other diagonal).
bool faceNormal(const RecordView& r, size_t q, float n[3]) {
  const float* p0 = r.at(4 * q);
  const float* p1 = r.at(4 * q + 1);
  const float* p2 = r.at(4 * q + 2);
  const float* p3 = r.at(4 * q + 3);
  float e30[3], e10[3], e23[3], e13[3], a[3], b[3];
  for (int k = 0; k < 3; ++k) {
    e30[k] = p3[k] - p0[k];
    e10[k] = p1[k] - p0[k];
    e23[k] = p2[k] - p3[k];
    e13[k] = p1[k] - p3[k];
  }
  cross(e30, e10, a);
  cross(e23, e13, b);
  float s[3] = {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
  float length = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
  for (int k = 0; k < 3; ++k) n[k] = length > 0 ? s[k] / length : 0.0f;
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] < 0;
}

void write(const RecordView& r, size_t i, Vertex28& v, const float*) {
  std::memcpy(v.position, r.at(i), sizeof(v.position));
  std::memcpy(v.payload, r.payload(i), sizeof(v.payload));
}
void write(const RecordView& r, size_t i, Vertex40& v, const float* face) {
  std::memcpy(v.position, r.at(i), sizeof(v.position));
  std::memcpy(v.normal, face ? face : r.at(i) + 3, sizeof(v.normal));
  std::memcpy(v.payload, r.payload(i), sizeof(v.payload));
}

template <class V>
void drawQuads(const RecordView& r, size_t count, VertexBufferQuad<V>& quadBuffer) {
  constexpr bool kFaceNormals = std::is_same_v<V, Vertex40>;
  Direct3DService& d3d = Direct3DService::Get();
  auto lock = d3d.lock();  // the one-quad buffer is shared by every draw
  size_t quads = count / 4;
  // Corner orders: as a strip and as two triangles; the second pair for quads split the other way.
  static constexpr int kStrip[2][4] = {{0, 1, 3, 2}, {1, 2, 0, 3}};
  static constexpr int kTriangles[2][6] = {{0, 1, 3, 3, 1, 2}, {1, 2, 0, 0, 2, 3}};
  float normal[3];
  auto split = [&](size_t q) { return kFaceNormals && !r.normal ? faceNormal(r, q, normal) : false; };
  const float* face = kFaceNormals && !r.normal ? normal : nullptr;
  if (count == 4) {
    int order = split(0) ? 1 : 0;
    for (int k = 0; k < 4; ++k) write(r, kStrip[order][k], quadBuffer.vertices[k], face);
    quadBuffer.upload();
    d3d.drawVertexBuffer(quadBuffer);
    return;
  }
  std::vector<V> vertices(6 * quads);
  for (size_t q = 0; q < quads; ++q) {
    int order = split(q) ? 1 : 0;
    for (int k = 0; k < 6; ++k) write(r, 4 * q + kTriangles[order][k], vertices[6 * q + k], face);
  }
  // Fewer than four vertices make an empty buffer, which cannot be created: callers ask isEmpty first.
  VertexBufferCommon temporary;
  VertexBufferCommon::create(temporary, vertices.data(), static_cast<uint32_t>(vertices.size()), sizeof(V));
  temporary.topology = Gpu::kTopologyTriangleList;
  d3d.drawVertexBuffer(temporary);
}

}  // namespace

template <class T>
void VertexListQuadTemplate<T>::draw() {
  RecordView r{reinterpret_cast<const float*>(this->vertices.data()), sizeof(T) / 4, VertexListTemplate<T>::kHasNormal};
  System::ServiceRef<Resource::ResourceService> resources;
  drawQuads(r, this->vertices.size(), resources->shaders.objectQuad28);
}

template <class T>
void VertexListQuadTemplate<T>::drawWithNormals() {
  RecordView r{reinterpret_cast<const float*>(this->vertices.data()), sizeof(T) / 4, VertexListTemplate<T>::kHasNormal};
  System::ServiceRef<Resource::ResourceService> resources;
  drawQuads(r, this->vertices.size(), resources->shaders.objectQuad40);
}

template class VertexListQuadTemplate<VXYZ_UV>;
template class VertexListQuadTemplate<VXYZ_UV_NORM>;
template class VertexListQuadTemplate<VXYZ_COL>;
template class VertexListQuadTemplate<VXYZ_COL_NORM>;

}  // namespace Media
