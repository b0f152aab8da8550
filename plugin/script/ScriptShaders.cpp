/*
 * Installs the compilers that script effects use for shader blocks, one for the pixel stage and
 * one for the compute stage. Each compiles the block text through the GPU layer's compiler into a
 * vector of code words, then loads those words into a new shader object that it returns as a
 * shared pointer.
 */
#include "plugin/script/ScriptShaders.h"

#include <memory>
#include <string>
#include <vector>

#include "effect/script/ScriptEffect.h"
#include "media/gpu/ComputeShader.h"
#include "media/gpu/PixelShader.h"
#include "platform/gpu/ShaderCompiler.h"
#include "system/Exception.h"

namespace Plugin {
namespace {

constexpr const char* kPlace = "Plugin::ScriptShaders::compile";

// Script shaders are the user's text: warnings are the user's business, only errors refuse a block.
std::vector<uint32_t> compile(const std::string& sourceName, const std::string& text, const std::string& entryPoint,
                              Gpu::ShaderStage stage) {
  Gpu::ShaderCompiler::Output out;
  if (Gpu::failed(Gpu::ShaderCompiler::compile(sourceName, text, entryPoint, stage, false, &out))) {
    // A failure that produces no messages throws with the generic failure code; otherwise the
    // exception carries the compiler's messages.
    if (out.messages.empty()) throw System::Exception::fromHResult("D3DCompile", kPlace, Gpu::kFail);
    throw System::Exception::fromMessage(kPlace, "D3DCompile() failed", out.messages.c_str());
  }
  return out.spirv;
}

}  // namespace

void ScriptShaders::install() {
  Effect::ScriptEffect::ShaderCompiler compiler;
  // Every call compiles the text again and returns a new shader, because nothing is cached here. A
  // compile error propagates out to whoever called the compiler.
  compiler.pixel = [](const std::string& sourceName, const std::string& text, const std::string& entryPoint) {
    const std::vector<uint32_t> code = compile(sourceName, text, entryPoint, Gpu::ShaderStage::kPixel);
    auto shader = std::make_shared<Media::PixelShader>();
    shader->loadFromMemory(code.data(), code.size());
    return shader;
  };
  compiler.compute = [](const std::string& sourceName, const std::string& text, const std::string& entryPoint) {
    const std::vector<uint32_t> code = compile(sourceName, text, entryPoint, Gpu::ShaderStage::kCompute);
    auto shader = std::make_shared<Media::ComputeShader>();
    shader->loadFromMemory(code.data(), code.size());
    return shader;
  };
  // The pair is moved into the static setter of the script effect.
  Effect::ScriptEffect::setShaderCompiler(std::move(compiler));
}

}  // namespace Plugin
