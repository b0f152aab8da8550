/*
 * Implements the aligned block's ownership: moves hand the pointer over and leave the source
 * empty, allocMemory grows by freeing and then allocating a 32-byte multiple, and freeMemory
 * resets all three fields.
 */
#include "media/AlignedBlock.h"

#include <cstdlib>
#include <utility>

#include "system/Exception.h"

namespace Media {

AlignedBlock::AlignedBlock(AlignedBlock&& other) noexcept
    : data(std::exchange(other.data, nullptr)),
      capacity(std::exchange(other.capacity, 0)),
      size(std::exchange(other.size, 0)) {}

AlignedBlock& AlignedBlock::operator=(AlignedBlock&& other) noexcept {
  // The self-check keeps a self-move from freeing the data it would then take over.
  if (this != &other) {
    freeMemory();
    data = std::exchange(other.data, nullptr);
    capacity = std::exchange(other.capacity, 0);
    size = std::exchange(other.size, 0);
  }
  return *this;
}

AlignedBlock::~AlignedBlock() { freeMemory(); }

// Example: capacity 64 and bytes 40 keep the block and only set size to 40, while bytes 100 free
// it and allocate 128. Because the old block is freed first, a failed allocation leaves the block
// empty with capacity 0.
void AlignedBlock::allocMemory(uint32_t bytes) {
  if (capacity < bytes) {
    freeMemory();
    uint64_t rounded = roundUpTo32(bytes);
    // A count near UINT32_MAX rounds past 32 bits, so it is refused here and throws below.
    void* block = rounded <= UINT32_MAX ? std::aligned_alloc(kAlignment, rounded) : nullptr;
    if (!block)
      throw System::Exception::fromErrorCode("Media::AlignedBlock::allocMemory", System::Exception::kErrorOutOfMemory);
    data = block;
    capacity = static_cast<uint32_t>(rounded);
  }
  size = bytes;
}

void AlignedBlock::freeMemory() {
  std::free(data);
  data = nullptr;
  capacity = 0;
  size = 0;
}

}  // namespace Media
