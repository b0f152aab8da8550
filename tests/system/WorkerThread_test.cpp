#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/LogCapture.h"
#include "system/Exception.h"
#include "system/Process.h"
#include "system/SyncEvent.h"
#include "system/WorkerThread.h"

namespace {

// A worker with a task that holds it busy until release(), so that later tasks stay queued.
struct BusyWorker {
  explicit BusyWorker(const char* name, uint32_t bound = 0) : worker(name) {
    if (bound) worker.bound.setMax(bound);
    worker.addTask(0, [this] {
      started.set();
      gate.wait();
    });
    started.wait();
  }
  void release() { gate.set(); }
  Worker::WorkerThread worker;
  Sync::Event started, gate;
};

// Runs a call on a thread of its own and tells whether it returned within the time (it keeps the thread).
struct Producer {
  explicit Producer(std::function<void()> call)
      : thread([this, call] {
          call();
          done.set();
        }) {}
  ~Producer() { thread.join(); }
  Sync::Event done;
  std::thread thread;
};

}  // namespace

TEST(WorkerThread, FlushReturnsAfterEveryEarlierTaskRanInOrder) {
  Worker::WorkerThread worker("RenderVideoWorker");
  std::vector<int> order;
  std::thread::id ranOn;
  for (int i = 1; i <= 5; ++i)
    worker.addTask(1, [&, i] {
      order.push_back(i);
      ranOn = std::this_thread::get_id();
    });
  worker.flush();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_NE(ranOn, std::this_thread::get_id());
}

TEST(WorkerThread, CancelRemovesQueuedTasksOfOneKeyAndGivesTheirCountsBack) {
  BusyWorker busy("RenderObjectWorkerVideo", 3);
  std::vector<int> ran;
  busy.worker.addTask(1, [&] { ran.push_back(1); });
  busy.worker.addTask(2, [&] { ran.push_back(2); });
  busy.worker.addTask(1, [&] { ran.push_back(3); });  // the bound is exhausted now
  busy.worker.cancelTask(1);
  {
    // Two counts came back: two more producers pass the bound at once.
    Producer producer([&] {
      busy.worker.addTask(4, [&] { ran.push_back(4); });
      busy.worker.addTask(5, [&] { ran.push_back(5); });
    });
    EXPECT_TRUE(producer.done.wait(5000));
  }
  busy.release();
  busy.worker.flush();
  EXPECT_EQ(ran, (std::vector<int>{2, 4, 5}));
}

TEST(WorkerThread, RunningTaskDoesNotCountAgainstTheBound) {
  BusyWorker busy("PreLoadCache", 1);
  std::atomic<int> ran{0};
  {
    Producer second([&] { busy.worker.addTask(0, [&] { ++ran; }); });
    EXPECT_TRUE(second.done.wait(5000));
  }
  Producer third([&] { busy.worker.addTask(0, [&] { ++ran; }); });
  EXPECT_FALSE(third.done.wait(100));  // the second task holds the only count
  busy.release();
  EXPECT_TRUE(third.done.wait(5000));
  busy.worker.flush();
  EXPECT_EQ(ran, 2);
}

TEST(WorkerThread, FailingTaskIsLoggedAndTheNextOneRuns) {
  kvtest::LogCapture log;
  Worker::WorkerThread worker("RenderVideoWorker");
  bool nextRan = false;
  worker.addTask(1, [] { throw std::runtime_error("T"); });
  worker.addTask(1, [] { throw 42; });
  worker.addTask(0, nullptr);  // an empty task is taken and skipped
  worker.addTask(1, [&] { nextRan = true; });
  worker.flush();
  EXPECT_TRUE(nextRan);
  EXPECT_TRUE(log.contains("ERROR", "Worker::WorkerThread::processTask", "[RenderVideoWorker] exception.\nT"));
  EXPECT_TRUE(log.contains("ERROR", "Worker::WorkerThread::processTask",
                           "[RenderVideoWorker] exception.\nunknown exception."));
}

