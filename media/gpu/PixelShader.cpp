/*
 * Loads pixel shaders and draws full-frame passes with them. Loading creates the device shader and
 * then reads its input signature through reflection to choose a draw function: a position-only
 * quad, a textured quad, or nothing. Every `draw` overload goes through `run`, which binds the
 * constants, the render target and up to two texture views, calls the chosen draw function, and
 * then unbinds the views and targets. The draw function binds the rasterizer, blend and vertex
 * state on the device and draws the matching quad.
 */
#include "media/gpu/PixelShader.h"

#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "media/gpu/VertexShader.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Shader.h"
#include "platform/gpu/ShaderResourceView.h"
#include "system/Exception.h"

namespace Media {
namespace {

// Binds the states and the full-frame vertex shader through the cache, then draws the quad. The shared drawing
// resources are held for the draw, so a draw made before anyone acquired them still finds them.
void fullFrame(PixelShader* ps, const PixelShader::Blend& blend, const float* factor, bool textured) {
  Direct3DService& d3d = Direct3DService::Get();
  System::ServiceRef<Resource::ResourceService> resources;
  Resource::ShaderList& shaders = resources->shaders;
  auto lock = d3d.lock();
  d3d.bindRasterizerState(resources->rasterizerStates.get(Shader::RasterizerStateList::kSolid));
  // A null blend state falls back to the replace blend state.
  d3d.bindBlendState(blend ? blend : resources->blendStates.get(Shader::BlendStateList::kReplace), factor);
  d3d.bindVertexShader(textured ? &shaders.texturedVertexShader : &shaders.positionVertexShader);
  d3d.bindPixelShader(ps);
  d3d.drawVertexBuffer(textured ? shaders.texturedQuad : shaders.positionQuad);
}

}  // namespace

// `release` runs first, so if creation throws, the shader is left empty with a draw function that
// does nothing.
void PixelShader::loadFromMemory(const uint32_t* code, size_t words) {
  release();
  if (Gpu::Result r = Direct3D.device->createShader(Gpu::ShaderStage::kPixel, code, words, &shader); Gpu::failed(r)) {
    throw System::Exception::fromHResult("Direct3D.device->CreatePixelShader", "Media::PixelShader::loadFromMemory", r);
  }
  selectVertexInput(code, words);
}

// If compilation throws, the empty state set by `release` remains and no earlier shader is left in
// place. `loadFromMemory` calls `release` again, which does no harm.
void PixelShader::loadFromSource(const std::string& sourceName, const std::string& text, const std::string& entryPoint) {
  release();
  std::vector<uint32_t> code = compileFromMemory(sourceName, text, entryPoint, "ps_5_0");
  loadFromMemory(code.data(), code.size());
}

void PixelShader::selectVertexInput(const uint32_t* code, size_t words) {
  Gpu::ShaderReflection reflection = getShaderReflection(code, words);
  // The compiler drops inputs a shader never reads and folds semantic letter case, so the signature is judged
  // by what remains: no input but the position -> position only; one TEXCOORD input (any index) beside an
  // optional position -> textured.
  int positions = 0, texcoords = 0, others = 0;
  for (const Gpu::ShaderInput& i : reflection.inputs) {
    // Trailing digits are stripped, so `TEXCOORD0` and `TEXCOORD3` both count as `TEXCOORD`.
    // `SV_POSITION` is compared unstripped.
    std::string s = i.semantic;
    while (!s.empty() && s.back() >= '0' && s.back() <= '9') s.pop_back();
    if (i.builtIn && i.semantic == "SV_POSITION" && i.isFloat) ++positions;
    else if (!i.builtIn && s == "TEXCOORD" && i.isFloat) ++texcoords;
    else ++others;
  }
  // Any other input, or two or more `TEXCOORD` inputs, leaves `drawFunction` as it was. After
  // `loadFromMemory` that is the do-nothing function set by `release`, so such a shader draws
  // nothing.
  if (others == 0 && texcoords == 0) {
    drawFunction = [](PixelShader* ps, const Blend& blend, const float* factor) { fullFrame(ps, blend, factor, false); };
  } else if (others == 0 && texcoords == 1) {
    drawFunction = [](PixelShader* ps, const Blend& blend, const float* factor) { fullFrame(ps, blend, factor, true); };
  }
}

// An empty shader must not draw: a pass without a pixel shader leaves the target's content undefined.
void PixelShader::release() {
  shader.reset();
  drawFunction = [](PixelShader*, const Blend&, const float*) {};
  // Also clears whatever binding of this shader Direct3D keeps, so a later bind of this object is
  // not skipped as already bound.
  Direct3D.forgetBinding(this);
}

template <class Target>
void PixelShader::run(Target& target, const std::shared_ptr<Gpu::ShaderResourceView>& t0,
                      const std::shared_ptr<Gpu::ShaderResourceView>& t1, const Constants& constants,
                      const Blend& blend, const float* blendFactor) {
  // The lock covers everything from binding through unbinding, so other threads never see this
  // pass's state half set.
  auto lock = Direct3D.lock();
  Gpu::Context& c = *Direct3D.context;
  if (constants) c.setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &constants);
  Direct3D.setRenderTarget(target);
  std::shared_ptr<Gpu::ShaderResourceView> views[2] = {t0, t1};
  // A second view alone still binds two slots, with slot 0 null. The same count is used to clear
  // the slots afterwards.
  uint32_t count = t1 ? 2 : (t0 ? 1 : 0);
  if (count) c.setShaderResources(Gpu::ShaderStage::kPixel, 0, count, views);
  drawFunction(this, blend, blendFactor);
  // Views and the render target are unbound after the draw, so a later pass that renders into one
  // of these textures does not find it still bound as an input.
  if (count) {
    std::shared_ptr<Gpu::ShaderResourceView> none[2];
    c.setShaderResources(Gpu::ShaderStage::kPixel, 0, count, none);
  }
  c.setRenderTargets(0, nullptr);
}

