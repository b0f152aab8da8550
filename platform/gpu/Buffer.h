#pragma once

#include <cstdint>
#include <vector>

#include "platform/gpu/Types.h"

namespace Gpu {

// A constant or vertex buffer. Its contents live on the CPU; every change makes a new version, and each draw
// uploads the version it sees into the context's upload ring, so draws recorded before a change keep their data.
class Buffer {
 public:
  Buffer(const BufferDesc& desc, uint64_t id, const void* initial);

  const BufferDesc& desc() const { return desc_; }
  uint64_t id() const { return id_; }
  uint64_t version() const { return version_; }
  const uint8_t* data() const { return data_.data(); }
  uint8_t* mutableData() { return data_.data(); }
  // A change of the whole contents (or of what mutableData wrote).
  void update(const void* data);
  void touch() { ++version_; }

 private:
  BufferDesc desc_;
  uint64_t id_;
  uint64_t version_ = 1;
  std::vector<uint8_t> data_;
};

}  // namespace Gpu
