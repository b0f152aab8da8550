/*
 * Keeps a texture's Vulkan objects for reuse. When the device has a texture pool, the destructor
 * hands the objects to it. Otherwise the objects' own destructor frees them through the core's
 * device.
 */
#include "platform/gpu/Texture2D.h"

#include "platform/gpu/DeviceCore.h"
#include "platform/gpu/TextureNative.h"
#include "platform/gpu/TexturePool.h"

namespace Gpu {

Texture2D::Texture2D(const Texture2DDesc& desc, uint64_t id, std::unique_ptr<Native> native)
    : desc_(desc), id_(id), native_(std::move(native)) {}

Texture2D::~Texture2D() {
  // The objects go back to the device's pool; without a core (a pooled texture being destroyed) they go.
  if (!native_ || !native_->core || !native_->core->texturePool) return;
  // Moving the core out first means the pool never holds a reference to the core that owns it. It
  // also means Native's destructor, with no core left, destroys nothing that the pool now keeps.
  std::shared_ptr<DeviceCore> core = std::move(native_->core);
  core->texturePool->giveBack(desc_, std::move(native_));
}

Texture2D::Native::~Native() {
  if (core) release(core->device);
}

void Texture2D::Native::release(VkDevice d) {
  if (expandedStorageView) vkDestroyImageView(d, expandedStorageView, nullptr);
  if (packedView) vkDestroyImageView(d, packedView, nullptr);
  if (expanded) vkDestroyImage(d, expanded, nullptr);
  if (expandedMemory) vkFreeMemory(d, expandedMemory, nullptr);
  if (image) vkDestroyImage(d, image, nullptr);
  if (memory) vkFreeMemory(d, memory, nullptr);
  if (buffer) vkDestroyBuffer(d, buffer, nullptr);
  if (bufferMemory) vkFreeMemory(d, bufferMemory, nullptr);
  expandedStorageView = packedView = VK_NULL_HANDLE;
  expanded = image = VK_NULL_HANDLE;
  expandedMemory = memory = bufferMemory = VK_NULL_HANDLE;
  buffer = VK_NULL_HANDLE;
}

}  // namespace Gpu
