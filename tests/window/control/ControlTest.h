#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "platform/qt/DrawSurface.h"
#include "platform/qt/VirtualKey.h"
#include "system/Clipboard.h"
#include "window/ControlArea.h"
#include "window/WindowTest.h"
#include "window/control/ControlTimer.h"

namespace kvtest {

// Control timers tick when the test says: advance(ms) fires every timer that falls due, in time order.
class ManualClock final : public Control::ControlTimer::Clock {
 public:
  ManualClock() { Control::ControlTimer::installClock(this); }
  ~ManualClock() override { Control::ControlTimer::installClock(nullptr); }

  void set(Control::ControlTimer& timer, int elapseMs) override { due_[&timer] = now_ + elapseMs; }
  void clear(Control::ControlTimer& timer) override { due_.erase(&timer); }

  void advance(int ms) {
    const int64_t end = now_ + ms;
    for (;;) {
      Control::ControlTimer* next = nullptr;
      int64_t at = end + 1;
      for (const auto& [timer, time] : due_) {
        if (time <= end && time < at) {
          at = time;
          next = timer;
        }
      }
      if (!next) break;
      now_ = at;
      // Periodic: the next tick is one elapse later, unless the callback re-armed or cleared it.
      due_[next] = at + next->elapse();
      next->tick();
    }
    now_ = end;
  }
  bool running(Control::ControlTimer& timer) const { return due_.count(&timer) != 0; }

 private:
  int64_t now_ = 0;
  std::map<Control::ControlTimer*, int64_t> due_;
};

// A clipboard of the test's own, which can be made to fail.
class TestClipboard final : public System::Clipboard::Backend {
 public:
  TestClipboard() { System::Clipboard::install(this); }
  ~TestClipboard() override { System::Clipboard::install(nullptr); }
  bool hasText() override { return !failing && has; }
  std::wstring text() override {
    if (failing) throw std::runtime_error("clipboard busy");
    return value;
  }
  void setText(const std::wstring& text) override {
    if (failing) throw std::runtime_error("clipboard busy");
    value = text;
    has = true;
  }
  bool setBitmap(const uint8_t*, size_t) override { return false; }

  std::wstring value;
  bool has = false;
  bool failing = false;
};

// The main window with a control area over its client rectangle, a hand-driven clock and a test clipboard.
class ControlFixture : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    // A press reaches the controls only while the window is the active one.
    for (int i = 0; i < 200 && !windows().window()->isActive(); ++i) {
      Platform::WindowInput::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    bounds_ = {0, 0, 800, 560};
    area = std::make_unique<Window::ControlArea>(100, &bounds_, &bounds_);
  }
  void TearDown() override {
    area.reset();
    WindowFixture::TearDown();
  }

  // The back buffer's pixel (0xAARRGGBB).
  static uint32_t pixel(int x, int y) { return windows().target->pixel(x, y) ; }
  static uint32_t rgb(uint32_t value) { return value & 0xFFFFFF; }

  ManualClock clock;
  TestClipboard clipboard;
  std::unique_ptr<Window::ControlArea> area;

 private:
  Window::Rect bounds_;
};

}  // namespace kvtest
