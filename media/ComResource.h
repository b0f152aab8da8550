#pragma once

#include <functional>
#include <memory>

#include "system/Exception.h"

namespace Media {

// The name a holder gives itself in its error place; each resource type of the system names its own.
template <class T>
struct ComResourceName {
  static constexpr const char* kPlace = "Media::ComResource::createResource";
};

// The holder of one GPU or drawing resource that is made on first use by its generator, so that shared
// resources can be declared long before the device needs them. No lock: each holder is used by one thread at a
// time, or filled before the threads that share it start.
template <class T>
class ComResource {
 public:
  using Generator = std::function<void(std::shared_ptr<T>*)>;

  ComResource() = default;
  explicit ComResource(Generator g) : generator(std::move(g)) {}

  // The resource, made by the generator on the first call. A generator that fails leaves the holder empty, so the
  // next call tries again.
  const std::shared_ptr<T>& createResource() {
    if (resource) return resource;
    Generator copy = generator;
    if (!copy) throw System::Exception::fromMessage(ComResourceName<T>::kPlace, "resource generator not set.");
    copy(&resource);
    return resource;
  }
  const std::shared_ptr<T>& get() { return createResource(); }

  std::shared_ptr<T> resource;
  Generator generator;
};

}  // namespace Media
