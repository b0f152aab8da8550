/*
 * Holds a shader's code and reflection, and on destruction drops the cached pipelines built from
 * it.
 */
#include "platform/gpu/Shader.h"

#include "platform/gpu/DeviceCore.h"
#include "platform/gpu/PipelineCache.h"

namespace Gpu {

Shader::Shader(std::shared_ptr<DeviceCore> core, uint64_t id, ShaderReflection reflection, std::vector<uint32_t> code,
               std::vector<InputElement> inputLayout, const char* name)
    : core_(std::move(core)),
      id_(id),
      reflection_(std::move(reflection)),
      code_(std::move(code)),
      inputLayout_(std::move(inputLayout)),
      name_(name) {}

Shader::~Shader() {
  // Skipped when core_ is null or the core has no pipeline cache.
  if (core_ && core_->pipelines) core_->pipelines->forget(id_);
}

}  // namespace Gpu
