#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/SpirvModule.h"

namespace Media {

// Compilation of HLSL text at run time and reflection of compiled shaders.
class ShaderCompile {
 public:
  // SPIR-V of the text; target is a profile such as "ps_5_0" or "cs_5_0". Warnings fail the compilation.
  static std::vector<uint32_t> compileFromMemory(const std::string& sourceName, const std::string& text,
                                                 const std::string& entryPoint, const std::string& target);
  static Gpu::ShaderReflection getShaderReflection(const uint32_t* code, size_t words);
};

}  // namespace Media
