/*
 * Counts or borrows the shared resource set for each reference. Each constructor, the copy
 * included, either takes the thread's borrowed pointer or acquires the service and marks itself
 * counted. Only a counted reference releases the service in its destructor.
 */
#include "media/resource/ResourceServiceRef.h"

#include "media/resource/ResourceService.h"
#include "system/Service.h"

namespace Resource {
namespace {

thread_local ResourceService* borrowed = nullptr;

}  // namespace

ResourceServiceRef::ResourceServiceRef() { take(); }

ResourceServiceRef::ResourceServiceRef(const ResourceServiceRef&) { take(); }

ResourceServiceRef::~ResourceServiceRef() {
  if (counted_) System::Service<ResourceService>::release();
}

void ResourceServiceRef::take() {
  if (borrowed) {
    service_ = borrowed;
    return;
  }
  service_ = &System::Service<ResourceService>::acquire();
  counted_ = true;
}

// Saving the previous pointer lets Borrow scopes nest on one thread.
ResourceServiceRef::Borrow::Borrow(ResourceService& service) : previous_(borrowed) { borrowed = &service; }

ResourceServiceRef::Borrow::~Borrow() { borrowed = previous_; }

}  // namespace Resource
