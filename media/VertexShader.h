#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "media/ShaderBase.h"
#include "platform/gpu/Types.h"

namespace Gpu {
class Shader;
}

namespace Media {

// A vertex shader with its input layout (elements in the order of the shader's inputs).
class VertexShader : public ShaderBase {
 public:
  using ShaderBase::ShaderBase;
  void loadFromMemory(const uint32_t* code, size_t words, const std::vector<Gpu::InputElement>& layout);

  std::shared_ptr<Gpu::Shader> shader;
};

}  // namespace Media
