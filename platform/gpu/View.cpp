/*
 * Destroys the image view through its texture's device. The texture reference keeps that texture
 * and its core alive until then.
 */
#include "platform/gpu/View.h"

#include "platform/gpu/DeviceCore.h"
#include "platform/gpu/Handle.h"
#include "platform/gpu/TextureNative.h"

namespace Gpu {

View::View(std::shared_ptr<Texture2D> texture, uint64_t handle, uint64_t id)
    : texture_(std::move(texture)), handle_(handle), id_(id) {}

View::~View() {
  if (handle_) vkDestroyImageView(texture_->native().core->device, fromHandle<VkImageView>(handle_), nullptr);
}

}  // namespace Gpu
