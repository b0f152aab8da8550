#pragma once

#include <cstdint>
#include <memory>

namespace Gpu {
class Buffer;
}

namespace Media {

class ConstantBufferCommon {
 public:
  // Replaces what buffer held with a new constant buffer of size bytes (a multiple of 16), filled from data when
  // given. Later whole-buffer updates go through the context; each draw keeps the contents it saw.
  static void create(std::shared_ptr<Gpu::Buffer>& buffer, const void* data, uint32_t size);
  // A whole-buffer update.
  static void update(const std::shared_ptr<Gpu::Buffer>& buffer, const void* data);
};

}  // namespace Media
