#pragma once

#include <cstdint>

namespace Media {

// A grow-only block aligned to 32 bytes for sample data: it reallocates only to grow, never copies, and does
// not keep its contents when it grows. Move-only.
class AlignedBlock {
 public:
  static constexpr uint32_t kAlignment = 32;

  void* data = nullptr;
  uint32_t capacity = 0;  // bytes allocated
  uint32_t size = 0;      // bytes in use

  AlignedBlock() = default;
  AlignedBlock(AlignedBlock&& other) noexcept;
  AlignedBlock& operator=(AlignedBlock&& other) noexcept;
  AlignedBlock(const AlignedBlock&) = delete;
  AlignedBlock& operator=(const AlignedBlock&) = delete;
  ~AlignedBlock();

  // Makes room for size bytes (allocating a multiple of 32) and sets size; throws error code 14 when the
  // memory cannot be had.
  void allocMemory(uint32_t size);
  void freeMemory();

  template <class T>
  T* as() const {
    return static_cast<T*>(data);
  }
};

// n rounded up to a multiple of 32, in 64 bits so that no 32-bit count overflows.
constexpr uint64_t roundUpTo32(uint64_t n) { return (n + 31) & ~uint64_t(31); }

}  // namespace Media
