/*
 * Draws a coloured, softened border around the silhouette and lays the object back on top,
 * returning an image larger by the size on every side. Sizes up to kDirectLimit run the direct
 * shader on the full image. Larger sizes first shrink the input by an integer factor with two
 * built-in reduce passes, then run the reduced shader with stretched steps. Both paths fill the
 * same 64-byte block, and a final offset copy blends the original over the border. The shaders and
 * buffer come from the prototype through shareResource.
 */
#include "effects/decoration/BorderFilter.h"

#include <cmath>
#include <cstring>

#include "effects/BuiltInShader.h"
#include "effects/EffectShaders.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {

namespace {

// Matches the shaders' 64-byte block; the unused floats only pad it out.
struct Constants {
  float color[4];
  float offset[2];
  float step[2];
  float ratio[2];
  int32_t range;
  float inverseRange;
  float limit;
  float unused[3];
};
static_assert(sizeof(Constants) == 64);

}  // namespace

BorderFilter::BorderFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"装飾") { color.setColor(255, 255, 255); }

std::shared_ptr<EffectBase> BorderFilter::createInstance() { return std::make_shared<BorderFilter>(); }

void BorderFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->direct.loadFromMemory(Shaders::BorderDirect_ps.data(), Shaders::BorderDirect_ps.size());
  common->reduced.loadFromMemory(Shaders::BorderReduced_ps.data(), Shaders::BorderReduced_ps.size());
  Media::ConstantBufferCommon::create(common->constants, nullptr, sizeof(Constants));
  common_ = std::move(common);
}

void BorderFilter::shareResource(EffectBase* prototype) { common_ = dynamic_cast<BorderFilter&>(*prototype).common_; }

EffectBase::ImageHolder& BorderFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                   ImageHolder&& input) {
  result = std::move(input);
  if (!result || !common_) return result;
  const auto s = static_cast<int32_t>(std::lround(size.getValue(context)));
  // A size that rounds to 0 leaves the image unchanged and ungrown.
  if (s <= 0) return result;
  const auto b = static_cast<int32_t>(std::lround(blur.getValue(context)));
  const uint32_t w = result->width, h = result->height;
  Constants block{};
  block.color[0] = color.red / 255.0f;
  block.color[1] = color.green / 255.0f;
  block.color[2] = color.blue / 255.0f;
  block.color[3] = 1.0f;

  // For example a 100x50 image with size 5 gets a 110x60 border image.
  auto border = std::make_unique<Media::ResourceBuffer>(w + 2 * static_cast<uint32_t>(s),
                                                        h + 2 * static_cast<uint32_t>(s));
  Media::Direct3DService& direct3D = Media::Direct3DService::Get();
  auto lock = direct3D.lock();
  if (s <= kDirectLimit) {
    block.range = s;
    block.inverseRange = 1.0f / static_cast<float>(s);
    // An offset of -s shifts the sampling so that source pixel 0 lands s pixels in, at the centre
    // of the grown image.
    block.offset[0] = block.offset[1] = static_cast<float>(-s);
    const float edge = static_cast<float>(s) * static_cast<float>(b) / 100.0f + 1.0f;
    // The limit grows with both size and softness: size 5 with blur 5 gives edge 1.25 and limit
    // 1.5625.
    block.limit = edge * edge;
    Media::ConstantBufferCommon::update(common_->constants, &block);
    common_->direct.draw(*border, *result, common_->constants, nullptr);
  } else {
    // Reduced by m: at most about 40 taps per direction, sampled bilinearly with a stretched step.
    const int32_t m = s / kDirectLimit + 1;
    // For size 100, m = 100 / 40 + 1 = 3.
    const auto um = static_cast<uint32_t>(m);
    // The factor goes in the first int of the built-in constant buffer, which both reduce passes
    // read.
    const int32_t reduce[4] = {m, 0, 0, 0};
    Media::ConstantBufferCommon::update(shaderList->constantBuffer, reduce);
    // Rounding up keeps the last partial row: a height of 50 reduced by 3 gives 17 rows.
    auto tall = std::make_unique<Media::ResourceBuffer>(w, (h + um - 1) / um);
    shaderList->pixelShader(BuiltInShader::kReduceVertical).draw(*tall, *result, shaderList->constantBuffer, nullptr);
    auto reduced = std::make_unique<Media::ResourceBuffer>((w + um - 1) / um, tall->height);
    shaderList->pixelShader(BuiltInShader::kReduceHorizontal)
        .draw(*reduced, *tall, shaderList->constantBuffer, nullptr);

    // The tap count shrinks with the factor: size 100 with m = 3 gives r = 34.
    const int32_t r = (s + m) / m;
    const float u = 1.0f / static_cast<float>(w), v = 1.0f / static_cast<float>(h);
    // Step and offset are in full-size texture units (u and v are one original pixel). For size
    // 100 and m = 3, span is 104, so each tap moves about 3.06 original pixels.
    const float span = static_cast<float>((m - 1) * 2 + s);
    block.range = r;
    block.inverseRange = 1.0f / static_cast<float>(r);
    block.ratio[0] = u;
    block.ratio[1] = v;
    block.step[0] = span * u / static_cast<float>(r);
    block.step[1] = span * v / static_cast<float>(r);
    // Sampling starts s pixels before the image plus r steps further back, so the taps reach both
    // sides of each border pixel.
    block.offset[0] = -static_cast<float>(s) * u - static_cast<float>(r) * block.step[0];
    block.offset[1] = -static_cast<float>(s) * v - static_cast<float>(r) * block.step[1];
    // On this path the softness scales with the tap count r instead of the size.
    const float edge = static_cast<float>(r) * static_cast<float>(b) / 100.0f + 1.0f;
    block.limit = edge * edge;
    Media::ConstantBufferCommon::update(common_->constants, &block);
    // The reduced shader samples the smaller image through this linear-border sampler, which is
    // bound before its draw.
    direct3D.bindPixelSampler0(samplerStateList->get(BuiltInShader::kSamplerLinearBorder));
    common_->reduced.draw(*border, *reduced, common_->constants, nullptr);
  }
  // The object over its border, the border growing equally on every side.
  const int32_t offset[4] = {-s, -s, 0, 0};
  // Offset -s puts the original at (s, s) inside the border image, and the over blend keeps the
  // object on top of its border.
  Media::ConstantBufferCommon::update(shaderList->constantBuffer, offset);
  shaderList->pixelShader(BuiltInShader::kOffsetCopy)
      .draw(*border, *result, shaderList->constantBuffer, blendStateList->get(BuiltInShader::kBlendOver));
  result = std::move(border);
  return result;
}

}  // namespace Effect
