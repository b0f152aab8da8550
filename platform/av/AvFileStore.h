#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace Platform {

// A file's identity: its device, inode, size and modification time; empty where it cannot be read.
std::string fileIdentity(const std::string& path);

// What is learned of a file once (reading it through, say) and kept for the session by the file's identity, so that
// every reader of the file takes it: the picture and sound readers of a movie, a reader opened again after the input
// service's file cache let the file go, a reader re-created for another conversion. What is kept is bounded by memory
// (Facts::bytes()): the least recently used goes first (a reader that holds it keeps it until it lets it go).
template <class Facts>
class FileStore {
 public:
  explicit FileStore(size_t mostBytes) : mostBytes_(mostBytes) {}

  // The file's facts as kept, or those learn gives, which are then kept. A second caller for the same file while the
  // first learns waits for its facts; callers for other files go on. Where the file's identity cannot be read,
  // learn's facts are given and not kept; where learn gives null, nothing is kept and the next call tries again.
  std::shared_ptr<const Facts> get(const std::string& path,
                                   const std::function<std::shared_ptr<const Facts>()>& learn) {
    const std::string identity = fileIdentity(path);
    if (identity.empty()) return learn();
    {
      std::unique_lock<std::mutex> lock(mutex_);
      learnt_.wait(lock, [&] { return !learning_.count(identity); });
      if (auto found = byIdentity_.find(identity); found != byIdentity_.end()) {
        kept_.splice(kept_.begin(), kept_, found->second);
        return found->second->facts;
      }
      learning_.insert(identity);
    }
    std::shared_ptr<const Facts> facts;
    try {
      facts = learn();
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      learning_.erase(identity);
      learnt_.notify_all();
      throw;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    learning_.erase(identity);
    if (facts) {
      kept_.push_front({identity, facts});
      byIdentity_[identity] = kept_.begin();
      bytes_ += facts->bytes();
      trim();
    }
    learnt_.notify_all();
    return facts;
  }

  // Sets the bound and lets facts go until it is kept; forget drops every one.
  void setMostBytes(size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    mostBytes_ = bytes;
    trim();
  }
  void forget() {
    std::list<Kept> gone;  // released outside the mutex
    std::lock_guard<std::mutex> lock(mutex_);
    gone.swap(kept_);
    byIdentity_.clear();
    bytes_ = 0;
  }
  // The bytes of the facts kept now.
  size_t keptBytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
  }

 private:
  struct Kept {
    std::string identity;
    std::shared_ptr<const Facts> facts;
  };

  // Lets the least recently used facts go until the bound is kept; the caller holds the mutex.
  void trim() {
    while (bytes_ > mostBytes_ && !kept_.empty()) {
      bytes_ -= kept_.back().facts->bytes();
      byIdentity_.erase(kept_.back().identity);
      kept_.pop_back();
    }
  }

  std::mutex mutex_;
  std::condition_variable learnt_;
  std::list<Kept> kept_;  // most recently used first
  std::map<std::string, typename std::list<Kept>::iterator> byIdentity_;
  std::set<std::string> learning_;
  size_t bytes_ = 0;
  size_t mostBytes_;
};

}  // namespace Platform
