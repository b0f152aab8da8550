#pragma once

#include <cstdint>
#include <memory>

namespace Gpu {
class Texture2D;
}

namespace Media {

// The staging texture every read-back goes through: the GPU copies into it, the CPU maps it for reading.
class CpuAccessBuffer {
 public:
  CpuAccessBuffer(uint32_t width, uint32_t height, int format);

  std::shared_ptr<Gpu::Texture2D> texture;
};

}  // namespace Media
