#pragma once

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <thread>

namespace kvtest {

// Another thread that runs a body which may block (on a lock, a condition, a held operation); its id is known once
// it started. waitUntilBlocked returns once the thread sleeps in the kernel or has finished: a sleep must be seen
// on several polls in a row, so a passing moment (a contended allocator lock) does not count. The wait only orders
// the threads; no result depends on how long anything takes.
class BlockingThread {
 public:
  explicit BlockingThread(std::function<void()> body);
  ~BlockingThread();
  BlockingThread(const BlockingThread&) = delete;
  BlockingThread& operator=(const BlockingThread&) = delete;

  void waitUntilBlocked();
  void join();

  std::atomic<bool> done{false};

 private:
  std::thread thread_;
  pid_t tid_ = 0;
};

}  // namespace kvtest
