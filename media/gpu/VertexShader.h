#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "media/gpu/ShaderBase.h"
#include "media/gpu/ShaderCompile.h"
#include "platform/gpu/Types.h"

namespace Gpu {
class Shader;
}

namespace Media {

// A vertex shader with the input layout derived from its own signature.
class VertexShader : public ShaderBase, public ShaderCompile {
 public:
  using ShaderBase::ShaderBase;

  // Replaces the shader, then builds its input layout from the same code.
  void loadFromMemory(const uint32_t* code, size_t words);
  // One element per input of the shader's signature, in signature order, each following the previous one in
  // vertex slot 0; the format from the input's component count and type (a four-component POSITION or NORMAL is
  // fed three floats, the fourth supplied as 1). The layer keeps the layout with the shader object, so the shader
  // is made again with it.
  void createInputLayout(const uint32_t* code, size_t words);
  // The element format of an input (DXGI code; 0 for an input no vertex format can feed).
  static int inputFormat(const Gpu::ShaderInput& input);

  std::shared_ptr<Gpu::Shader> shader;
  std::vector<Gpu::InputElement> inputLayout;
};

}  // namespace Media
