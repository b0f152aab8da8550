/*
 * Declares a pixel shader that holds its compiled device shader and a draw function chosen from
 * the shader's input signature. Each `draw` overload names a target, up to two sources, optional
 * constants and an optional blend state or factor, and passes them to the private `run` template.
 * Loading a shader, from code or source, replaces the current one and its draw function together.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "media/gpu/ShaderBase.h"
#include "media/gpu/ShaderCompile.h"

namespace Gpu {
class Shader;
class Buffer;
class BlendState;
class ShaderResourceView;
}  // namespace Gpu

namespace Media {

class ResourceBuffer;
class RenderBuffer;

// A pixel shader with the full-frame draw path its input signature allows.
class PixelShader : public ShaderBase, public ShaderCompile {
 public:
  using DrawFunction = std::function<void(PixelShader*, const std::shared_ptr<Gpu::BlendState>&, const float*)>;
  using ShaderBase::ShaderBase;

  void loadFromMemory(const uint32_t* code, size_t words);
  void loadFromSource(const std::string& sourceName, const std::string& text, const std::string& entryPoint);
  // Position only -> the position-only full-frame draw; position and TEXCOORD -> the textured one; else unchanged.
  void selectVertexInput(const uint32_t* code, size_t words);

  using Constants = std::shared_ptr<Gpu::Buffer>;
  using Blend = std::shared_ptr<Gpu::BlendState>;
  // Overloads without `Constants` leave whatever constant buffer is bound in slot 0, and a null
  // `Blend` draws with the replace blend state.
  void draw(ResourceBuffer& target, const Constants& constants, const Blend& blend);
  void draw(ResourceBuffer& target, ResourceBuffer& source, const Constants& constants, const Blend& blend);
  void draw(RenderBuffer& target, ResourceBuffer& source, const Constants& constants, const Blend& blend);
  void draw(RenderBuffer& target, ResourceBuffer& source, const float* blendFactor, const Blend& blend);
  void draw(ResourceBuffer& target, ResourceBuffer& source, const Blend& blend);
  void draw(RenderBuffer& target, ResourceBuffer& source);
  void draw(ResourceBuffer& target, ResourceBuffer& source0, ResourceBuffer& source1, const Blend& blend);
  void draw(RenderBuffer& target, ResourceBuffer& source0, ResourceBuffer& source1, const Blend& blend);
  void draw(RenderBuffer& target, const std::shared_ptr<Gpu::ShaderResourceView>& view, const Blend& blend);
  void draw(ResourceBuffer& target, RenderBuffer& source);

  // Empty until a load succeeds. `release` clears it whenever a load starts.
  std::shared_ptr<Gpu::Shader> shader;
  // The default does nothing, so a shader that was never loaded, or has an unsupported signature,
  // draws nothing instead of drawing without a pixel shader.
  DrawFunction drawFunction = [](PixelShader*, const Blend&, const float*) {};

 private:
  // Back to the empty state: no shader, a draw function that does nothing.
  void release();
  // Instantiated in the source file for `ResourceBuffer` and `RenderBuffer` targets, the only
  // kinds the overloads pass.
  template <class Target>
  void run(Target& target, const std::shared_ptr<Gpu::ShaderResourceView>& t0,
           const std::shared_ptr<Gpu::ShaderResourceView>& t1, const Constants& constants, const Blend& blend,
           const float* blendFactor);
};

}  // namespace Media
