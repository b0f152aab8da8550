#include "media/resource/ResourceService.h"

#include "system/Exception.h"

namespace Resource {

ResourceService::ResourceService() : shaders(*direct3D_) {}

ResourceService::~ResourceService() = default;

ResourceService& ResourceService::Get() {
  ResourceService* service = System::Service<ResourceService>::get();
  if (!service) throw System::Exception::fromMessage("Resource::ResourceService::Get", "service not acquired.");
  return *service;
}

}  // namespace Resource
