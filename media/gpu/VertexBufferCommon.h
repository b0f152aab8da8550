#pragma once

#include <cstdint>
#include <memory>

#include "platform/gpu/Types.h"

namespace Gpu {
class Buffer;
}

namespace Media {

// A vertex buffer with what a draw needs of it: vertex count, stride and primitive topology.
class VertexBufferCommon {
 public:
  // Stores count and stride and replaces the record's buffer with one of count x stride bytes, filled from data
  // when given. The topology is the record owner's to set.
  static void create(VertexBufferCommon& record, const void* data, uint32_t count, uint32_t stride);

  std::shared_ptr<Gpu::Buffer> buffer;
  uint32_t vertexCount = 0;
  uint32_t stride = 0;
  Gpu::Topology topology = Gpu::kTopologyTriangleStrip;
};

}  // namespace Media
