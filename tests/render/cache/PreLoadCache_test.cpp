#include "render/cache/PreLoadCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "render/cache/CacheKey.h"
#include "render/cache/ClaimGuard.h"
#include "system/SyncEvent.h"

namespace {

using Key = Cache::AudioCacheKey;
using Store = System::PreLoadCache<Key, int, Cache::SourceKeyHash>;

Key key(int index, const wchar_t* path = L"a.wav") { return Key{{path, index}}; }

// A loader that puts value (size bytes) for the key once the gate opens, counting its runs.
Store::Loader loader(Store& store, const Key& k, int value, uint64_t size, std::atomic<int>& runs,
                     Sync::Event* gate = nullptr) {
  return [&store, k, value, size, &runs, gate] {
    ++runs;
    if (gate) gate->wait();
    store.put(k, std::make_shared<int>(value), size);
  };
}

// Ready within the time, or the test fails instead of hanging.
template <class T>
T await(std::future<T>& future) {
  if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "a waiter never returned";
    std::abort();
  }
  return future.get();
}

TEST(PreLoadCache, ConcurrentMissesOfOneKeyShareOneLoad) {
  Store store(1000, 8);
  std::atomic<int> runs{0};
  Sync::Event gate;
  std::vector<std::future<std::shared_ptr<int>>> readers;
  for (int i = 0; i < 8; ++i) {
    readers.push_back(std::async(std::launch::async, [&] { return store.get(key(1), loader(store, key(1), 7, 4, runs, &gate)); }));
  }
  // Every reader is waiting on the one pending load before it completes.
  while (runs.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  gate.set();
  std::shared_ptr<int> first;
  for (auto& reader : readers) {
    std::shared_ptr<int> value = await(reader);
    ASSERT_TRUE(value);
    if (!first) first = value;
    EXPECT_EQ(value.get(), first.get());  // one value, never copied
  }
  EXPECT_EQ(runs.load(), 1);
  EXPECT_EQ(store.pendingCount(), 0u);
}

TEST(PreLoadCache, LeastRecentlyUsedOrderAndSizeBound) {
  Store store(10, 8);
  std::atomic<int> runs{0};
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(store.get(key(i), loader(store, key(i), i, 3, runs)));
  EXPECT_EQ(store.keys(), (std::vector<Key>{key(2), key(1), key(0)}));
  // preload of a stored key leaves its place; get moves it to the front.
  store.preload(key(0), loader(store, key(0), 0, 3, runs));
  EXPECT_EQ(store.keys().back(), key(0));
  store.get(key(0), {});
  EXPECT_EQ(store.keys().front(), key(0));
  EXPECT_EQ(runs.load(), 3);
  // Past the limit the least recently used entry (1) goes; a replaced entry corrects the total.
  store.put(key(3), std::make_shared<int>(3), 3);
  EXPECT_EQ(store.keys(), (std::vector<Key>{key(3), key(0), key(2)}));
  EXPECT_EQ(store.total(), 9u);
  store.put(key(3), std::make_shared<int>(33), 1);
  EXPECT_EQ(store.total(), 7u);
  EXPECT_EQ(*store.get(key(3), {}), 33);
  // A smaller limit trims at once; with 0 every put leaves the store, yet its waiter gets the value.
  store.setLimit(4);
  EXPECT_EQ(store.keys(), (std::vector<Key>{key(3), key(0)}));
  store.setLimit(0);
  EXPECT_EQ(store.entryCount(), 0u);
  EXPECT_EQ(store.total(), 0u);
  std::shared_ptr<int> value = store.get(key(9), loader(store, key(9), 9, 1, runs));
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, 9);
  EXPECT_EQ(store.entryCount(), 0u);
  // clearIf drops the matching keys only; an empty predicate is refused.
  store.setLimit(100);
  store.put(key(1, L"*2"), std::make_shared<int>(1), 1);
  store.put(key(2, L"*2"), std::make_shared<int>(2), 1);
  store.put(key(1, L"*3"), std::make_shared<int>(3), 1);
  {
    std::lock_guard<std::mutex> lock(store.mutex());
    store.clearIf([](const Key& k) { return k.path == L"*2"; });
    EXPECT_THROW(store.clearIf({}), std::bad_function_call);
  }
  EXPECT_EQ(store.keys(), (std::vector<Key>{key(1, L"*3")}));
  EXPECT_EQ(store.total(), 1u);
}

