/*
 * Multiplies animated procedural noise into an image on the GPU, using one pixel shader and one
 * 48-byte constant buffer that every instance made from the same prototype shares. filterVideo
 * reads the track values at the current frame and returns early when nothing changes or when
 * everything is removed. Otherwise it fills Constants with the step values, pattern type, scroll
 * offsets, period and threshold, then draws the shader over the image in place, reading a random
 * texture. The scroll start comes from a RandomSequence seeded by the seed item, so the pattern
 * depends only on the seed and the time.
 */
#include "effects/processing/NoiseFilter.h"

#include "effects/BuiltInShader.h"
#include "effects/EffectShaders.h"
#include "effects/OptionList.h"
#include "effects/processing/RandomSequence.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/Context.h"
#include "render/VideoRenderContext.h"

namespace Effect {

namespace {

// Packed byte for byte as the shader's block: twelve 4-byte fields, so the assert below stops the
// build if a field is added or resized.
struct Constants {
  float step[3];
  int32_t type;
  float offset[2];
  float cycle[2];
  float accelerate;
  float level;
  float limit;
  float limitRatio;
};
static_assert(sizeof(Constants) == 48);

// A number of the sequence scaled to 0 .. 256, in single precision.
float startOffset(RandomSequence& random) {
  // For example, a sequence value of 2147483648 gives 128.
  return static_cast<float>(random.next()) * (1.0f / 4294967296.0f) * 256.0f;
}

}  // namespace

NoiseFilter::NoiseFilter()
    : EffectBase(kName, kFilter, kVideo, kVideo, L"加工"),
      composition(items, L"合成モード", 0, &OptionList::noiseComposition),
      noiseType(items, L"ノイズの種類", 0, &OptionList::noiseType) {
  seed.minimum = 0;
  seed.maximum = 100;
}

std::shared_ptr<EffectBase> NoiseFilter::createInstance() { return std::make_shared<NoiseFilter>(); }

void NoiseFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->noise.loadFromMemory(Shaders::Noise_ps.data(), Shaders::Noise_ps.size());
  Media::ConstantBufferCommon::create(common->constants, nullptr, sizeof(Constants));
  common_ = std::move(common);
}

// Instances made from the prototype take its shader and buffer instead of loading their own; a
// prototype of another type makes the reference cast throw std::bad_cast.
void NoiseFilter::shareResource(EffectBase* prototype) { common_ = dynamic_cast<NoiseFilter&>(*prototype).common_; }

EffectBase::ImageHolder& NoiseFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                  ImageHolder&& input) {
  result = std::move(input);
  // If there is no image, or the shared resources were never created, the input goes on unchanged.
  if (!result || !common_) return result;
  // Strength 0 .. 200 becomes a level of 0 .. 2, and threshold 0 .. 100 a limit of 0 .. 1.
  const float level = static_cast<float>(strength.getValue(context) * 0.01);
  const float limit = static_cast<float>(threshold.getValue(context) * 0.01);
  const bool colorOnly = composition.value == 1;
  // The negated test also returns on a NaN level, so a zero strength costs no draw.
  if (!(level > 0.0f)) return result;
  Media::Direct3DService& direct3D = Media::Direct3DService::Get();
  // Level 2 and limit 1 are the ends of their ranges; at limit 1 the limitRatio below would also
  // divide by zero.
  if (level >= 2.0f || limit >= 1.0f) {
    // The noise removes everything: black with the object's alpha, or nothing at all.
    auto lock = direct3D.lock();
    if (colorOnly) {
      const float black[4] = {0, 0, 0, 1};
      Media::ConstantBufferCommon::update(shaderList->constantBuffer, black);
      shaderList->pixelShader(BuiltInShader::kFill)
          .draw(*result, shaderList->constantBuffer, blendStateList->get(BuiltInShader::kBlendTint));
    } else {
      const float transparent[4] = {0, 0, 0, 0};
      // The clear removes colour and alpha together.
      direct3D.context->clearRenderTargetView(result->createRenderTargetView(), transparent);
    }
    return result;
  }

  // Seconds since the object's first frame: frame 90 of an object starting at 30, with scale 1 and
  // rate 30, gives 2.0. A zero rate pins the time at 0.
  const double t = context.rate != 0
                       ? static_cast<double>(context.frame - context.objectFrames.start) * context.scale / context.rate
                       : 0.0;
  Constants block{};
  // Fixed step values passed unchanged to the shader.
  block.step[0] = 0.02734375f;
  block.step[1] = 0.06640625f;
  block.step[2] = 0.12109375f;
  block.type = noiseType.value;
  block.level = level;
  block.limit = limit;
  // Limit is below 1 here, so the ratio is finite: a limit of 0.5 gives 2.
  block.limitRatio = 1.0f / (1.0f - limit);
  // A speed of 10 over 2 seconds scrolls the pattern by 600.
  block.offset[0] = static_cast<float>(speedX.getValue(context) * t * 30.0);
  block.offset[1] = static_cast<float>(speedY.getValue(context) * t * 30.0);
  block.accelerate = static_cast<float>(change.getValue(context) * t * 3.0);
  block.cycle[0] = static_cast<float>(cycleX.getValue(context));
  block.cycle[1] = static_cast<float>(cycleY.getValue(context));
  // Seeded anew on each frame, so the two starting offsets depend only on the seed.
  RandomSequence random(seed.value);
  block.offset[0] += startOffset(random);
  block.offset[1] += startOffset(random);
  // Centred on the object.
  block.offset[0] -= static_cast<float>(result->width) * block.cycle[0] * 0.5f;
  // With a width of 400 and cycle 1, the X offset drops by 200.
  block.offset[1] -= static_cast<float>(result->height) * block.cycle[1] * 0.5f;

  Resource::ResourceService& resources = Resource::ResourceService::Get();
  // Pattern type 3 reads the second random texture; every other type reads the first.
  std::shared_ptr<Media::ResourceBuffer> noise =
      (noiseType.value == 3 ? BuiltInShader::secondRandomTexture(resources) : BuiltInShader::randomTexture(resources))
          .get();
  // Without a texture the image passes unchanged.
  if (!noise) return result;
  auto lock = direct3D.lock();
  // The update, the binding and the draw follow one another under the one lock.
  Media::ConstantBufferCommon::update(common_->constants, &block);
  direct3D.context->setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &common_->constants);
  direct3D.bindPixelSampler0(samplerStateList->get(BuiltInShader::kWrapSampler));
  // Colour-only composition uses the colour blend state; otherwise the scale blend multiplies both
  // alpha and colour.
  common_->noise.draw(*result, *noise,
                      blendStateList->get(colorOnly ? BuiltInShader::kColorBlendState : BuiltInShader::kBlendScale));
  return result;
}

}  // namespace Effect
