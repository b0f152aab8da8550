#pragma once

#include <algorithm>
#include <vector>

#include "system/Service.h"

namespace kvtest {

// The services a fixture acquired, released in reverse order of acquisition as far as the acquisition got: a
// set-up that stopped half-way (a failed assertion, a service that threw) releases what it holds and nothing
// else, so the next case of the program starts clean.
class AcquiredServices {
 public:
  AcquiredServices() = default;
  AcquiredServices(const AcquiredServices&) = delete;
  AcquiredServices& operator=(const AcquiredServices&) = delete;
  ~AcquiredServices() { releaseAll(); }

  template <class T>
  T& acquire() {
    T& service = System::Service<T>::acquire();
    releases_.push_back(&System::Service<T>::release);
    return service;
  }
  template <class T>
  bool holds() const {
    return std::find(releases_.begin(), releases_.end(), &System::Service<T>::release) != releases_.end();
  }
  // Releases the services acquired after T, and T itself; those before it stay.
  template <class T>
  void releaseThrough() {
    if (!holds<T>()) return;
    for (bool last = false; !last;) {
      last = releases_.back() == &System::Service<T>::release;
      releaseLast();
    }
  }
  void releaseAll() {
    while (!releases_.empty()) releaseLast();
  }

 private:
  void releaseLast() {
    void (*release)() = releases_.back();
    releases_.pop_back();
    release();
  }

  std::vector<void (*)()> releases_;
};

}  // namespace kvtest
