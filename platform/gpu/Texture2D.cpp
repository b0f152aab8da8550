#include "platform/gpu/Texture2D.h"

#include "platform/gpu/DeviceCore.h"
#include "platform/gpu/TextureNative.h"

namespace Gpu {

Texture2D::Texture2D(const Texture2DDesc& desc, uint64_t id, std::unique_ptr<Native> native)
    : desc_(desc), id_(id), native_(std::move(native)) {}

Texture2D::~Texture2D() = default;

Texture2D::Native::~Native() {
  if (!core) return;
  VkDevice d = core->device;
  if (expandedStorageView) vkDestroyImageView(d, expandedStorageView, nullptr);
  if (packedView) vkDestroyImageView(d, packedView, nullptr);
  if (expanded) vkDestroyImage(d, expanded, nullptr);
  if (expandedMemory) vkFreeMemory(d, expandedMemory, nullptr);
  if (image) vkDestroyImage(d, image, nullptr);
  if (memory) vkFreeMemory(d, memory, nullptr);
  if (buffer) vkDestroyBuffer(d, buffer, nullptr);
  if (bufferMemory) vkFreeMemory(d, bufferMemory, nullptr);
}

}  // namespace Gpu
