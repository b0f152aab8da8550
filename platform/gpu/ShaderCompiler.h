#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/Types.h"

namespace Gpu {

// HLSL to SPIR-V at run time, with the options the build uses for the shipped shaders (cmake/KvShaders.cmake):
// Vulkan 1.3, HLSL register mapping with the layer's binding bases, HLSL packing offsets, legalisation and
// optimisation, semantic names kept for reflection, and the rasterizer-ordered resource types read as their
// read-write counterparts (see kRasterizerOrderedDefines).
class ShaderCompiler {
 public:
  struct Output {
    std::vector<uint32_t> spirv;
    std::string messages;  // errors and warnings as the compiler wrote them
  };

  // sourceName names the text in messages and is where #include "..." looks first (its folder).
  // With warningsAsErrors a warning fails the compilation. Returns kOk or kFail (messages say why).
  static Result compile(const std::string& sourceName, const std::string& text, const std::string& entryPoint,
                        ShaderStage stage, bool warningsAsErrors, Output* out);

  // The stage of a Direct3D target profile ("ps_5_0", "cs_5_0", "vs_5_0"); false for an unknown profile.
  static bool stageOfTarget(const std::string& target, ShaderStage* stage);

  // Prepended to every run-time source and passed as -D options at build time.
  static const char* const kRasterizerOrderedDefines;
};

}  // namespace Gpu
