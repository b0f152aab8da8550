#pragma once

#include <cstdint>
#include <functional>

namespace Sync {
class Event;
class Timer;
}  // namespace Sync

namespace System {

// The user-interface thread's message loop as the system sees it. The platform layer implements it
// (platform/qt/QtMessageLoop) and installs the one instance; system code reaches it through the static
// members, which any thread may call.
//
// Rules that every implementation keeps:
// - Posted calls run on the loop's thread, in posting order, also during nested waits. A call that never
//   runs (the loop goes away first) is destroyed unrun, so whatever it owns is freed.
// - A registered wait handle's callback runs on the loop's thread whenever the handle is readable.
// - An exception that escapes a posted call or a callback never crosses the platform's own dispatch: the
//   loop catches it, ends the innermost running loop (run or waitDiscardingInput) and rethrows it there.
class MessageLoop {
 public:
  virtual ~MessageLoop() = default;

  // Installs the loop (null removes it). Removal waits until no other thread is inside postCall.
  static void install(MessageLoop* loop);
  // The installed loop; use it on the loop's thread only.
  static MessageLoop* current();
  // Queues a call for the loop's thread. Returns false, having destroyed the call, when no loop is installed.
  static bool postCall(std::function<void()> call);
  // True on the installed loop's thread.
  static bool isLoopThread();

  // How the loop treats a signalled handle before it calls back.
  enum class Reset {
    Manual,   // the owner clears the condition (a manual-reset event, a pipe it reads)
    Counter,  // the loop reads the 8-byte counter first (eventfd/timerfd): an auto-reset object
  };

  // Loop thread only. One callback per handle; adding a handle again replaces its callback. Removing a
  // handle from inside its own callback is allowed.
  virtual void addWaitHandle(int handle, std::function<void()> callback, Reset reset) = 0;
  virtual void removeWaitHandle(int handle) = 0;
  void addWaitHandle(const Sync::Timer& timer, std::function<void()> callback);
  void addWaitHandle(const Sync::Event& event, std::function<void()> callback);

  // Runs the loop until quit; rethrows here the exception that ended it.
  virtual int run() = 0;
  // Ends every running loop of this object, the nested ones included.
  virtual void quit(int code = 0) = 0;

  // A nested loop for a caller that waits on another process while the editor's windows keep working:
  // posted calls, wait handles, timers and painting go on, while keyboard and mouse input, close requests
  // and commands for the editor's windows are dropped, not kept for later. done is asked every pollMs and
  // ends the wait by returning true. A left or right button release (or a title-bar click where the
  // platform reports one) brings the other top-level windows titled like the given window to the front.
  virtual void waitDiscardingInput(const std::function<bool()>& done, int pollMs, uintptr_t window) = 0;

 protected:
  virtual void post(std::function<void()> call) = 0;
  virtual bool onLoopThread() const = 0;
};

}  // namespace System