TEST(WorkerThread, TheOwnersSinkTakesTheErrorsItWantsAfterTheyAreLogged) {
  kvtest::LogCapture log;
  Worker::WorkerThread worker("RenderObjectWorkerVideo");
  std::vector<std::string> offered;
  worker.exceptionSink = [&](const std::exception_ptr& error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      offered.push_back(e.what());
    }
    return true;
  };
  worker.addTask(1, [] { throw std::runtime_error("T"); });
  worker.addTask(1, [] { throw 42; });
  worker.flush();
  EXPECT_EQ(offered, (std::vector<std::string>{"T", "unknown exception."}));
  EXPECT_TRUE(log.contains("ERROR", "Worker::WorkerThread::processTask", "[RenderObjectWorkerVideo] exception.\nT"));
}

TEST(WorkerThread, StopDropsQueuedAndLaterTasksAndReleasesWaiters) {
  auto busy = std::make_unique<BusyWorker>("OutputFileWorker", 1);
  std::atomic<int> ran{0};
  busy->worker.addTask(0, [&] { ++ran; });  // queued: the bound is exhausted
  Producer waiting([&] { busy->worker.addTask(0, [&] { ++ran; }); });
  EXPECT_FALSE(waiting.done.wait(50));

  std::thread stopper([&] { busy->worker.stop(); });
  while (busy->worker.isRunning()) std::this_thread::yield();
  busy->release();  // only now: the queued task must not get its turn
  stopper.join();
  EXPECT_TRUE(waiting.done.wait(5000));  // woken by the stop, its task dropped

  busy->worker.addTask(0, [&] { ++ran; });  // neither runs nor waits on the bound
  busy->worker.addTask(0, [&] { ++ran; });
  busy->worker.flush();                     // returns at once
  EXPECT_EQ(ran, 0);
}

TEST(WorkerThread, AStopJustAsTheThreadGoesBackToSleepEndsIt) {
  // The stop comes while the thread, its queue run empty, is on its way back to waiting for work. A stop lost
  // there leaves the join waiting forever, so a watchdog ends the program instead.
  Sync::Event finished;
  std::thread watchdog([&] {
    if (finished.wait(60000)) return;
    std::fputs("a worker's stop was lost: its thread never ended\n", stderr);
    std::abort();
  });
  for (int round = 0; round < 200; ++round) {
    Worker::WorkerThread worker("OutputFileWorker");
    std::atomic<bool> ran{false};
    worker.addTask(0, [&] { ran = true; });
    while (!ran) {
    }
    worker.stop();
  }
  finished.set();
  watchdog.join();
}

TEST(WorkerThread, StopFromItsOwnTaskIsRefused) {
  Worker::WorkerThread worker("Self");
  std::exception_ptr error;
  worker.addTask(0, [&] {
    try {
      worker.stop();
    } catch (...) {
      error = std::current_exception();
    }
  });
  worker.flush();
  worker.stop();
  EXPECT_THROW(std::rethrow_exception(error), std::system_error);
}

namespace {
int configValue = 0;
bool configMalformed = false;
int readConfig(const char* key, int defaultValue) {
  if (std::string(key) != "WorkerThreadPriority") return defaultValue;
  if (configMalformed)
    throw System::Exception::fromMessage("System::Config::readInt", "invalid number.", "WorkerThreadPriority");
  return configValue;
}
}  // namespace

TEST(WorkerThread, PriorityComesFromTheSystemSetting) {
  System::Process::setConfigReader(&readConfig);
  configMalformed = false;
  configValue = -1;  // below normal
  int nice = -100;
  {
    Worker::WorkerThread worker("RenderAudioWorker");
    worker.addTask(0, [&] { nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); });
    worker.flush();
  }
  int expected = 0;
  ASSERT_TRUE(System::Process::niceOfPriority(-1, expected));
  if (getpriority(PRIO_PROCESS, 0) <= expected) {
    EXPECT_EQ(nice, expected);  // lowering the priority needs no privilege
  }

  // A value that is not a number: one ERROR line from the thread, which keeps the process's priority.
  configMalformed = true;
  kvtest::LogCapture log;
  {
    Worker::WorkerThread worker("RenderAudioWorker");
    worker.addTask(0, [&] { nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); });
    worker.flush();
  }
  EXPECT_EQ(nice, getpriority(PRIO_PROCESS, 0));
  EXPECT_EQ(log.records().size(), 1u);
  System::Process::setConfigReader(nullptr);
}
