/*
 * Owns a sampler handle and destroys it through the device core that the object keeps alive.
 */
#include "platform/gpu/SamplerState.h"

#include "platform/gpu/DeviceCore.h"
#include "platform/gpu/Handle.h"

namespace Gpu {

SamplerState::SamplerState(std::shared_ptr<DeviceCore> core, const SamplerDesc& desc, uint64_t id, uint64_t handle)
    : core_(std::move(core)), desc_(desc), id_(id), handle_(handle) {}

SamplerState::~SamplerState() {
  // A zero handle means there is no sampler to destroy.
  if (handle_) vkDestroySampler(core_->device, fromHandle<VkSampler>(handle_), nullptr);
}

}  // namespace Gpu
