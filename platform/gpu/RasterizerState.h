#pragma once

#include <cstdint>

#include "platform/gpu/Types.h"

namespace Gpu {

// An immutable rasterizer state; the device returns the same object for equal descriptions.
class RasterizerState {
 public:
  RasterizerState(const RasterizerDesc& desc, uint64_t id) : desc_(desc), id_(id) {}
  const RasterizerDesc& desc() const { return desc_; }
  uint64_t id() const { return id_; }

 private:
  RasterizerDesc desc_;
  uint64_t id_;
};

}  // namespace Gpu
