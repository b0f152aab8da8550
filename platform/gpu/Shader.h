#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/SpirvModule.h"
#include "platform/gpu/Types.h"

namespace Gpu {

class DeviceCore;

// A vertex, pixel or compute shader: its SPIR-V (semantic decorations removed, vertex bindings moved to their
// range), what reflection found, a vertex shader's input layout and, for a shipped shader, its name. Pipelines are
// made from it on first use.
class Shader {
 public:
  Shader(std::shared_ptr<DeviceCore> core, uint64_t id, ShaderReflection reflection, std::vector<uint32_t> code,
         std::vector<InputElement> inputLayout, const char* name = nullptr);
  ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  ShaderStage stage() const { return reflection_.stage; }
  uint64_t id() const { return id_; }
  const ShaderReflection& reflection() const { return reflection_; }
  const std::vector<uint32_t>& code() const { return code_; }
  const std::vector<InputElement>& inputLayout() const { return inputLayout_; }
  // The shipped shader's file name (ShaderNames); null for one compiled at run time.
  const char* name() const { return name_; }

 private:
  std::shared_ptr<DeviceCore> core_;
  uint64_t id_;
  ShaderReflection reflection_;
  std::vector<uint32_t> code_;
  std::vector<InputElement> inputLayout_;
  const char* name_;
};

}  // namespace Gpu
