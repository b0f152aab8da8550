#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "media/gpu/ShaderBase.h"
#include "media/gpu/ShaderCompile.h"

namespace Gpu {
class Shader;
}

namespace Media {

class ComputeShader : public ShaderBase, public ShaderCompile {
 public:
  using ShaderBase::ShaderBase;
  void loadFromMemory(const uint32_t* code, size_t words);
  void loadFromSource(const std::string& sourceName, const std::string& text, const std::string& entryPoint);
  // Binds through the cache and dispatches; resources and views are the caller's.
  void dispatch(uint32_t x, uint32_t y, uint32_t z);

  std::shared_ptr<Gpu::Shader> shader;
};

}  // namespace Media
