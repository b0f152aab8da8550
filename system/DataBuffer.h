#pragma once

#include <cstdint>

namespace System {

// A plain growable heap block for the decoders and the AVI reader. It only grows; growing frees the old block
// first, so the contents are not kept. Move-only.
class DataBuffer {
 public:
  uint32_t size = 0;      // bytes in use
  uint32_t capacity = 0;  // bytes allocated
  uint8_t* data = nullptr;

  DataBuffer() = default;
  ~DataBuffer() { freeMemory(); }
  DataBuffer(DataBuffer&& other) noexcept;
  DataBuffer& operator=(DataBuffer&& other) noexcept;
  DataBuffer(const DataBuffer&) = delete;
  DataBuffer& operator=(const DataBuffer&) = delete;

  // Makes room for n bytes and sets the size to n; throws error code 14 when the memory cannot be had.
  void allocMemory(uint32_t n);
  void freeMemory();
};

}  // namespace System
