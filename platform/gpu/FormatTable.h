#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>

namespace Gpu {

// How a DXGI format lives in Vulkan.
enum class Emulation : uint8_t {
  kNone,
  kAlphaOnly,  // A8: an R8 image; shader reads swizzle R into alpha, render targets take the shader's alpha
  kNoAlpha,    // B8G8R8X8: a B8G8R8A8 image whose reads see alpha 1
  kPacked422,  // G8R8_G8B8 (YUY2): an RGBA8 image of half width holding the bytes as they are, decoded into a
               // full-width (U, Y, V, 1) RGBA8 image by the layer's expand shader before it is read
};

struct FormatInfo {
  int dxgi;
  VkFormat vkFormat;        // format of the image that holds the bytes
  uint32_t bytesPerTexel;   // bytes of one texel of that image
  uint32_t spirvFormat;     // SPIR-V image format of a storage view (0 = Unknown: write-only without format)
  Emulation emulation;
  bool isInteger;
};

// The entry of a DXGI code, or null for a format the layer does not know.
const FormatInfo* formatInfo(int dxgi);

}  // namespace Gpu
