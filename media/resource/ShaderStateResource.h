#pragma once

#include "media/resource/ResourceService.h"
#include "media/resource/ResourceServiceRef.h"

namespace Resource {

// The mix-in through which drawing classes reach the sampler, blend and rasterizer state lists.
class ShaderStateResource {
 protected:
  ShaderStateResource() { take(); }
  ShaderStateResource(const ShaderStateResource&) { take(); }
  ShaderStateResource& operator=(const ShaderStateResource&) { return *this; }

 private:
  void take() {
    samplerStateList = &service_->samplerStates;
    blendStateList = &service_->blendStates;
    rasterizerStateList = &service_->rasterizerStates;
  }
  ResourceServiceRef service_;

 protected:
  Shader::SamplerStateList* samplerStateList = nullptr;
  Shader::BlendStateList* blendStateList = nullptr;
  Shader::RasterizerStateList* rasterizerStateList = nullptr;
};

}  // namespace Resource
