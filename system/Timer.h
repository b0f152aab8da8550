#pragma once

#include <cstdint>
#include <functional>

namespace System {

// A periodic timer of the user-interface thread whose callback runs there, from the message loop, on every
// tick until clear. Callbacks live in one process-wide table keyed by the timer's identifier.
class Timer {
 public:
  Timer() = default;
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Starts the timer, or re-arms it with the new elapse keeping its identifier, and (re)places the callback.
  // Failure throws "SetTimer" at "System::Timer::set" and drops the callback.
  void set(int elapseMs, std::function<void()> callback);
  // Stops the timer and drops its callback; does nothing when it is not running. Failure throws "KillTimer"
  // at "System::Timer::clear".
  void clear();

  uintptr_t id() const { return id_; }
  // Runs the callback of an identifier; an identifier without one (already cleared) does nothing.
  static void timerProc(uintptr_t id);

 private:
  uintptr_t id_ = 0;
};

}  // namespace System
