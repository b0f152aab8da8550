#pragma once

#include "media/gpu/BlendStateList.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/RasterizerStateList.h"
#include "media/gpu/SamplerStateList.h"
#include "media/gpu/ShaderList.h"
#include "system/Service.h"

namespace Resource {

// The process-wide drawing resources that windows, effects and the renderer share. One instance
// (System::Service), created after the Direct3D service and released before it; classes reach it through the
// mix-ins ShaderResource and ShaderStateResource rather than by parameter.
//
// Held here so far: the sampler, blend and rasterizer state lists (states made on first use) and the built-in
// shader set (every shader created at construction).
class ResourceService {
 public:
  ResourceService();
  ~ResourceService();
  ResourceService(const ResourceService&) = delete;
  ResourceService& operator=(const ResourceService&) = delete;

  static ResourceService& Get();

 private:
  // First, so the device outlives every member.
  System::ServiceRef<Media::Direct3DService> direct3D_;

 public:
  Shader::SamplerStateList samplerStates;
  Shader::BlendStateList blendStates;
  Shader::RasterizerStateList rasterizerStates;
  ShaderList shaders;
};

}  // namespace Resource
