#pragma once

#include "media/gpu/Direct3DService.h"
#include "media/gpu/VertexBufferCommon.h"
#include "platform/gpu/Context.h"

namespace Media {

// A persistent one-quad vertex buffer: four vertices of form V kept on the CPU and sent to the GPU before each
// draw (the buffer is made on the first send, then updated whole). Single quads, the most common draw, reuse it
// instead of making a buffer per draw.
template <class V>
class VertexBufferQuad : public VertexBufferCommon {
 public:
  VertexBufferQuad() {
    stride = sizeof(V);
    topology = Gpu::kTopologyTriangleStrip;
  }

  void upload() {
    if (!buffer) {
      VertexBufferCommon::create(*this, vertices, 4, sizeof(V));
    } else {
      Direct3DService::Get().context->updateSubresource(buffer, vertices);
    }
  }

  V vertices[4] = {};
};

}  // namespace Media
