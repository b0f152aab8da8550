#pragma once

#include <cstdint>
#include <cstring>

namespace Gpu {

// Vulkan non-dispatchable handles travel through the public headers as 64-bit values.
template <class H>
uint64_t toHandle(H handle) {
  static_assert(sizeof(H) <= sizeof(uint64_t));
  uint64_t value = 0;
  std::memcpy(&value, &handle, sizeof(H));
  return value;
}

template <class H>
H fromHandle(uint64_t value) {
  H handle;
  std::memcpy(&handle, &value, sizeof(H));
  return handle;
}

}  // namespace Gpu
