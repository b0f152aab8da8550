#pragma once

#include <cstdint>

#include "platform/gpu/Types.h"

namespace Gpu {

// An immutable blend state; the device returns the same object for equal descriptions.
class BlendState {
 public:
  BlendState(const BlendDesc& desc, uint64_t id) : desc_(desc), id_(id) {}
  const BlendDesc& desc() const { return desc_; }
  uint64_t id() const { return id_; }

 private:
  BlendDesc desc_;
  uint64_t id_;
};

}  // namespace Gpu
