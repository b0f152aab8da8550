#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "system/SyncEvent.h"
#include "system/WorkerThread.h"

namespace Plugin {

// The export's preloading store of one kind of value, keyed by frame number: a least-recently-used list whose
// limit counts entries (every entry weighs 1), one background loader thread ("PreLoadCache") and one load in
// flight per key that any number of askers wait for. A loader runs on the loader thread and stores its value
// with put; one that stores nothing (or throws) wakes its waiters with an empty value.
template <class Value>
class OutputPreLoadCache {
 public:
  using Key = int32_t;
  using Loader = std::function<void()>;

  OutputPreLoadCache(uint64_t limit, uint32_t queueBound) : limit_(limit) {
    if (queueBound != 0) thread_.bound.setMax(queueBound);
  }
  ~OutputPreLoadCache() { stop(); }
  OutputPreLoadCache(const OutputPreLoadCache&) = delete;
  OutputPreLoadCache& operator=(const OutputPreLoadCache&) = delete;

  // The stored value, or the value of the load that this call starts or joins; waits for it. Empty when the
  // load failed or the cache stopped.
  std::shared_ptr<Value> get(Key key, const Loader& loader) {
    std::shared_ptr<LoadTask> task;
    {
      std::unique_lock lock(mutex_);
      if (auto found = index_.find(key); found != index_.end()) {
        if (found->second != entries_.begin()) entries_.splice(entries_.begin(), entries_, found->second);
        return found->second->value;
      }
      bool added = false;
      task = pending(key, added);
      if (added) {
        if (!loader) return {};
        lock.unlock();
        post(key, loader);
      }
    }
    task->event.wait();
    return task->value;
  }

  // Makes sure the key is stored or being loaded; never waits for the load.
  void preload(Key key, const Loader& loader) {
    {
      std::lock_guard lock(mutex_);
      if (index_.count(key)) return;
      bool added = false;
      pending(key, added);
      if (!added) return;
    }
    post(key, loader);
  }

  // Stores a value (most recently used) and wakes the key's waiters; an empty value is ignored.
  void put(Key key, std::shared_ptr<Value> value, uint64_t = 1) {
    if (!value) return;
    std::lock_guard lock(mutex_);
    if (auto found = index_.find(key); found != index_.end()) {
      entries_.erase(found->second);
      index_.erase(found);
    }
    entries_.push_front(Entry{key, value});
    index_[key] = entries_.begin();
    trim();
    if (auto waiting = pending_.find(key); waiting != pending_.end()) {
      waiting->second->value = std::move(value);
      waiting->second->event.set();
      pending_.erase(waiting);
    }
  }

  // The number of entries kept; the least recently used go at once.
  void setLimit(uint64_t limit) {
    std::lock_guard lock(mutex_);
    limit_ = limit;
    trim();
  }

  // Drops every stored entry; pending loads stay.
  void clearAll() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    index_.clear();
  }

  // Ends the loader thread and wakes every waiter with an empty value.
  void stop() {
    thread_.stop();
    std::lock_guard lock(mutex_);
    for (auto& [key, task] : pending_) task->event.set();
    pending_.clear();
  }

  Worker::WorkerThread& loaderThread() { return thread_; }
  size_t entryCount() {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

 private:
  struct LoadTask {
    Sync::Event event;
    std::shared_ptr<Value> value;
  };
  struct Entry {
    Key key;
    std::shared_ptr<Value> value;
  };

  // The key's pending load, made when there is none (added then true). Under the mutex.
  std::shared_ptr<LoadTask> pending(Key key, bool& added) {
    auto [it, inserted] = pending_.try_emplace(key);
    if (inserted) it->second = std::make_shared<LoadTask>();
    added = inserted;
    return it->second;
  }

  void post(Key key, const Loader& loader) {
    thread_.addTask(0, [this, key, loader] {
      try {
        loader();
      } catch (const std::exception&) {
        // Built exceptions are logged where they are made; the waiters get nothing.
      }
      std::lock_guard lock(mutex_);
      if (auto waiting = pending_.find(key); waiting != pending_.end()) {
        waiting->second->event.set();
        pending_.erase(waiting);
      }
    });
  }

  // Under the mutex.
  void trim() {
    while (entries_.size() > limit_ && !entries_.empty()) {
      index_.erase(entries_.back().key);
      entries_.pop_back();
    }
  }

  Worker::WorkerThread thread_{"PreLoadCache"};
  std::mutex mutex_;
  std::unordered_map<Key, std::shared_ptr<LoadTask>> pending_;
  std::list<Entry> entries_;
  std::unordered_map<Key, typename std::list<Entry>::iterator> index_;
  uint64_t limit_;
};

}  // namespace Plugin
