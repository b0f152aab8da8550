#pragma once

#include <memory>

#include "media/gpu/VertexListQuadPosUv.h"

namespace Media {

// The type of the process-wide one-quad list (VertexListQuadPosUv::setRectangle).
class VertexListQuadPosUvCommon : public VertexListQuadPosUv {
 public:
  std::shared_ptr<VertexList> createEmpty() const override { return std::make_shared<VertexListQuadPosUvCommon>(); }
};

}  // namespace Media
