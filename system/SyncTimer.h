#pragma once

#include <cstdint>

namespace Sync {

// A periodic timer over a timerfd whose handle the message loop waits on. It resets itself when a wait on
// it is satisfied (the loop acknowledges it before calling its owner back), as an auto-reset timer does.
class Timer {
 public:
  Timer();  // failure throws "CreateWaitableTimer" at "Sync::Timer::Timer"
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // The first signal comes one period after the call, then one each period. A period of 0 signals once,
  // at once. Failure throws "SetWaitableTimer" at "Sync::Timer::setInterval".
  bool setInterval(uint32_t periodMs);
  // Stops the timer; a signal already pending stays. Failure throws "CancelWaitableTimer" at
  // "Sync::Timer::clear".
  void clear();

  // Takes the pending signal; returns the number of periods that elapsed since the last one (0: none).
  uint64_t acknowledge();
  // Waits at most timeoutMs (negative: no time-out) and takes the signal; true when it came.
  bool wait(int timeoutMs);

  int handle() const { return fd_; }

 private:
  int fd_;
};

}  // namespace Sync
