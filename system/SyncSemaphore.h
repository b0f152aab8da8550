#pragma once

#include <atomic>
#include <cstdint>

namespace Sync {

// A counting semaphore over an eventfd in semaphore mode, bounded by its maximum. It is empty until setMax
// creates it; while empty, acquire and release do nothing.
class Semaphore {
 public:
  Semaphore() = default;
  ~Semaphore();
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  // Creates the semaphore with n counts available and a maximum of n, once; later calls change nothing.
  // Failure throws "CreateSemaphore" at "Sync::Semaphore::setMax".
  void setMax(uint32_t n);
  // Takes one count, waiting without a time-out while none is available. A failed wait throws
  // "WaitForSingleObject" at "Sync::Semaphore::acquire".
  void acquire();
  // Gives counts back. A release that would take the count past the maximum gives back nothing and returns
  // false (the callers ignore the result, as they may).
  bool release(uint32_t count = 1);

  bool exists() const { return fd_ >= 0; }
  int handle() const { return fd_; }

 private:
  int fd_ = -1;
  // Counts taken and not yet given back: a release may return at most these.
  std::atomic<uint64_t> taken_{0};
};

}  // namespace Sync
