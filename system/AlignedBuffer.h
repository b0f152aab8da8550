#pragma once

#include <cstdint>

namespace System {

// A grow-only block aligned to 32 bytes for pixel and sample data. It reallocates only to grow and never copies:
// the old contents are lost when it grows.
class AlignedBuffer {
 public:
  static constexpr uint32_t kAlignment = 32;

  AlignedBuffer() = default;
  ~AlignedBuffer() { freeMemory(); }
  AlignedBuffer(const AlignedBuffer&) = delete;
  AlignedBuffer& operator=(const AlignedBuffer&) = delete;
  AlignedBuffer(AlignedBuffer&& other) noexcept;
  AlignedBuffer& operator=(AlignedBuffer&& other) noexcept;

  // Makes room for size bytes and sets size; throws error 14 when the allocation fails.
  void allocMemory(uint32_t size);
  void freeMemory();

  template <class T>
  T* as() const {
    return static_cast<T*>(data);
  }

  void* data = nullptr;
  uint32_t capacity = 0;
  uint32_t size = 0;
};

// n rounded up to a multiple of 32, in 64 bits so that no 32-bit count overflows.
constexpr uint64_t roundUpTo32(uint64_t n) { return (n + 31) & ~uint64_t(31); }

}  // namespace System
