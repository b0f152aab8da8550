#pragma once

#include <memory>

#include "media/gpu/VertexListQuadTemplate.h"

namespace Media {

// Quads of positions with a colour (straight alpha); drawn with the coloured pairs of the object set.
class VertexListQuadPosColor : public VertexListQuadTemplate<VXYZ_COL> {
 public:
  void bindDrawShader() override;
  void bindDrawShaderDepth() override;
  void bindDrawShaderLight() override;
  std::shared_ptr<VertexList> createEmpty() const override;
};

}  // namespace Media
