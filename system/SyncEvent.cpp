#include "system/SyncEvent.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "system/Exception.h"

namespace Sync {

Event::Event() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (fd_ < 0) throw System::Exception::fromLastError("CreateEvent", "Sync::Event::Event");
}

Event::~Event() { close(fd_); }

void Event::set() {
  uint64_t one = 1;
  // The counter only grows to 2^64 - 2 before a write would fail, far beyond any number of sets.
  [[maybe_unused]] ssize_t written = write(fd_, &one, sizeof(one));
}

void Event::reset() {
  uint64_t value;
  [[maybe_unused]] ssize_t got = read(fd_, &value, sizeof(value));
}

void Event::wait() { wait(-1); }

bool Event::wait(int timeoutMs) {
  pollfd entry{fd_, POLLIN, 0};
  for (;;) {
    int result = poll(&entry, 1, timeoutMs);
    if (result > 0) return true;
    if (result == 0) return false;
    if (errno != EINTR) throw System::Exception::fromLastError("WaitForSingleObject", "Sync::Event::wait");
  }
}

bool Event::isSet() const {
  pollfd entry{fd_, POLLIN, 0};
  return poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN);
}

}  // namespace Sync
