#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "system/SyncEvent.h"
#include "system/WorkerThread.h"

namespace System {

// A least-recently-used store of shared values bounded by the total size of its entries, with a loader thread
// of its own ("PreLoadCache"), at most one load in flight per key and any number of threads waiting for it.
// Readers ask with get and wait; the pre-input pass asks for the same keys earlier with preload, so that the
// loader decodes ahead of use.
//
// A key is pending while a load of it is in flight or promised: a get or preload with a loader posts the load;
// claim promises that the caller will put the value (or abandon the key) itself, as the scene sources do, whose
// values the render workers make. A get without a loader never makes a key pending: it waits for a promised
// value, and returns empty at once when nobody is loading the key, so no reader waits on a key that nobody
// will put.
template <class Key, class Value, class Hash = std::hash<Key>>
class PreLoadCache {
 public:
  using ValuePtr = std::shared_ptr<Value>;
  using Loader = std::function<void()>;

  // The event that the waiters of one key share, and the value a put gave it. The event is never reset.
  class LoadTask {
   public:
    Sync::Event event;
    ValuePtr value;
  };

  // queueBound 0: the loader's queue is unbounded; otherwise producers wait while that many loads are queued.
  PreLoadCache(uint64_t limit, uint32_t queueBound) : limit_(limit) {
    if (queueBound != 0) thread_.bound.setMax(queueBound);
  }
  ~PreLoadCache() { stop(); }
  PreLoadCache(const PreLoadCache&) = delete;
  PreLoadCache& operator=(const PreLoadCache&) = delete;

  // The value of the key, waiting for its load: loaded with the loader on a miss (its posting thread may wait
  // for room in the loader's queue), or only waited for when the key is pending without one. Empty when the
  // load failed, the cache stopped, or (without a loader) nobody loads the key.
  ValuePtr get(const Key& key, const Loader& loader) {
    std::shared_ptr<LoadTask> task;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (ValuePtr value = hitLocked(key)) return value;
      if (auto found = pending_.find(key); found != pending_.end()) {
        task = found->second;
      } else {
        if (!loader || stopped_) return {};
        task = std::make_shared<LoadTask>();
        pending_.emplace(key, task);
        lock.unlock();
        postLoad(key, loader);
      }
    }
    task->event.wait();
    return task->value;
  }

  // As get for a caller that makes the value itself: a hit, or the value of a load in flight (waited for), with
  // false; on a miss the key becomes pending and the result is empty with true: the caller must put the key or
  // abandon it.
  std::pair<ValuePtr, bool> claim(const Key& key) {
    std::shared_ptr<LoadTask> task;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (ValuePtr value = hitLocked(key)) return {value, false};
      if (auto found = pending_.find(key); found != pending_.end()) {
        task = found->second;
      } else {
        if (stopped_) return {{}, false};
        pending_.emplace(key, std::make_shared<LoadTask>());
        return {{}, true};
      }
    }
    task->event.wait();
    return {task->value, false};
  }

  // Gives up a claimed key: its waiters receive an empty value. Nothing when the key is not pending.
  void abandon(const Key& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    completeLocked(key, nullptr);
  }

  // Makes sure the key is stored or being loaded, without waiting. A stored entry keeps its place.
  void preload(const Key& key, const Loader& loader) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopped_ || map_.count(key) != 0 || pending_.count(key) != 0) return;
      pending_.emplace(key, std::make_shared<LoadTask>());
    }
    postLoad(key, loader);
  }

  // Stores the value (replacing a stored one) and wakes the key's waiters; an empty value is ignored.
  void put(const Key& key, ValuePtr value, uint64_t size = 1) {
    if (!value) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto found = map_.find(key); found != map_.end()) {
      total_ -= found->second->size;
      list_.erase(found->second);
      map_.erase(found);
    }
    list_.push_front(Entry{size, value, key});
    map_.emplace(key, list_.begin());
    total_ += size;
    trim();
    completeLocked(key, std::move(value));
  }

  // Drops least-recently-used entries while the total exceeds the limit. The caller holds the mutex.
  void trim() {
    while (total_ > limit_ && !list_.empty()) {
      Entry& last = list_.back();
      total_ -= last.size;
      map_.erase(last.key);
      list_.pop_back();
    }
  }

  // Drops every stored entry whose key satisfies the predicate; pending loads stay. The caller holds the mutex.
  void clearIf(const std::function<bool(const Key&)>& predicate) {
    if (!predicate) throw std::bad_function_call();
    for (auto it = map_.begin(); it != map_.end();) {
      if (predicate(it->first)) {
        total_ -= it->second->size;
        list_.erase(it->second);
        it = map_.erase(it);
      } else {
        ++it;
      }
    }
  }

  void setLimit(uint64_t limit) {
    std::lock_guard<std::mutex> lock(mutex_);
    limit_ = limit;
    trim();
  }

  // Drops every stored entry; pending loads stay. For the discard-cache command, which has flushed the loader
  // and keeps every reader away through the edit lock.
  void clearAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    map_.clear();
    list_.clear();
    total_ = 0;
  }

  // Stops the loader (queued loads never run) and releases every waiter with an empty value. Final.
  void stop() {
    thread_.stop();
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    for (auto& [key, task] : pending_) task->event.set();
    pending_.clear();
  }

  std::mutex& mutex() { return mutex_; }
  Worker::WorkerThread& loaderThread() { return thread_; }

  // Bookkeeping, read under the mutex.
  uint64_t total() {
    std::lock_guard<std::mutex> lock(mutex_);
    return total_;
  }
  uint64_t limit() {
    std::lock_guard<std::mutex> lock(mutex_);
    return limit_;
  }
  size_t entryCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return list_.size();
  }
  size_t pendingCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.size();
  }
  // The stored keys, most recently used first.
  std::vector<Key> keys() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Key> out;
    for (const Entry& entry : list_) out.push_back(entry.key);
    return out;
  }

 private:
  struct Entry {
    uint64_t size;
    ValuePtr value;
    Key key;
  };

  ValuePtr hitLocked(const Key& key) {
    auto found = map_.find(key);
    if (found == map_.end()) return {};
    if (found->second != list_.begin()) list_.splice(list_.begin(), list_, found->second);
    return found->second->value;
  }

  void completeLocked(const Key& key, ValuePtr value) {
    auto found = pending_.find(key);
    if (found == pending_.end()) return;
    found->second->value = std::move(value);
    found->second->event.set();
    pending_.erase(found);
  }

  // Outside the mutex: with a bounded queue the posting thread may wait for room.
  void postLoad(const Key& key, const Loader& loader) {
    thread_.addTask(0, [this, key, loader] {
      try {
        if (loader) loader();
      } catch (...) {
        // A failed load leaves the key absent; its waiters are released below.
      }
      std::lock_guard<std::mutex> lock(mutex_);
      completeLocked(key, nullptr);
    });
    // A stopped loader drops the job: nobody would complete the key.
    if (!thread_.isRunning()) abandon(key);
  }

  Worker::WorkerThread thread_{"PreLoadCache"};
  std::mutex mutex_;
  std::unordered_map<Key, std::shared_ptr<LoadTask>, Hash> pending_;
  std::list<Entry> list_;
  std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> map_;
  uint64_t limit_;
  uint64_t total_ = 0;
  bool stopped_ = false;
};

}  // namespace System
