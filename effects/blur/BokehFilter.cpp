/*
 * Produces a lens blur whose kernel is a figure mask drawn by the figure list. filterVideo always
 * wraps lensBlur between LightEncoding expand and compress, with a base taken from the light item.
 * lensBlur draws the full kernel directly when its side fits kDirectKernel. Otherwise it reduces
 * the image by an integer factor and samples that with a smaller mask. The shaders and constant
 * buffer are made once on the prototype and shared by pointer.
 */
#include "effects/blur/BokehFilter.h"

#include <cmath>

#include "edit/Scene.h"
#include "effects/BuiltInShader.h"
#include "effects/EffectShaders.h"
#include "effects/FilterMath.h"
#include "effects/FilterPass.h"
#include "effects/blur/LightEncoding.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"
#include "system/Log.h"

namespace Effect {
namespace {

// The layout of the 32-byte constant buffer; the static_assert keeps it equal to the size given at
// creation.
struct LensConstants {
  float offset[2];
  float step[2];
  float ratio[2];
  int32_t sampleNum;
  int32_t padding;
};
static_assert(sizeof(LensConstants) == 32);

// Rounds up, so a partial block at the edge still yields a texel: 10 / 3 gives 4.
uint32_t ceilDivide(uint32_t a, uint32_t b) { return (a + b - 1) / b; }

}  // namespace

BokehFilter::BokehFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"ぼかし") {}

std::shared_ptr<EffectBase> BokehFilter::createInstance() { return std::make_shared<BokehFilter>(); }

void BokehFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->grow.loadFromMemory(Shaders::LensBlurGrow_ps.data(), Shaders::LensBlurGrow_ps.size());
  common->keepSize.loadFromMemory(Shaders::LensBlurKeep_ps.data(), Shaders::LensBlurKeep_ps.size());
  common->reduced.loadFromMemory(Shaders::LensBlurReduced_ps.data(), Shaders::LensBlurReduced_ps.size());
  Media::ConstantBufferCommon::create(common->constants, nullptr, sizeof(LensConstants));
  common_ = std::move(common);
}

void BokehFilter::shareResource(EffectBase* prototype) { common_ = dynamic_cast<BokehFilter&>(*prototype).common_; }

EffectBase::ImageHolder& BokehFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                  ImageHolder&& input) {
  result = std::move(input);
  if (!result || !common_) return result;
  // The default light of 32 gives a base of 1 + 4.8 = 5.8.
  const float base = 1.0f + 0.15f * static_cast<float>(light.getValue(context));
  ImageHolder expanded = LightEncoding::expand(*shaderList, *result, base);
  Resource::FigureList::SceneSize scene;
  // Without a scene, SceneSize keeps its default values.
  if (context.scene) {
    scene.width = static_cast<uint32_t>(context.scene->videoWidth);
    scene.height = static_cast<uint32_t>(context.scene->videoHeight);
  }
  ImageHolder blurred = lensBlur(std::move(expanded), shape.value,
                                 FilterMath::roundHalfAway(range.getValue(context)), fixedSize.value, scene);
  result = LightEncoding::compress(*shaderList, *blurred, base);
  return result;
}

