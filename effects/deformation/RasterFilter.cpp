/*
 * Shifts the rows, or the columns, of the image along a sine wave with a pixel shader, and makes
 * the output wider or taller by twice the amplitude across the shift. createShareResource loads
 * the four shader variants and one 32-byte constant buffer once, and shareResource hands that same
 * CommonResource to every instance made from the prototype. filterVideo then fills the block for
 * each frame and picks the variant from the random and vertical checks. Without a CommonResource,
 * or with a zero amplitude or period, the image passes through unchanged.
 */
#include "effects/deformation/RasterFilter.h"

#include <cmath>

#include "effects/BuiltInShader.h"
#include "effects/EffectShaders.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/Context.h"
#include "render/VideoRenderContext.h"

namespace Effect {

namespace {

// Mirrors the shader's constant block field for field; unused[3] pads it to the 32 bytes the
// static_assert holds.
struct Constants {
  int32_t type;
  float length;
  float cycle;
  float PI2divideRange;
  float divideRange;
  float unused[3];
};
static_assert(sizeof(Constants) == 32);

constexpr double kPi = 3.14159265358979323846;

}  // namespace

RasterFilter::RasterFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"変形") {}

std::shared_ptr<EffectBase> RasterFilter::createInstance() { return std::make_shared<RasterFilter>(); }

void RasterFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  const std::span<const uint32_t> code[4] = {Shaders::RasterHorizontal_ps, Shaders::RasterVertical_ps,
                                             Shaders::RasterHorizontalRandom_ps, Shaders::RasterVerticalRandom_ps};
  for (size_t i = 0; i < 4; ++i) common->raster[i].loadFromMemory(code[i].data(), code[i].size());
  Media::ConstantBufferCommon::create(common->constants, nullptr, sizeof(Constants));
  common_ = std::move(common);
}

void RasterFilter::shareResource(EffectBase* prototype) { common_ = dynamic_cast<RasterFilter&>(*prototype).common_; }

EffectBase::ImageHolder& RasterFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                   ImageHolder&& input) {
  result = std::move(input);
  if (!result || !common_) return result;
  // Amplitude and period are rounded to whole pixels. A zero in either returns the input as it is,
  // which also keeps the divisions by p below from dividing by zero.
  const int64_t l = std::lround(amplitude.getValue(context));
  const int64_t p = std::lround(period.getValue(context));
  if (l == 0 || p == 0) return result;
  const bool columns = vertical.value;
  // Only the axis across the shift grows: with rows, a 640-wide image and amplitude 100 give a
  // width of 840.
  const int64_t w = static_cast<int64_t>(result->width) + (columns ? 0 : 2 * l);
  const int64_t h = static_cast<int64_t>(result->height) + (columns ? 2 * l : 0);
  // The image's size along the wave: the lines are counted across the shift.
  const int64_t d = columns ? result->width : result->height;
  // t is the time in seconds since the object's first frame; a zero rate gives 0 rather than a
  // division by zero.
  const double t = context.rate != 0
                       ? static_cast<double>(context.frame - context.objectFrames.start) * context.scale / context.rate
                       : 0.0;
  // Value-initialised, so the unused padding goes to the GPU as zeros.
  Constants block{};
  block.type = random.value ? 1 : 0;
  block.length = static_cast<float>(l);
  block.PI2divideRange = static_cast<float>(2.0 * kPi / static_cast<double>(p));
  block.divideRange = static_cast<float>(1.0 / static_cast<double>(p));
  // Started a whole number of periods ahead so the lines of the image's middle swing about the centre.
  const double cycle = t * frequency.getValue(context) * static_cast<double>(p) +
                       static_cast<double>(p * (d / p + 1)) - static_cast<double>(d) * 0.5;
  // With d = 480 and p = 100 at t = 0, the integer division gives 100 * (4 + 1) = 500, minus 240,
  // so the cycle is 260.
  block.cycle = static_cast<float>(cycle);

  auto next = std::make_unique<Media::ResourceBuffer>(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
  Media::Direct3DService& direct3D = Media::Direct3DService::Get();
  // The index adds 2 for random and 1 for vertical, which matches the load order in
  // createShareResource: random columns pick 3.
  Media::PixelShader& shader = common_->raster[(random.value ? 2 : 0) + (columns ? 1 : 0)];
  // The lock stays held to the end of the function, so the constant update, the binding and the
  // draw happen under it.
  auto lock = direct3D.lock();
  Media::ConstantBufferCommon::update(common_->constants, &block);
  // The random variant takes the noise texture as a second input, so the constant buffer is bound
  // to pixel slot 0 by hand instead of being passed to draw.
  if (random.value) {
    std::shared_ptr<Media::ResourceBuffer> noise =
        BuiltInShader::randomTexture(Resource::ResourceService::Get()).get();
    direct3D.context->setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &common_->constants);
    shader.draw(*next, *result, *noise, nullptr);
  } else {
    shader.draw(*next, *result, common_->constants, nullptr);
  }
  result = std::move(next);
  return result;
}

}  // namespace Effect
