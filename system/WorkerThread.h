#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "system/SyncEvent.h"
#include "system/SyncSemaphore.h"

namespace Worker {

// A named thread that runs queued tasks one at a time, first in first out. Each task carries a key so that
// a producer can withdraw the queued tasks of one kind; flush waits until everything posted before it has
// run; an optional bound (bound.setMax right after construction) makes producers wait while that many tasks
// are queued. A task that throws is logged and its exception is shown on the user-interface thread; the
// worker goes on with the next task.
class WorkerThread {
 public:
  struct Task {
    int32_t key = 0;
    std::function<void()> callable;
  };
  static constexpr int32_t kFlushKey = -1;

  // name: a literal that lives as long as the program; used in log lines and as the thread's name.
  explicit WorkerThread(const char* name);
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Queues a task, first waiting for the bound; a task posted to a stopped worker is dropped.
  void addTask(int32_t key, std::function<void()> callable);
  // Removes every queued task with this key; a running task is not affected.
  void cancelTask(int32_t key);
  // Returns when every task queued before the call has run (at once when the worker is stopped). Call it
  // from other threads only.
  void flush();
  // Ends the thread after its current task; queued tasks never run. Final.
  void stop();

  // The worker's own steps.
  Task popTask();
  bool processTask();
  void threadMain();

  const char* name() const { return name_; }

  // Offered a task's exception before it is shown on the user-interface thread; true when it took it (the
  // exception is still logged). Set by the owner before it queues the tasks the sink is for.
  std::function<bool(const std::exception_ptr& error)> exceptionSink;
  // False from the moment stop begins.
  bool isRunning() const { return running_; }

 private:
  void discardQueue();
  // Hands a task's exception to the sink, else to the user-interface thread.
  void report(const std::exception_ptr& error);

  std::mutex mutex_;
  Sync::Event wake_;
  std::thread thread_;
  std::deque<Task> queue_;

 public:
  Sync::Semaphore bound;

 private:
  std::atomic<bool> running_{true};
  const char* name_;
};

}  // namespace Worker
