#include "system/Timer.h"

#include <cerrno>
#include <map>
#include <memory>

#include "system/Exception.h"
#include "system/MessageLoop.h"
#include "system/SyncTimer.h"

namespace System {
namespace {

struct Entry {
  std::unique_ptr<Sync::Timer> timer;
  std::function<void()> callback;
};

// Used on the user-interface thread only, like the timers themselves. Never destroyed: a timer held by an object
// of static lifetime may end after it, at the end of the process.
std::map<uintptr_t, Entry>& table() {
  static auto* entries = new std::map<uintptr_t, Entry>();
  return *entries;
}

uintptr_t nextId = 0;

// Shorter elapses tick at the Win32 minimum of 10 ms, as the system's callers expect.
uint32_t periodOf(int elapseMs) { return elapseMs < 10 ? 10u : static_cast<uint32_t>(elapseMs); }

}  // namespace

Timer::~Timer() {
  try {
    clear();
  } catch (...) {
    // logged by the builder
  }
}

void Timer::set(int elapseMs, std::function<void()> callback) {
  MessageLoop* loop = MessageLoop::isLoopThread() ? MessageLoop::current() : nullptr;
  if (!loop || elapseMs < 0) {
    // Timers belong to the user-interface thread's loop; anywhere else there is nothing to tick them.
    errno = loop ? EINVAL : EPERM;
    throw Exception::fromLastError("SetTimer", "System::Timer::set");
  }
  auto& entries = table();
  if (id_ == 0) {
    auto timer = std::make_unique<Sync::Timer>();
    timer->setInterval(periodOf(elapseMs));
    uintptr_t id = ++nextId;
    loop->addWaitHandle(*timer, [id] { timerProc(id); });
    entries[id] = Entry{std::move(timer), std::move(callback)};
    id_ = id;
    return;
  }
  Entry& entry = entries[id_];
  entry.timer->setInterval(periodOf(elapseMs));
  entry.callback = std::move(callback);
}

void Timer::clear() {
  if (id_ == 0) return;
  auto& entries = table();
  auto found = entries.find(id_);
  if (found == entries.end()) {
    id_ = 0;
    return;
  }
  if (!MessageLoop::isLoopThread()) {
    if (MessageLoop::current()) {
      // Another thread than the loop's: the timer stays as it is.
      errno = EPERM;
      throw Exception::fromLastError("KillTimer", "System::Timer::clear");
    }
    // The loop is gone, and its wait handles with it.
    entries.erase(found);
    id_ = 0;
    return;
  }
  MessageLoop::current()->removeWaitHandle(found->second.timer->handle());
  entries.erase(found);
  id_ = 0;
}

void Timer::timerProc(uintptr_t id) {
  auto& entries = table();
  auto found = entries.find(id);
  if (found == entries.end()) return;
  // A copy: the callback may clear or re-set its own timer.
  std::function<void()> callback = found->second.callback;
  if (callback) callback();
}

}  // namespace System
