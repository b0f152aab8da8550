#pragma once

#include <cstdint>

namespace Plugin {

// The one heap buffer a host moves frames and samples through. It grows only when a request needs more than its
// capacity (the old block is freed and a block of exactly the requested size allocated), is never shrunk and
// lives until the host's teardown.
class HostBuffer {
 public:
  // place names the owner's resize in the out-of-memory error, e.g. "Plugin::InputPipe32Client::resizeBuffer".
  explicit HostBuffer(const char* place) : place_(place) {}
  ~HostBuffer() { release(); }
  HostBuffer(const HostBuffer&) = delete;
  HostBuffer& operator=(const HostBuffer&) = delete;

  // Makes room for at least size bytes. A failed allocation throws error 14 (out of memory) at the owner's
  // place and leaves the buffer empty.
  void reserve(uint32_t size);
  // Zeroes bytes [from, to) of the buffer; both are clamped to the capacity.
  void zero(uint32_t from, uint32_t to);
  void release();

  uint8_t* data() const { return data_; }
  uint32_t capacity() const { return capacity_; }

 private:
  const char* place_;
  uint8_t* data_ = nullptr;
  uint32_t capacity_ = 0;
};

}  // namespace Plugin
