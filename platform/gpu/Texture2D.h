#pragma once

#include <cstdint>
#include <memory>

#include "platform/gpu/Types.h"

namespace Gpu {

// A 2-D texture (one mip, one slice) in a DXGI format, or a staging texture (cpuRead) for read-back.
class Texture2D {
 public:
  struct Native;  // the Vulkan objects (platform/gpu/TextureNative.h)
  Texture2D(const Texture2DDesc& desc, uint64_t id, std::unique_ptr<Native> native);
  ~Texture2D();
  Texture2D(const Texture2D&) = delete;
  Texture2D& operator=(const Texture2D&) = delete;

  const Texture2DDesc& desc() const { return desc_; }
  uint64_t id() const { return id_; }
  Native& native() const { return *native_; }

 private:
  Texture2DDesc desc_;
  uint64_t id_;
  std::unique_ptr<Native> native_;
};

}  // namespace Gpu
