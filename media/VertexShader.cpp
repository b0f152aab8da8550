/*
 * Replaces the vertex shader with one the device builds from compiled code words and an input
 * layout, throwing a System::Exception carrying the device result when creation fails.
 */
#include "media/VertexShader.h"

#include "platform/gpu/Device.h"
#include "platform/gpu/Shader.h"
#include "system/Exception.h"

namespace Media {

void VertexShader::loadFromMemory(const uint32_t* code, size_t words, const std::vector<Gpu::InputElement>& layout) {
  // The old shader and its binding are dropped before the new one is built.
  shader.reset();
  Direct3D.forgetBinding(this);
  if (Gpu::Result r = Direct3D.device->createShader(Gpu::ShaderStage::kVertex, code, words, &shader, layout);
      Gpu::failed(r)) {
    throw System::Exception::fromHResult("Direct3D.device->CreateVertexShader", "Media::VertexShader::loadFromMemory",
                                         r);
  }
}

}  // namespace Media
