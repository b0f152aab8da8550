#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace Cache {

// The promise of a claimed key (PreLoadCache::claim): the render that makes the value puts it through the
// guard; a guard that goes without a put (the render failed, was cancelled or never ran) gives the key up, so
// the key's waiters are released with an empty value instead of waiting for ever.
template <class Store, class Key>
class ClaimGuard {
 public:
  ClaimGuard(Store& store, Key key) : store_(store), key_(std::move(key)) {}
  ~ClaimGuard() {
    if (!done_) store_.abandon(key_);
  }
  ClaimGuard(const ClaimGuard&) = delete;
  ClaimGuard& operator=(const ClaimGuard&) = delete;

  template <class Value>
  void put(std::shared_ptr<Value> value, uint64_t size) {
    if (!value) return;
    store_.put(key_, std::move(value), size);
    done_ = true;
  }

 private:
  Store& store_;
  Key key_;
  bool done_ = false;
};

}  // namespace Cache