void PixelShader::draw(ResourceBuffer& target, const Constants& constants, const Blend& blend) {
  run(target, nullptr, nullptr, constants, blend, nullptr);
}
void PixelShader::draw(ResourceBuffer& target, ResourceBuffer& source, const Constants& constants, const Blend& blend) {
  // The view made here lives until the call returns, which covers the whole draw.
  run(target, source.createShaderResourceView(), nullptr, constants, blend, nullptr);
}
void PixelShader::draw(RenderBuffer& target, ResourceBuffer& source, const Constants& constants, const Blend& blend) {
  run(target, source.createShaderResourceView(), nullptr, constants, blend, nullptr);
}
void PixelShader::draw(RenderBuffer& target, ResourceBuffer& source, const float* blendFactor, const Blend& blend) {
  run(target, source.createShaderResourceView(), nullptr, nullptr, blend, blendFactor);
}
void PixelShader::draw(ResourceBuffer& target, ResourceBuffer& source, const Blend& blend) {
  run(target, source.createShaderResourceView(), nullptr, nullptr, blend, nullptr);
}
void PixelShader::draw(RenderBuffer& target, ResourceBuffer& source) {
  run(target, source.createShaderResourceView(), nullptr, nullptr, nullptr, nullptr);
}
void PixelShader::draw(ResourceBuffer& target, ResourceBuffer& source0, ResourceBuffer& source1, const Blend& blend) {
  run(target, source0.createShaderResourceView(), source1.createShaderResourceView(), nullptr, blend, nullptr);
}
void PixelShader::draw(RenderBuffer& target, ResourceBuffer& source0, ResourceBuffer& source1, const Blend& blend) {
  run(target, source0.createShaderResourceView(), source1.createShaderResourceView(), nullptr, blend, nullptr);
}
void PixelShader::draw(RenderBuffer& target, const std::shared_ptr<Gpu::ShaderResourceView>& view, const Blend& blend) {
  run(target, view, nullptr, nullptr, blend, nullptr);
}
void PixelShader::draw(ResourceBuffer& target, RenderBuffer& source) {
  run(target, source.createShaderResourceView(), nullptr, nullptr, nullptr, nullptr);
}

}  // namespace Media
