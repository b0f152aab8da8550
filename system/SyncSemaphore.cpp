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
  taken_.fetch_add(1);
}

bool Semaphore::release(uint32_t count) {
  if (fd_ < 0) return false;
  if (count == 0) return true;
  // Every count that may come back was counted as taken when its acquire returned, so refusing what exceeds the
  // taken counts keeps the available counts within the maximum.
  uint64_t taken = taken_.load();
  do {
    if (count > taken) {
      errno = EOVERFLOW;
      return false;
    }
  } while (!taken_.compare_exchange_weak(taken, taken - count));
  const uint64_t value = count;
  return write(fd_, &value, sizeof(value)) == sizeof(value);
}

}  // namespace Sync
