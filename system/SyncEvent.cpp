#include "system/SyncEvent.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "system/Exception.h"

#if defined(__SANITIZE_THREAD__)
#define KV_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KV_THREAD_SANITIZER 1
#endif
#endif
#ifdef KV_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace Sync {
namespace {

// The thread sanitizer takes a write to an eventfd for a release only towards a read of it, not towards a poll
// that sees it readable: it is told that what a setter did before set() happens before what a waiter does once
// it sees the event signalled.
void released([[maybe_unused]] const Event* event) {
#ifdef KV_THREAD_SANITIZER
  __tsan_release(const_cast<Event*>(event));
#endif
}

void acquired([[maybe_unused]] const Event* event) {
#ifdef KV_THREAD_SANITIZER
  __tsan_acquire(const_cast<Event*>(event));
#endif
}

}  // namespace

Event::Event() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (fd_ < 0) throw System::Exception::fromLastError("CreateEvent", "Sync::Event::Event");
}

Event::~Event() {
#ifdef KV_THREAD_SANITIZER
  // The sanitizer orders a close after a write to the same descriptor only through a read of it: the set that
  // woke the waiter about to destroy the event is taken in first.
  uint64_t value;
  [[maybe_unused]] ssize_t got = read(fd_, &value, sizeof(value));
#endif
  close(fd_);
}

void Event::set() {
  const int fd = fd_;  // read before the release, which orders it before a woken waiter destroys the event
  released(this);
  uint64_t one = 1;
  // The counter only grows to 2^64 - 2 before a write would fail, far beyond any number of sets.
  [[maybe_unused]] ssize_t written = write(fd, &one, sizeof(one));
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
    if (result > 0) {
      acquired(this);
      return true;
    }
    if (result == 0) return false;
    if (errno != EINTR) throw System::Exception::fromLastError("WaitForSingleObject", "Sync::Event::wait");
  }
}

bool Event::isSet() const {
  pollfd entry{fd_, POLLIN, 0};
  if (poll(&entry, 1, 0) <= 0 || !(entry.revents & POLLIN)) return false;
  acquired(this);
  return true;
}

}  // namespace Sync
