#include "system/WorkerThread.h"

#include <pthread.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "system/EventService.h"
#include "system/Log.h"
#include "system/Process.h"

namespace Worker {
namespace {

// Signals an event when the last copy of the callable that holds it goes, whether the callable ran or was
// dropped: a flush marker that a stopping worker discards still releases its waiter.
struct SignalOnRelease {
  explicit SignalOnRelease(Sync::Event& event) : event(event) {}
  ~SignalOnRelease() { event.set(); }
  Sync::Event& event;
};

void setThreadName(const char* name) {
  char shortName[16] = {};  // the kernel keeps 15 characters
  std::strncpy(shortName, name, sizeof(shortName) - 1);
  pthread_setname_np(pthread_self(), shortName);
}

}  // namespace

WorkerThread::WorkerThread(const char* name) : name_(name) {
  thread_ = std::thread(&WorkerThread::threadMain, this);
}

WorkerThread::~WorkerThread() {
  stop();
  // Destroyed by one of its own tasks: the thread cannot wait for itself.
  if (thread_.joinable()) thread_.detach();
}

void WorkerThread::addTask(int32_t key, std::function<void()> callable) {
  if (!running_) return;
  bound.acquire();
  bool queued = false;
  {
    std::lock_guard lock(mutex_);
    if (running_) {
      queue_.push_back(Task{key, std::move(callable)});
      wake_.set();
      queued = true;
    }
  }
  if (!queued) {
    // Stopped while this producer waited: the count goes back so that other waiting producers wake too.
    bound.release(1);
  }
}

void WorkerThread::cancelTask(int32_t key) {
  std::vector<Task> removed;
  {
    std::lock_guard lock(mutex_);
    for (auto it = queue_.begin(); it != queue_.end();) {
      if (it->key == key) {
        removed.push_back(std::move(*it));
        it = queue_.erase(it);
      } else {
        ++it;
      }
    }
    if (!removed.empty()) bound.release(static_cast<uint32_t>(removed.size()));
  }
  // The removed callables are destroyed outside the lock: their captures may post tasks again.
}

void WorkerThread::flush() {
  Sync::Event done;
  auto marker = std::make_shared<SignalOnRelease>(done);
  addTask(kFlushKey, [marker] {});
  marker.reset();
  done.wait();
}

void WorkerThread::stop() {
  bool wasRunning;
  {
    // Under the mutex, where the thread tests the flag before it clears the event and sleeps: a stop between
    // its test and its sleep would otherwise be lost and the join below would never return.
    std::lock_guard lock(mutex_);
    wasRunning = running_.exchange(false);
    if (wasRunning) wake_.set();
  }
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id()) {
      // The thread ends after this task; whoever owns the worker joins it later.
      if (wasRunning) throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
      return;
    }
    thread_.join();
  }
  discardQueue();
}

void WorkerThread::discardQueue() {
  std::deque<Task> discarded;
  {
    std::lock_guard lock(mutex_);
    discarded.swap(queue_);
    // Producers that wait on the bound wake and find the worker stopped.
    bound.release(static_cast<uint32_t>(discarded.size()));
  }
  // Destroyed unrun, outside the lock; a flush marker among them releases its waiter.
}

WorkerThread::Task WorkerThread::popTask() {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return Task{};
  Task task = std::move(queue_.front());
  queue_.pop_front();
  bound.release(1);
  return task;
}

void WorkerThread::report(const std::exception_ptr& error) {
  if (exceptionSink && exceptionSink(error)) return;
  Event::EventService::postException(Event::EventCommandType::RethrowException, error);
}

bool WorkerThread::processTask() {
  Task task = popTask();
  if (!task.callable) return false;
  try {
    task.callable();
    task.callable = nullptr;
  } catch (const std::exception& exception) {
    System::Log::error("Worker::WorkerThread::processTask", "[%s] exception.\n%s", name_, exception.what());
    report(std::current_exception());
  } catch (...) {
    // Not a std::exception: reported the same way instead of ending the program.
    std::runtime_error unknown("unknown exception.");
    System::Log::error("Worker::WorkerThread::processTask", "[%s] exception.\n%s", name_, unknown.what());
    report(std::make_exception_ptr(unknown));
  }
  return true;
}

void WorkerThread::threadMain() {
  setThreadName(name_);
  System::Process::SetThreadPriority("WorkerThreadPriority");
  while (running_) {
    {
      std::unique_lock lock(mutex_);
      if (queue_.empty() && running_) {
        wake_.reset();
        lock.unlock();
        try {
          wake_.wait();
        } catch (const std::exception& exception) {
          // A failed wait leaves nothing to wait with; the worker ends as if stopped.
          System::Log::error("Worker::WorkerThread::threadMain", "[%s] %s", name_, exception.what());
          running_ = false;
          break;
        }
      }
    }
    while (running_ && processTask()) {
    }
  }
  discardQueue();
}

}  // namespace Worker
