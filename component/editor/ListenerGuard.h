#pragma once

#include <memory>
#include <utility>

namespace Component {

// The event service keeps its listeners for the program's life, but a window may go before it (a failed
// start-up, a test). A window binds its listeners through its guard: they run only while the window exists.
class ListenerGuard {
 public:
  template <class F>
  auto bind(F callback) const {
    return [alive = std::weak_ptr<const int>(alive_), callback = std::move(callback)](auto&&... args) mutable {
      if (alive.lock()) callback(args...);
    };
  }

 private:
  std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

}  // namespace Component
