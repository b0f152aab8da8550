#include <gtest/gtest.h>

#include <thread>

#include "system/SyncEvent.h"
#include "system/SyncSemaphore.h"
#include "system/SyncTimer.h"

TEST(SyncEvent, ManualResetStaysSignalledUntilReset) {
  Sync::Event event;
  EXPECT_FALSE(event.wait(0));
  event.set();
  event.set();
  EXPECT_TRUE(event.wait(0));
  EXPECT_TRUE(event.wait(0));  // a wait does not clear it
  event.reset();
  EXPECT_FALSE(event.isSet());

  std::thread setter([&] { event.set(); });
  event.wait();
  setter.join();
  EXPECT_TRUE(event.isSet());
}

TEST(SyncSemaphore, EmptyUntilSetMaxAndCreatedOnce) {
  Sync::Semaphore semaphore;
  semaphore.acquire();  // no handle: returns at once
  semaphore.release(5);
  EXPECT_FALSE(semaphore.exists());

  semaphore.setMax(2);
  semaphore.setMax(10);  // changes nothing
  // Releases past the maximum give back nothing, so two acquires still empty it.
  EXPECT_FALSE(semaphore.release(1));
  semaphore.acquire();
  EXPECT_FALSE(semaphore.release(3));
  EXPECT_TRUE(semaphore.release(1));
  semaphore.acquire();
  semaphore.acquire();
  Sync::Event acquired;
  std::thread waiter([&] {
    semaphore.acquire();
    acquired.set();
  });
  EXPECT_FALSE(acquired.wait(50));
  semaphore.release(1);
  EXPECT_TRUE(acquired.wait(5000));
  waiter.join();
}

TEST(SyncTimer, SignalsEachPeriodAndResetsOnWait) {
  Sync::Timer timer;
  EXPECT_FALSE(timer.wait(0));
  timer.setInterval(5);
  EXPECT_TRUE(timer.wait(5000));
  EXPECT_TRUE(timer.wait(5000));  // periodic
  timer.clear();
  timer.acknowledge();
  EXPECT_FALSE(timer.wait(30));

  timer.setInterval(0);  // once, at once
  EXPECT_TRUE(timer.wait(5000));
  EXPECT_FALSE(timer.wait(30));
}
