#include "window/control/ControlTimer.h"

namespace Control {
namespace {

ControlTimer::Clock* installed = nullptr;

}  // namespace

void ControlTimer::installClock(Clock* clock) { installed = clock; }

ControlTimer::~ControlTimer() {
  try {
    clear();
  } catch (...) {
    // logged by the exception builder
  }
}

void ControlTimer::set(int elapseMs, std::function<void()> callback) {
  if (running_ && clock_ != installed) clear();
  callback_ = std::move(callback);
  elapse_ = elapseMs;
  if (installed) {
    clock_ = installed;
    clock_->set(*this, elapseMs);
  } else {
    clock_ = nullptr;
    timer_.set(elapseMs, [this] { tick(); });
  }
  running_ = true;
}

void ControlTimer::clear() {
  if (!running_) return;
  running_ = false;
  if (clock_) {
    clock_->clear(*this);
    clock_ = nullptr;
  } else {
    timer_.clear();
  }
}

void ControlTimer::tick() {
  if (!running_) return;
  // A copy: the callback may re-arm or clear its own timer.
  std::function<void()> callback = callback_;
  if (callback) callback();
}

}  // namespace Control
