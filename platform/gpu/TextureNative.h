#pragma once

#include <vulkan/vulkan.h>

#include <memory>

#include "platform/gpu/BarrierTracker.h"
#include "platform/gpu/FormatTable.h"
#include "platform/gpu/Texture2D.h"

namespace Gpu {

class DeviceCore;

struct Texture2D::Native {
  std::shared_ptr<DeviceCore> core;
  const FormatInfo* format = nullptr;
  uint32_t storageWidth = 0;  // texels of the image that holds the bytes (half the width for packed 4:2:2)

  VkImage image = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  ImageTrack track;

  // Packed 4:2:2: the decoded full-width image that views read, remade after the bytes change.
  VkImage expanded = VK_NULL_HANDLE;
  VkDeviceMemory expandedMemory = VK_NULL_HANDLE;
  ImageTrack expandedTrack;
  VkImageView packedView = VK_NULL_HANDLE;           // sampled view of the bytes
  VkImageView expandedStorageView = VK_NULL_HANDLE;  // where the expand shader writes
  bool expandedStale = false;

  // Staging textures: a host-visible buffer with rows of rowPitch bytes.
  VkBuffer buffer = VK_NULL_HANDLE;
  VkDeviceMemory bufferMemory = VK_NULL_HANDLE;
  void* mapped = nullptr;
  uint32_t rowPitch = 0;
  uint64_t pendingValue = 0;  // the submission whose completion makes the buffer's contents valid

  VkDeviceSize bytes = 0;  // memory the objects hold

  ~Native();
  // Destroys the Vulkan objects (the destructor does so through the core; a pooled texture has none).
  void release(VkDevice device);
};

}  // namespace Gpu
