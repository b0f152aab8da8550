#pragma once

#include <atomic>
#include <mutex>

namespace System {

// The service pattern: one process-wide instance per class, created by the first acquisition and deleted by
// the last release. The program entry acquires services in a fixed order and releases them in reverse; the
// services that start worker threads come after those the workers use.
//
// The mutex is held only while the instance is created (its constructor takes other locks: the GPU context's,
// other services' mutexes) and while the last release decides to delete it. A living service is acquired and
// released by its count alone, so a thread that holds such a lock (a drawing worker under the GPU lock) never
// waits for the mutex of a service that lives: the only order of the two is the mutex, then the locks the
// constructor takes.
template <class T>
class Service {
 public:
  static T& acquire() {
    for (int n = count().load(std::memory_order_acquire); n > 0;) {
      if (count().compare_exchange_weak(n, n + 1, std::memory_order_acquire)) return *instance().load();
    }
    std::lock_guard<std::recursive_mutex> lock(mutex());
    if (count().load() == 0) {
      instance().store(new T());  // a throwing constructor leaves the count at 0
    }
    count().fetch_add(1, std::memory_order_release);
    return *instance().load();
  }

  static void release() {
    for (int n = count().load(std::memory_order_acquire); n > 1;) {
      if (count().compare_exchange_weak(n, n - 1, std::memory_order_acq_rel)) return;
    }
    // Perhaps the last reference: decided under the mutex, against an acquisition that would create anew.
    T* doomed = nullptr;
    {
      std::lock_guard<std::recursive_mutex> lock(mutex());
      if (count().load() == 0) return;
      if (count().fetch_sub(1, std::memory_order_acq_rel) == 1) doomed = instance().exchange(nullptr);
    }
    delete doomed;
  }

  // The instance, or null while nobody holds it.
  static T* get() { return instance().load(); }
  static int references() { return count().load(); }

 private:
  static std::atomic<T*>& instance() {
    static std::atomic<T*> value{nullptr};
    return value;
  }
  static std::atomic<int>& count() {
    static std::atomic<int> value{0};
    return value;
  }
  static std::recursive_mutex& mutex() {
    static std::recursive_mutex value;
    return value;
  }
};

// A held reference to a service for the lifetime of its owner: the base of the service mix-ins.
template <class T>
class ServiceRef {
 public:
  ServiceRef() : service_(&Service<T>::acquire()) {}
  ~ServiceRef() { Service<T>::release(); }
  ServiceRef(const ServiceRef&) : service_(&Service<T>::acquire()) {}
  ServiceRef& operator=(const ServiceRef&) { return *this; }

  T& operator*() const { return *service_; }
  T* operator->() const { return service_; }
  T& get() const { return *service_; }

 private:
  T* service_;
};

}  // namespace System
