/*
 * Wraps a monotonic, non-blocking timerfd. setInterval arms it with the period as both the first
 * due time and the repeat interval, and clear disarms it. acknowledge and wait read the expiration
 * count that makes the descriptor readable, which clears the signal. Failures to create, arm or
 * disarm it throw with the named call and place.
 */
#include "system/SyncTimer.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>

#include "system/Exception.h"

namespace Sync {

Timer::Timer() : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {
  if (fd_ < 0) throw System::Exception::fromLastError("CreateWaitableTimer", "Sync::Timer::Timer");
}

Timer::~Timer() { close(fd_); }

bool Timer::setInterval(uint32_t periodMs) {
  itimerspec timing{};
  timing.it_interval.tv_sec = periodMs / 1000;
  // Splits the period into seconds and nanoseconds: 1500 ms gives 1 s and 500000000 ns.
  timing.it_interval.tv_nsec = static_cast<long>(periodMs % 1000) * 1000000L;
  timing.it_value = timing.it_interval;
  // A zero due time disarms a timerfd; the shortest non-zero one signals at once instead.
  if (periodMs == 0) timing.it_value.tv_nsec = 1;
  if (timerfd_settime(fd_, 0, &timing, nullptr) != 0)
    throw System::Exception::fromLastError("SetWaitableTimer", "Sync::Timer::setInterval");
  return true;
}

void Timer::clear() {
  itimerspec timing{};
  if (timerfd_settime(fd_, 0, &timing, nullptr) != 0)
    throw System::Exception::fromLastError("CancelWaitableTimer", "Sync::Timer::clear");
}

uint64_t Timer::acknowledge() {
  uint64_t expirations = 0;
  // The descriptor is non-blocking, so with nothing pending the read fails and 0 is returned
  // instead of waiting.
  if (read(fd_, &expirations, sizeof(expirations)) != sizeof(expirations)) return 0;
  return expirations;
}

bool Timer::wait(int timeoutMs) {
  pollfd entry{fd_, POLLIN, 0};
  for (;;) {
    int result = poll(&entry, 1, timeoutMs);
    if (result > 0) {
      // Another waiter may have taken the signal between the poll and the read.
      if (acknowledge() > 0) return true;
      // An interrupted poll or a lost signal polls again with the full timeout.
      continue;
    }
    if (result == 0) return false;
    if (errno != EINTR) throw System::Exception::fromLastError("WaitForSingleObject", "Sync::Timer::wait");
  }
}

}  // namespace Sync
