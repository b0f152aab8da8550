#pragma once

#include <cstdint>
#include <memory>

#include "platform/gpu/Types.h"

namespace Gpu {

class DeviceCore;

// An immutable sampler (a VkSampler); the device returns the same object for equal descriptions.
class SamplerState {
 public:
  SamplerState(std::shared_ptr<DeviceCore> core, const SamplerDesc& desc, uint64_t id, uint64_t handle);
  ~SamplerState();
  SamplerState(const SamplerState&) = delete;
  SamplerState& operator=(const SamplerState&) = delete;

  const SamplerDesc& desc() const { return desc_; }
  uint64_t id() const { return id_; }
  uint64_t handle() const { return handle_; }

 private:
  std::shared_ptr<DeviceCore> core_;
  SamplerDesc desc_;
  uint64_t id_;
  uint64_t handle_;
};

}  // namespace Gpu
