/*
 * Adds a glow around over-bright parts of the frame. createShareResource builds the two blur
 * shaders and their 16-byte constant block once, and shareResource copies that pointer from the
 * prototype. controlVideo extracts highlights into A, then blurs A at widening radii, adding A
 * onto the frame after each stage with a factor blend.
 */
#include "effects/camera/CameraLightBloom.h"

#include <cmath>

#include "effects/BuiltInShader.h"
#include "effects/EffectShaders.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "platform/gpu/Context.h"
#include "render/RenderContext.h"
#include "render/VideoRenderContext.h"

namespace Effect {

CameraLightBloom::CameraLightBloom() : EffectBase(kName, kFilter, kCamera, kCameraControl, L"カメラ制御") {}

std::shared_ptr<EffectBase> CameraLightBloom::createInstance() { return std::make_shared<CameraLightBloom>(); }

void CameraLightBloom::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->blurX.loadFromMemory(Shaders::BloomBlurX_ps.data(), Shaders::BloomBlurX_ps.size());
  common->blurY.loadFromMemory(Shaders::BloomBlurY_ps.data(), Shaders::BloomBlurY_ps.size());
  Media::ConstantBufferCommon::create(common->constant0, nullptr, 16);
  common_ = std::move(common);
}

void CameraLightBloom::shareResource(EffectBase* prototype) {
  common_ = dynamic_cast<CameraLightBloom&>(*prototype).common_;
}

void CameraLightBloom::controlVideo(Render::VideoRenderContext& context) {
  // Without shared resources or a frame texture, the frame is left as it is.
  if (!common_ || context.renderBuffer == nullptr || !context.renderBuffer->texture) return;
  const float k = static_cast<float>(strength.getValue(context) * 0.01);
  const auto r = static_cast<int32_t>(Render::RenderContext::nearest(spread.getValue(context)));
  // Zero strength or a spread that rounds to 0 leaves the frame untouched.
  if (!(k > 0.0f) || r <= 0) return;
  Media::RenderBuffer& frame = *context.renderBuffer;
  Media::Direct3DService& d3d = Media::Direct3DService::Get();
  auto lock = d3d.lock();

  // The parts brighter than 1 (the frame is floating point), extracted into A.
  auto a = std::make_unique<Media::ResourceBuffer>(frame.width, frame.height);
  {
    std::unique_ptr<Media::ResourceBuffer> picture = frame.createResourceBuffer(true);
    const float highlight[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    Media::ConstantBufferCommon::update(shaderList->constantBuffer, highlight);
    shaderList->pixelShader(BuiltInShader::kHighlightExtract).draw(*a, *picture, shaderList->constantBuffer, nullptr);
  }
  auto b = std::make_unique<Media::ResourceBuffer>(a->width, a->height);
  // Spread 400 at strength 100 gives s = 400 * 1 / 800 = 0.5 for each of the four adds.
  const float s = static_cast<float>(r) * k / 800.0f;
  const float factor[4] = {s, s, s, s};

  // A separable box blur of width 2n + 1 that leaves its result in A.
  const auto blur = [&](int32_t n) {
    // For r below 16 the first two blurs are skipped.
    if (n == 0) return;
    struct {
      int32_t range;
      float divive;
      float unused[2];
    } block{n, 1.0f / static_cast<float>(2 * n + 1), {0, 0}};
    Media::ConstantBufferCommon::update(common_->constant0, &block);
    // The x pass writes B, and the y pass writes back into A, so A holds the result.
    common_->blurX.draw(*b, *a, common_->constant0, nullptr);
    common_->blurY.draw(*a, *b, common_->constant0, nullptr);
  };
  const auto add = [&] {
    shaderList->pixelShader(BuiltInShader::kCopy)
        .draw(frame, *a, factor, blendStateList->get(Shader::BlendStateList::kFactorAdd));
  };
  // Each blur works on the previous A, so the halo widens cumulatively; r = 400 gives radii 25,
  // 25, 50, 100 and 200.
  blur(r / 16);
  blur(r / 16);
  add();
  blur(r / 8);
  add();
  blur(r / 4);
  add();
  blur(r / 2);
  add();
}

}  // namespace Effect
