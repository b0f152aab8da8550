#pragma once

#include <functional>

#include "system/Timer.h"

namespace Control {

// A window timer of a control (caret blink, button repeat): a System::Timer of the user-interface thread, or,
// while a clock is installed, a timer of that clock, which decides when it ticks (tests drive one by hand).
class ControlTimer {
 public:
  // Where timers tick instead of the message loop.
  class Clock {
   public:
    virtual ~Clock() = default;
    virtual void set(ControlTimer& timer, int elapseMs) = 0;
    virtual void clear(ControlTimer& timer) = 0;
  };
  // Null returns to the message loop's timers. Timers already running keep where they run.
  static void installClock(Clock* clock);

  ControlTimer() = default;
  ~ControlTimer();
  ControlTimer(const ControlTimer&) = delete;
  ControlTimer& operator=(const ControlTimer&) = delete;

  // Starts the timer, or re-arms it with a new elapse, and (re)places the callback; it ticks every elapse.
  void set(int elapseMs, std::function<void()> callback);
  // Stops it; nothing when it is not running.
  void clear();
  bool running() const { return running_; }
  int elapse() const { return elapse_; }
  // One tick: runs the callback (a clock calls it).
  void tick();

 private:
  System::Timer timer_;
  std::function<void()> callback_;
  Clock* clock_ = nullptr;
  bool running_ = false;
  int elapse_ = 0;
};

}  // namespace Control
