/*
 * Implements the grow-only aligned block: memory comes from posix_memalign and goes back through
 * std::free, and a move hands the pointer, capacity and size over, leaving the source empty.
 */
#include "system/AlignedBuffer.h"

#include <cstdlib>
#include <utility>

#include "system/Exception.h"

namespace System {

AlignedBuffer::AlignedBuffer(AlignedBuffer&& other) noexcept
    : data(std::exchange(other.data, nullptr)),
      capacity(std::exchange(other.capacity, 0)),
      size(std::exchange(other.size, 0)) {}

AlignedBuffer& AlignedBuffer::operator=(AlignedBuffer&& other) noexcept {
  // Self-move is skipped, since freeMemory would otherwise release the very block about to be
  // taken back.
  if (this != &other) {
    freeMemory();
    data = std::exchange(other.data, nullptr);
    capacity = std::exchange(other.capacity, 0);
    size = std::exchange(other.size, 0);
  }
  return *this;
}

void AlignedBuffer::allocMemory(uint32_t requested) {
  // Reallocates only when capacity falls short: with capacity 4096, a request for 1024 keeps the
  // block and just sets size to 1024.
  if (capacity < requested) {
    // The old block is freed before allocating, so its contents are lost, and if the allocation
    // throws the buffer is left empty.
    freeMemory();
    void* block = nullptr;
    if (posix_memalign(&block, kAlignment, requested) != 0 || !block)
      throw Exception::fromErrorCode("System::AlignedBuffer::allocMemory", Exception::kErrorOutOfMemory);
    data = block;
    capacity = requested;
  }
  size = requested;
}

void AlignedBuffer::freeMemory() {
  std::free(data);
  data = nullptr;
  capacity = 0;
  size = 0;
}

}  // namespace System
