#pragma once

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "system/MessageLoop.h"

class QEventLoop;
class QObject;
class QSocketNotifier;

namespace Platform {

// The system's message loop over Qt's event loop. Create it on the user-interface thread once the
// QGuiApplication (or QApplication) exists; it installs itself as System::MessageLoop for its lifetime
// (the loop installed before it comes back when it goes).
// Posted calls are Qt events on a receiver of this thread; wait handles are socket notifiers; exceptions
// from either are caught before they reach Qt and rethrown where our own run or nested wait returns.
class QtMessageLoop final : public System::MessageLoop {
 public:
  QtMessageLoop();
  ~QtMessageLoop() override;  // calls still queued are destroyed unrun
  QtMessageLoop(const QtMessageLoop&) = delete;
  QtMessageLoop& operator=(const QtMessageLoop&) = delete;

  using System::MessageLoop::addWaitHandle;
  void addWaitHandle(int handle, std::function<void()> callback, Reset reset) override;
  void removeWaitHandle(int handle) override;
  int run() override;
  void quit(int code = 0) override;
  void waitDiscardingInput(const std::function<bool()>& done, int pollMs, uintptr_t window) override;

  // Runs a call as the loop runs its own: an exception is kept for the innermost run or wait.
  void guard(const std::function<void()>& call);

 protected:
  void post(std::function<void()> call) override;
  bool onLoopThread() const override;

 private:
  class Receiver;
  class InputFilter;
  struct WaitEntry {
    QSocketNotifier* notifier;
    std::function<void()> callback;
    Reset reset;
  };

  void onHandle(int handle);
  void rethrowPending();

  std::unique_ptr<Receiver> receiver_;
  std::map<int, WaitEntry> waits_;
  std::vector<QEventLoop*> loops_;
  std::exception_ptr pending_;
  System::MessageLoop* previous_;  // installed again when this one goes
};

}  // namespace Platform
