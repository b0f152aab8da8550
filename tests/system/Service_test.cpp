#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "system/Service.h"

namespace {

// A lock that the service's constructor and destructor take, as the drawing resources take the GPU context's.
std::recursive_mutex& contextLock() {
  static std::recursive_mutex lock;
  return lock;
}

struct LockingService {
  LockingService() {
    std::lock_guard<std::recursive_mutex> hold(contextLock());
    ++made;
  }
  ~LockingService() {
    std::lock_guard<std::recursive_mutex> hold(contextLock());
    alive = false;
    ++ended;
  }
  bool alive = true;
  static inline std::atomic<int> made{0}, ended{0};
};

struct CountedService {
  CountedService() { ++made; }
  ~CountedService() {
    alive = false;
    ++ended;
  }
  std::atomic<bool> alive{true};
  static inline std::atomic<int> made{0}, ended{0};
};

}  // namespace

// The start-up creates the service (its mutex, then the lock its constructor takes) while a worker that holds the
// lock acquires and releases the living service: the worker never waits for the service's mutex, so the two
// never meet in the other order (the thread sanitizer run reports a lock-order inversion otherwise).
TEST(ServiceTest, ALivingServiceIsTakenUnderALockItsConstructorTakes) {
  LockingService::made = LockingService::ended = 0;
  LockingService& service = System::Service<LockingService>::acquire();
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    while (!stop) {
      std::lock_guard<std::recursive_mutex> hold(contextLock());
      System::ServiceRef<LockingService> ref;
      EXPECT_EQ(&ref.get(), &service);
      EXPECT_TRUE(ref->alive);
    }
  });
  for (int i = 0; i < 2000; ++i) {
    System::ServiceRef<LockingService> ref;
    EXPECT_EQ(&ref.get(), &service);
  }
  stop = true;
  worker.join();
  EXPECT_EQ(System::Service<LockingService>::references(), 1);
  System::Service<LockingService>::release();
  EXPECT_EQ(System::Service<LockingService>::get(), nullptr);
  EXPECT_EQ(LockingService::made, 1);
  EXPECT_EQ(LockingService::ended, 1);
}

// Threads acquire and release a service that nobody else holds, so it is created and deleted over and over: every
// acquisition gets a living instance, every instance made is deleted once, and the count ends at 0. A release
// without a reference changes nothing.
TEST(ServiceTest, CountsHoldWhileThreadsCreateAndDeleteTheServiceTogether) {
  CountedService::made = CountedService::ended = 0;
  System::Service<CountedService>::release();
  EXPECT_EQ(System::Service<CountedService>::references(), 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 3000; ++i) {
        CountedService& first = System::Service<CountedService>::acquire();
        CountedService& second = System::Service<CountedService>::acquire();
        EXPECT_EQ(&first, &second);
        EXPECT_TRUE(first.alive);
        System::Service<CountedService>::release();
        EXPECT_TRUE(first.alive);
        System::Service<CountedService>::release();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(System::Service<CountedService>::references(), 0);
  EXPECT_EQ(System::Service<CountedService>::get(), nullptr);
  EXPECT_GE(CountedService::made, 1);
  EXPECT_EQ(CountedService::made, CountedService::ended);
}
