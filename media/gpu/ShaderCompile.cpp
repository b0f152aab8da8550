/*
 * Wraps the platform shader compiler and SPIR-V parser, and turns each failure into an exception
 * reported under D3DCompile or D3DReflect.
 */
#include "media/gpu/ShaderCompile.h"

#include "platform/gpu/ShaderCompiler.h"
#include "system/Exception.h"

namespace Media {

std::vector<uint32_t> ShaderCompile::compileFromMemory(const std::string& sourceName, const std::string& text,
                                                       const std::string& entryPoint, const std::string& target) {
  constexpr const char* place = "Media::ShaderCompile::compileFromMemory";
  Gpu::ShaderStage stage;
  // An unknown profile fails before anything is compiled, with an invalid-argument result.
  if (!Gpu::ShaderCompiler::stageOfTarget(target, &stage)) {
    throw System::Exception::fromHResult("D3DCompile", place, Gpu::kInvalidArgument);
  }
  // The text ends at its terminating zero: whatever a script's buffer holds after it is not source.
  const std::string source(text.c_str());
  Gpu::ShaderCompiler::Output out;
  if (Gpu::failed(Gpu::ShaderCompiler::compile(sourceName, source, entryPoint, stage, true, &out))) {
    // Compiler messages become the exception text; when there are none, a generic failure result
    // is thrown instead.
    if (out.messages.empty()) throw System::Exception::fromHResult("D3DCompile", place, Gpu::kFail);
    throw System::Exception::fromMessage(place, "D3DCompile() failed", out.messages.c_str());
  }
  return out.spirv;
}

Gpu::ShaderReflection ShaderCompile::getShaderReflection(const uint32_t* code, size_t words) {
  Gpu::SpirvModule module;
  // Code that does not parse as a module throws invalid-argument rather than yielding an empty
  // reflection.
  if (!module.parse(code, words)) {
    throw System::Exception::fromHResult("D3DReflect", "Media::ShaderCompile::getShaderReflection",
                                         Gpu::kInvalidArgument);
  }
  return module.reflect();
}

}  // namespace Media
