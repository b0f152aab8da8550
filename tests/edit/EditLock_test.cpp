#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "edit/EditLock.h"

namespace {

// A drag step must not wait behind a stream of render passes: once an edit waits, a pass that starts later waits
// behind it (the render passes hold the lock shared, the edit exclusively).
TEST(EditLockTest, AWaitingEditGoesBeforeRenderPassesThatStartLater) {
  Edit::EditLock lock;
  std::atomic<int> order{0};
  int editAt = 0, laterPassAt = 0;
  lock.lockShared();  // the pass that is running
  std::thread edit([&] {
    lock.lockExclusive();
    editAt = ++order;
    lock.unlockExclusive();
  });
  // Give the edit time to start waiting; the outcome does not depend on how long the wait is.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::thread laterPass([&] {
    lock.lockShared();
    laterPassAt = ++order;
    lock.unlockShared();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(order.load(), 0);
  lock.unlockShared();
  edit.join();
  laterPass.join();
  EXPECT_EQ(editAt, 1);
  EXPECT_EQ(laterPassAt, 2);
}

}  // namespace
