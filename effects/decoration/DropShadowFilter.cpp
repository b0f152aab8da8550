/*
 * Makes a shadow from the object's silhouette and either merges it beneath the object in a larger
 * image or sends it out as a separate drawing before the object. The shadow is a clone filled with
 * the colour at the given density. When spread is positive it goes through the shared blur stage,
 * which grows it by the spread on every side. Only built-in shaders, the shared constant buffer
 * and the blend states from the resource bases are used, so there is no per-effect shared
 * resource.
 */
#include "effects/decoration/DropShadowFilter.h"

#include <cmath>
#include <cstdlib>

#include "effects/BuiltInShader.h"
#include "effects/SharedBlurStage.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {

DropShadowFilter::DropShadowFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"装飾") {}

std::shared_ptr<EffectBase> DropShadowFilter::createInstance() { return std::make_shared<DropShadowFilter>(); }

EffectBase::ImageHolder& DropShadowFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                       ImageHolder&& input) {
  result = std::move(input);
  if (!result) return result;
  Media::Direct3DService& direct3D = Media::Direct3DService::Get();
  const std::shared_ptr<Gpu::Buffer>& constants = shaderList->constantBuffer;

  // The silhouette in the shadow colour: the colour times the object's alpha.
  ImageHolder shadow = result->clone();
  {
    // Density is a percentage, and the fill colour is premultiplied by it: density 40 gives k =
    // 0.4 on all four channels.
    const float k = static_cast<float>(density.getValue(context) * 0.01);
    const float fill[4] = {color.red / 255.0f * k, color.green / 255.0f * k, color.blue / 255.0f * k, k};
    auto lock = direct3D.lock();
    Media::ConstantBufferCommon::update(constants, fill);
    shaderList->pixelShader(BuiltInShader::kFill)
        .draw(*shadow, constants, blendStateList->get(BuiltInShader::kBlendTint));
  }
  const auto f = static_cast<int32_t>(std::lround(spread.getValue(context)));
  // When the blur stage returns nothing, the object goes on without a shadow.
  if (f > 0) shadow = SharedBlurStage::get()->blur(std::move(shadow), f, 0.0f, SharedBlurStage::kGrow);
  if (!shadow) return result;
  const auto dx = static_cast<int32_t>(std::lround(x.getValue(context)));
  const auto dy = static_cast<int32_t>(std::lround(y.getValue(context)));

  if (separate.value) {
    // Drawn into the frame before the object, which goes on unchanged.
    context.transform.x += static_cast<float>(dx);
    context.transform.y += static_cast<float>(dy);
    // If outputVideo throws, the shift is undone before rethrowing, so the context's transform is
    // not left moved.
    try {
      context.outputVideo(shadow);
    } catch (...) {
      context.transform.x -= static_cast<float>(dx);
      context.transform.y -= static_cast<float>(dy);
      throw;
    }
    // The shift is undone after a normal return too, so the object is placed where it was.
    context.transform.x -= static_cast<float>(dx);
    context.transform.y -= static_cast<float>(dy);
    return result;
  }

  // The combined image holds both at their offset. An object of 100x100 with spread 10 gives a
  // 120x120 shadow; with dx -40 and dy 24 the image is 160x144.
  auto combined = std::make_unique<Media::ResourceBuffer>(static_cast<uint32_t>(std::abs(dx)) + shadow->width,
                                                          static_cast<uint32_t>(std::abs(dy)) + shadow->height);
  // The shadow sits at max(dx, 0), max(dy, 0): at x 0 and y 24 in the example.
  int32_t offset[4] = {dx < 0 ? 0 : -dx, dy < 0 ? 0 : -dy, 0, 0};
  auto lock = direct3D.lock();
  Media::PixelShader& offsetCopy = shaderList->pixelShader(BuiltInShader::kOffsetCopy);
  Media::ConstantBufferCommon::update(constants, offset);
  offsetCopy.draw(*combined, *shadow, constants, nullptr);
  // The object is also moved in by the spread margin the blur added. In the example the offsets
  // become -50 and -10, so the object's left edge is 40 pixels right of the shadow content's at x
  // 10, and its top 24 pixels above the shadow content's at y 34.
  offset[0] += dx - f;
  offset[1] += dy - f;
  Media::ConstantBufferCommon::update(constants, offset);
  offsetCopy.draw(*combined, *result, constants, blendStateList->get(BuiltInShader::kBlendOver));
  // The image grew on the shadow's side: the object stays where it was.
  context.transform.cx -= static_cast<float>(dx) / 2.0f;
  context.transform.cy -= static_cast<float>(dy) / 2.0f;
  result = std::move(combined);
  return result;
}

}  // namespace Effect
