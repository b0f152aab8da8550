/*
 * Holds the one installed MessageLoop behind a reader-writer lock, so that any thread can post
 * calls or ask about the loop thread while install swaps the instance. Readers take the shared
 * side and install takes the exclusive side. The Timer and Event overloads of addWaitHandle pass
 * the object's handle on with the reset mode its kind needs.
 */
#include "system/MessageLoop.h"

#include <mutex>
#include <shared_mutex>

#include "system/SyncEvent.h"
#include "system/SyncTimer.h"

namespace System {
namespace {

std::shared_mutex installLock;
MessageLoop* installed = nullptr;

}  // namespace

void MessageLoop::install(MessageLoop* loop) {
  // The exclusive lock waits until every postCall and isLoopThread still holding the shared lock
  // has released it.
  std::unique_lock lock(installLock);
  installed = loop;
}

MessageLoop* MessageLoop::current() {
  std::shared_lock lock(installLock);
  return installed;
}

bool MessageLoop::postCall(std::function<void()> call) {
  {
    std::shared_lock lock(installLock);
    if (installed) {
      // post runs under the shared lock, so the loop cannot be removed halfway through queuing.
      installed->post(std::move(call));
      return true;
    }
  }
  call = nullptr;  // destroyed outside the lock: its captures may post in their destructors
  return false;
}

bool MessageLoop::isLoopThread() {
  std::shared_lock lock(installLock);
  return installed && installed->onLoopThread();
}

void MessageLoop::addWaitHandle(const Sync::Timer& timer, std::function<void()> callback) {
  // Timers are auto-reset counters, so the loop reads the counter itself before calling back.
  addWaitHandle(timer.handle(), std::move(callback), Reset::Counter);
}

void MessageLoop::addWaitHandle(const Sync::Event& event, std::function<void()> callback) {
  // Events are cleared by their owner, so the loop leaves the handle as it is.
  addWaitHandle(event.handle(), std::move(callback), Reset::Manual);
}

}  // namespace System
