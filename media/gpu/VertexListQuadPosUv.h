#pragma once

#include <memory>

#include "media/gpu/VertexListQuadTemplate.h"

namespace Media {

class VertexListQuadPosUvCommon;

// Quads of positions with texture coordinates and an alpha; drawn with the textured pairs.
class VertexListQuadPosUv : public VertexListQuadTemplate<VXYZ_UV> {
 public:
  void bindDrawShader() override;
  void bindDrawShaderDepth() override;
  void bindDrawShaderLight() override;
  std::shared_ptr<VertexList> createEmpty() const override;

  // The process-wide one-quad list (always four vertices) set to a width x height rectangle centred on the
  // origin, z 0, texture coordinates (0, 0) to (1, 1), alpha 1. The output stage draws single images with it;
  // setting it and drawing it must not interleave with another thread's.
  static std::shared_ptr<VertexListQuadPosUvCommon> setRectangle(float width, float height);
};

}  // namespace Media
