#pragma once

#include <memory>

#include "media/gpu/VertexListQuadTemplate.h"

namespace Media {

// Quads of positions with normals, texture coordinates and an alpha; drawn with the textured pairs.
class VertexListQuadPosUvNorm : public VertexListQuadTemplate<VXYZ_UV_NORM> {
 public:
  void bindDrawShader() override;
  void bindDrawShaderDepth() override;
  void bindDrawShaderLight() override;
  std::shared_ptr<VertexList> createEmpty() const override;
};

}  // namespace Media
