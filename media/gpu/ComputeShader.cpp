/*
 * Loads a compute shader from bytecode or from HLSL compiled with the cs_5_0 profile, and
 * dispatches it through Direct3DService's bound-state cache under the context lock.
 */
#include "media/gpu/ComputeShader.h"

#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Shader.h"
#include "system/Exception.h"

namespace Media {

void ComputeShader::loadFromMemory(const uint32_t* code, size_t words) {
  shader.reset();
  // Forgetting the binding before the new shader exists makes the cache issue the next bind of
  // this same object, which would otherwise be skipped because the pointer is unchanged.
  Direct3D.forgetBinding(this);
  if (Gpu::Result r = Direct3D.device->createShader(Gpu::ShaderStage::kCompute, code, words, &shader);
      Gpu::failed(r)) {
    throw System::Exception::fromHResult("Direct3D.device->CreateComputeShader", "Media::ComputeShader::loadFromMemory",
                                         r);
  }
}

void ComputeShader::loadFromSource(const std::string& sourceName, const std::string& text,
                                   const std::string& entryPoint) {
  shader.reset();
  Direct3D.forgetBinding(this);
  std::vector<uint32_t> code = compileFromMemory(sourceName, text, entryPoint, "cs_5_0");
  loadFromMemory(code.data(), code.size());
}

void ComputeShader::dispatch(uint32_t x, uint32_t y, uint32_t z) {
  // The lock spans bind and dispatch so that no other thread can rebind the compute stage between
  // them.
  auto lock = Direct3D.lock();
  Direct3D.bindComputeShader(this);
  Direct3D.context->dispatch(x, y, z);
}

}  // namespace Media
