#pragma once

#include <cstdint>

namespace Sync {

// A counting semaphore over an eventfd in semaphore mode. It is empty until setMax creates it; while empty,
// acquire and release do nothing.
class Semaphore {
 public:
  Semaphore() = default;
  ~Semaphore();
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  // Creates the semaphore with n counts available, once; later calls change nothing.
  // Failure throws "CreateSemaphore" at "Sync::Semaphore::setMax".
  void setMax(uint32_t n);
  // Takes one count, waiting without a time-out while none is available. A failed wait throws
  // "WaitForSingleObject" at "Sync::Semaphore::acquire".
  void acquire();
  // Gives counts back; the result of the call is ignored.
  void release(uint32_t count = 1);

  bool exists() const { return fd_ >= 0; }
  int handle() const { return fd_; }

 private:
  int fd_ = -1;
};

}  // namespace Sync
