#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "system/ErrorReport.h"
#include "system/MessageLoop.h"

namespace kvtest {

// A message loop that only queues posted calls until the test runs them, and the error boxes they show.
class QueueLoop : public System::MessageLoop {
 public:
  QueueLoop() {
    install(this);
    errors().clear();
    System::ErrorReport::install(nullptr, &captureError);
  }
  ~QueueLoop() override {
    System::ErrorReport::install(nullptr, nullptr);
    install(nullptr);
  }

  // Runs every queued call (and those they post), then answers the error boxes shown so far and forgets them.
  std::vector<std::wstring> drain() {
    for (;;) {
      std::function<void()> call;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (calls_.empty()) break;
        call = std::move(calls_.front());
        calls_.pop_front();
      }
      call();
    }
    return std::exchange(errors(), {});
  }

  static std::vector<std::wstring>& errors() {
    static std::vector<std::wstring> shown;
    return shown;
  }

  void addWaitHandle(int, std::function<void()>, Reset) override {}
  void removeWaitHandle(int) override {}
  int run() override {
    drain();
    return 0;
  }
  void quit(int) override {}
  void waitDiscardingInput(const std::function<bool()>&, int, uintptr_t) override {}

 protected:
  void post(std::function<void()> call) override {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
  }
  bool onLoopThread() const override { return true; }

 private:
  static void captureError(const std::wstring& message) { errors().push_back(message); }
  std::mutex mutex_;
  std::deque<std::function<void()>> calls_;
};

}  // namespace kvtest
