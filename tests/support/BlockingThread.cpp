/*
 * Runs a body on its own thread and lets a test wait until that thread sleeps in the kernel. The
 * constructor blocks until the thread reports its kernel id, which waitUntilBlocked uses to poll
 * the thread's state under /proc.
 */
#include "support/BlockingThread.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <string>

namespace kvtest {

BlockingThread::BlockingThread(std::function<void()> body) {
  std::promise<pid_t> started;
  auto id = started.get_future();
  thread_ = std::thread([this, body = std::move(body), started = std::move(started)]() mutable {
    started.set_value(gettid());
    body();
    done = true;
  });
  tid_ = id.get();
}

BlockingThread::~BlockingThread() { join(); }

void BlockingThread::waitUntilBlocked() {
  const std::string path = "/proc/self/task/" + std::to_string(tid_) + "/stat";
  int asleep = 0;
  for (int i = 0; i < 10000 && !done && asleep < 5; ++i) {
    std::ifstream stat(path);
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    // The state letter follows the ')' that closes the thread name; rfind takes the last one,
    // since a name may hold ')'.
    const bool sleeping = close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S';
    asleep = sleeping ? asleep + 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void BlockingThread::join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace kvtest