TEST(PreLoadCache, AFailedLoadReleasesItsWaitersAndTheNextGetLoadsAgain) {
  Store store(100, 8);
  std::atomic<int> runs{0};
  auto throwing = [&runs] {
    ++runs;
    throw std::runtime_error("decode failed");
  };
  EXPECT_FALSE(store.get(key(1), throwing));
  EXPECT_FALSE(store.get(key(1), [&runs] { ++runs; }));  // puts nothing
  EXPECT_EQ(store.pendingCount(), 0u);
  EXPECT_TRUE(store.get(key(1), loader(store, key(1), 1, 1, runs)));
  EXPECT_EQ(runs.load(), 3);
}

// A key that nobody loads never keeps a reader waiting: without a loader a miss is answered at once. A claimed
// key is waited for until its owner puts it, gives it up, or its guard goes without a put.
TEST(PreLoadCache, ClaimedKeysAreWaitedForAndUnclaimedMissesAnswerAtOnce) {
  Store store(100, 8);
  EXPECT_FALSE(store.get(key(1), {}));
  EXPECT_EQ(store.pendingCount(), 0u);

  auto [none, claimed] = store.claim(key(1));
  EXPECT_FALSE(none);
  ASSERT_TRUE(claimed);
  auto reader = std::async(std::launch::async, [&] { return store.get(key(1), {}); });
  auto secondClaimer = std::async(std::launch::async, [&] { return store.claim(key(1)); });
  EXPECT_EQ(reader.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  store.put(key(1), std::make_shared<int>(5), 1);
  std::shared_ptr<int> value = await(reader);
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, 5);
  auto [same, claimedAgain] = await(secondClaimer);
  EXPECT_EQ(same, value);
  EXPECT_FALSE(claimedAgain);

  // Given up, or a guard that goes unfulfilled (a render that failed or was cancelled): waiters get nothing.
  ASSERT_TRUE(store.claim(key(2)).second);
  auto waiting = std::async(std::launch::async, [&] { return store.get(key(2), {}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  store.abandon(key(2));
  EXPECT_FALSE(await(waiting));
  ASSERT_TRUE(store.claim(key(3)).second);
  auto guard = std::make_shared<Cache::ClaimGuard<Store, Key>>(store, key(3));
  auto waitingForGuard = std::async(std::launch::async, [&] { return store.get(key(3), {}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  guard.reset();
  EXPECT_FALSE(await(waitingForGuard));
  EXPECT_EQ(store.pendingCount(), 0u);
}

TEST(PreLoadCache, StopReleasesEveryWaiterAndRefusesNewLoads) {
  Store store(100, 8);
  std::atomic<int> runs{0};
  Sync::Event gate;
  auto blocked = std::async(std::launch::async, [&] { return store.get(key(1), loader(store, key(1), 1, 1, runs, &gate)); });
  while (runs.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Queued behind the running load; it never runs.
  auto queued = std::async(std::launch::async, [&] { return store.get(key(2), loader(store, key(2), 2, 1, runs)); });
  ASSERT_TRUE(store.claim(key(3)).second);
  auto claimedWaiter = std::async(std::launch::async, [&] { return store.get(key(3), {}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  auto stopping = std::async(std::launch::async, [&] { store.stop(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  gate.set();  // the running load ends; the stop completes
  await(stopping);
  await(blocked);
  EXPECT_FALSE(await(queued));
  EXPECT_FALSE(await(claimedWaiter));
  EXPECT_FALSE(store.get(key(4), loader(store, key(4), 4, 1, runs)));
  EXPECT_FALSE(store.claim(key(5)).second);
  EXPECT_EQ(runs.load(), 1);
}

// Eight threads read, preload and put overlapping keys of a bounded cache: every value read is the one of its
// key, the bound holds and nobody is left waiting.
TEST(PreLoadCache, EightThreadsKeepTheBoundAndTheValues) {
  Store store(40, 8);
  std::atomic<int> loads{0};
  std::atomic<int> wrong{0};
  auto work = [&](int seed) {
    for (int i = 0; i < 400; ++i) {
      const int index = (i * 7 + seed * 13) % 32;
      const Key k = key(index);
      Store::Loader load = [&store, k, index, &loads] {
        ++loads;
        store.put(k, std::make_shared<int>(index), 1 + index % 5);
      };
      if (i % 3 == 0) {
        store.preload(k, load);
      } else if (std::shared_ptr<int> value = store.get(k, load); !value || *value != index) {
        ++wrong;
      }
      if (i % 50 == 0) store.setLimit(30 + i % 20);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) threads.emplace_back(work, t);
  for (std::thread& thread : threads) thread.join();
  store.loaderThread().flush();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_LE(store.total(), store.limit());
  EXPECT_EQ(store.pendingCount(), 0u);
  EXPECT_GT(loads.load(), 32);  // entries were evicted and loaded again
}

}  // namespace
