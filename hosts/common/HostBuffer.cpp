/*
 * Keeps one malloc'd block. reserve swaps in an exactly sized block only to grow, zero clears a
 * clamped range, and release frees the block and resets the capacity.
 */
#include "hosts/common/HostBuffer.h"

#include <cstdlib>
#include <cstring>

#include "system/Exception.h"

namespace Plugin {

void HostBuffer::reserve(uint32_t size) {
  if (size <= capacity_) return;
  // The old contents are not kept.
  release();
  data_ = static_cast<uint8_t*>(std::malloc(size));
  if (!data_) throw System::Exception::fromErrorCode(place_, System::Exception::kErrorOutOfMemory);
  capacity_ = size;
}

void HostBuffer::zero(uint32_t from, uint32_t to) {
  if (to > capacity_) to = capacity_;
  if (from < to) std::memset(data_ + from, 0, to - from);
}

void HostBuffer::release() {
  std::free(data_);
  data_ = nullptr;
  capacity_ = 0;
}

}  // namespace Plugin
