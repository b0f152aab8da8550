/*
 * Keeps a buffer's contents on the CPU and bumps a version on each change, so its next use uploads
 * it afresh.
 */
#include "platform/gpu/Buffer.h"

#include <cstring>

namespace Gpu {

Buffer::Buffer(const BufferDesc& desc, uint64_t id, const void* initial) : desc_(desc), id_(id), data_(desc.byteWidth) {
  if (initial) std::memcpy(data_.data(), initial, data_.size());
}

void Buffer::update(const void* data) {
  if (data && data != data_.data()) std::memcpy(data_.data(), data, data_.size());
  ++version_;
}

}  // namespace Gpu
