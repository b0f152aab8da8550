#pragma once

namespace Resource {

class ResourceService;

// The reference through which the mix-ins reach the shared drawing resources: counted, so that the set lives while
// any holder does (and is built on first use). Objects that the set itself owns (its noise images) are made inside
// a Borrow scope: their references point at the set without counting, or the set would keep itself alive.
class ResourceServiceRef {
 public:
  ResourceServiceRef();
  ~ResourceServiceRef();
  ResourceServiceRef(const ResourceServiceRef&);
  ResourceServiceRef& operator=(const ResourceServiceRef&) { return *this; }

  ResourceService& operator*() const { return *service_; }
  ResourceService* operator->() const { return service_; }

  // While it exists, references made on this thread borrow the set instead of counting it.
  class Borrow {
   public:
    explicit Borrow(ResourceService& service);
    ~Borrow();
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;

   private:
    ResourceService* previous_;
  };

 private:
  void take();
  ResourceService* service_ = nullptr;
  bool counted_ = false;
};

}  // namespace Resource
