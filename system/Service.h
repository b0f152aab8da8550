#pragma once

#include <mutex>

namespace System {

// The service pattern: one process-wide instance per class, created by the first acquisition and deleted by
// the last release. The program entry acquires services in a fixed order and releases them in reverse.
template <class T>
class Service {
 public:
  static T& acquire() {
    std::lock_guard<std::recursive_mutex> lock(mutex());
    if (count() == 0) {
      instance() = new T();  // a throwing constructor leaves the count at 0
    }
    ++count();
    return *instance();
  }

  static void release() {
    T* doomed = nullptr;
    {
      std::lock_guard<std::recursive_mutex> lock(mutex());
      if (count() == 0) return;
      if (--count() == 0) {
        doomed = instance();
        instance() = nullptr;
      }
    }
    delete doomed;
  }

  // The instance, or null while nobody holds it.
  static T* get() { return instance(); }
  static int references() { return count(); }

 private:
  static T*& instance() {
    static T* value = nullptr;
    return value;
  }
  static int& count() {
    static int value = 0;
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
