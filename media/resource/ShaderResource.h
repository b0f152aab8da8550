#pragma once

#include "media/resource/ResourceService.h"
#include "media/resource/ResourceServiceRef.h"

namespace Resource {

// The mix-in through which drawing classes reach the built-in shader set. The held reference keeps the shared
// drawing resources alive as long as the object (and makes them on first use).
class ShaderResource {
 protected:
  ShaderResource() : shaderList(&service_->shaders) {}
  ShaderResource(const ShaderResource&) : shaderList(&service_->shaders) {}
  ShaderResource& operator=(const ShaderResource&) { return *this; }

 private:
  ResourceServiceRef service_;

 protected:
  ShaderList* shaderList;
};

}  // namespace Resource
