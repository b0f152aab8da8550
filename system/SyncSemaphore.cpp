#include "system/SyncSemaphore.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "system/Exception.h"

namespace Sync {

Semaphore::~Semaphore() {
  if (fd_ >= 0) close(fd_);
}

void Semaphore::setMax(uint32_t n) {
  if (fd_ >= 0) return;
  fd_ = eventfd(n, EFD_CLOEXEC | EFD_SEMAPHORE);
  if (fd_ < 0) throw System::Exception::fromLastError("CreateSemaphore", "Sync::Semaphore::setMax");
}

void Semaphore::acquire() {
  if (fd_ < 0) return;
  uint64_t one;
  while (read(fd_, &one, sizeof(one)) < 0) {
    if (errno != EINTR) throw System::Exception::fromLastError("WaitForSingleObject", "Sync::Semaphore::acquire");
  }
}

void Semaphore::release(uint32_t count) {
  if (fd_ < 0 || count == 0) return;
  uint64_t value = count;
  [[maybe_unused]] ssize_t written = write(fd_, &value, sizeof(value));
}

}  // namespace Sync
