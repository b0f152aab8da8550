#pragma once

#include <memory>

#include "media/gpu/VertexListQuadTemplate.h"

namespace Media {

// Quads of positions with normals and a colour; drawn with the coloured pairs.
class VertexListQuadPosColorNorm : public VertexListQuadTemplate<VXYZ_COL_NORM> {
 public:
  void bindDrawShader() override;
  void bindDrawShaderDepth() override;
  void bindDrawShaderLight() override;
  std::shared_ptr<VertexList> createEmpty() const override;
};

}  // namespace Media
