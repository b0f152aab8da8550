/*
 * Implements the move and allocation rules of DataBuffer, whose three fields describe one malloc
 * block or none.
 */
#include "system/DataBuffer.h"

#include <cstdlib>
#include <utility>

#include "system/Exception.h"

namespace System {

DataBuffer::DataBuffer(DataBuffer&& other) noexcept
    : size(std::exchange(other.size, 0)),
      capacity(std::exchange(other.capacity, 0)),
      data(std::exchange(other.data, nullptr)) {}

DataBuffer& DataBuffer::operator=(DataBuffer&& other) noexcept {
  if (this != &other) {
    // The old block is freed before taking over, and the source is left empty so its destructor
    // frees nothing.
    freeMemory();
    size = std::exchange(other.size, 0);
    capacity = std::exchange(other.capacity, 0);
    data = std::exchange(other.data, nullptr);
  }
  return *this;
}

void DataBuffer::allocMemory(uint32_t n) {
  // A request that fits keeps the block and its contents; only growth replaces it. When malloc
  // fails the buffer is already empty, with size and capacity 0, at the throw.
  if (capacity < n) {
    freeMemory();
    data = static_cast<uint8_t*>(std::malloc(n));
    if (!data) throw Exception::fromErrorCode("System::DataBuffer::allocMemory", Exception::kErrorOutOfMemory);
    capacity = n;
  }
  size = n;
}

void DataBuffer::freeMemory() {
  std::free(data);
  data = nullptr;
  size = 0;
  capacity = 0;
}

}  // namespace System