EffectBase::ImageHolder BokehFilter::lensBlur(ImageHolder image, int32_t shapeIndex, int32_t radius, bool keepSize,
                                              const Resource::FigureList::SceneSize& scene) {
  if (radius <= 0 || !image || !common_) return image;
  // The kernel side: radius 5 gives 11. It is always odd, so only radii up to 39 fit
  // kDirectKernel.
  const int32_t k = 2 * radius + 1;
  const int32_t inW = static_cast<int32_t>(image->width), inH = static_cast<int32_t>(image->height);
  // The output size is limited like every image; the offsets follow the size actually made.
  // Half float stays half float: the light passes' expanded colours run through here.
  const int format = FilterPass::keptFormat(*image);
  // When growing, the output gains the radius on each side: 100x100 with radius 5 becomes 110x110.
  auto out = keepSize ? Media::ResourceBuffer::createOverwritten(image->width, image->height, format)
                      : Media::ResourceBuffer::createOverwritten(image->width + 2 * radius, image->height + 2 * radius,
                                                                 format);
  const int32_t outW = static_cast<int32_t>(out->width), outH = static_cast<int32_t>(out->height);
  const bool direct = k <= kDirectKernel;
  // Only used off the direct path: radius 100 gives k = 201, factor = 201 / 80 + 1 = 3 and side =
  // 204 / 3 = 68; radius 40 gives k = 81, factor 2 and side 41.
  const int32_t factor = k / kDirectKernel + 1;
  const int32_t side = direct ? k : (factor + k) / factor;
  ImageHolder mask;
  figureList->createFigureMask(mask, shapeIndex, static_cast<uint32_t>(side), static_cast<uint32_t>(side), scene);
  // With no mask the input is returned unblurred, after a warning in the log.
  if (!mask) {
    System::Log::warn("Effect::BokehFilter::lensBlur", "no mask for figure %d", shapeIndex);
    return image;
  }
  LensConstants block{};
  block.sampleNum = side;
  if (direct) {
    // These are output-to-input offsets in texels. Growing with radius 5 gives (-10 - 11) / 2 =
    // -10.5 and (-10 + 11) / 2 = 0.5; keepSize gives -5.5 and 5.5.
    block.offset[0] = static_cast<float>(inW - outW - k) / 2;
    block.offset[1] = static_cast<float>(inH - outH + k) / 2;
    FilterPass::onto(*out, keepSize ? common_->keepSize : common_->grow, image.get(), mask.get(),
                     common_->constants, &block, nullptr);
    return out;
  }
  // The reduced image is ceil(inW / factor) wide, but ratio and step below are based on the
  // full-size width, so they are texture coordinates that both sizes share.
  ImageHolder reduced = reduceImage(*image, factor);
  const float w = static_cast<float>(inW), h = static_cast<float>(inH);
  const float kk = static_cast<float>(side);
  // ratio is one input texel in texture coordinates, and step is one reduced texel, factor input
  // texels wide.
  block.ratio[0] = 1.0f / w;
  block.ratio[1] = 1.0f / h;
  block.step[0] = static_cast<float>(factor) / w;
  block.step[1] = static_cast<float>(factor) / h;
  // Example: w = 100 growing by radius 100 (outW 300, factor 3, side 68) gives ratio 0.01, step
  // 0.03, offset[0] = -1 - 1.005 = -2.005 and offset[1] = 1.035 - 1 = 0.035.
  block.offset[0] = block.ratio[0] * static_cast<float>(inW - outW) / 2 - block.step[0] * (kk - 1) / 2;
  block.offset[1] = block.step[1] * (kk + 1) / 2 + block.ratio[1] * static_cast<float>(inH - outH) / 2;
  Media::Direct3DService& direct3D = Media::Direct3DService::Get();
  // The lock covers both the sampler binding and the draw, so another thread cannot rebind slot 0
  // in between.
  auto lock = direct3D.lock();
  // Fixed size clamps reads to the edge; a growing output uses border addressing, so reads past
  // the edge return the sampler's border colour.
  direct3D.bindPixelSampler0(
      samplerStateList->get(keepSize ? BuiltInShader::kSamplerLinearClamp : BuiltInShader::kSamplerLinearBorder));
  FilterPass::onto(*out, common_->reduced, reduced.get(), mask.get(), common_->constants, &block, nullptr);
  return out;
}

EffectBase::ImageHolder BokehFilter::reduceImage(Media::ResourceBuffer& image, int32_t factor) {
  // A factor below 1 counts as 1.
  const auto t = static_cast<uint32_t>(std::max(factor, 1));
  const int32_t block[4] = {static_cast<int32_t>(t), 0, 0, 0};
  // Two passes share block[0] = factor: vertical first, then horizontal. 100x100 with factor 3
  // becomes 100x34, then 34x34.
  ImageHolder rows = FilterPass::into(image.width, ceilDivide(image.height, t),
                                      shaderList->pixelShader(BuiltInShader::kReduceVertical), &image, nullptr,
                                      shaderList->constantBuffer, block, FilterPass::keptFormat(image));
  return FilterPass::into(ceilDivide(image.width, t), rows->height,
                          shaderList->pixelShader(BuiltInShader::kReduceHorizontal), rows.get(), nullptr,
                          shaderList->constantBuffer, block, FilterPass::keptFormat(image));
}

}  // namespace Effect
