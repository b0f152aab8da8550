/*
 * Implements the shared blur stage. The constructor loads pixel and compute shaders for box and
 * tent passes by edge mode and axis, plus their two constant buffers. blur splits the range into
 * per-axis radii and runs a vertical, then a horizontal tentPass, each with two box radii.
 * tentPass falls back to two pass calls when the tent is too heavy or a radius is 0. pass and
 * tentPass size the output with passOutput and hand the constants and shader pair to run, which
 * draws or dispatches under the Direct3D lock.
 */
#include "effects/blur/BoxBlur.h"

#include <algorithm>

#include "effects/EffectShaders.h"
#include "effects/FilterPass.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "platform/gpu/Context.h"

namespace Effect {
namespace {

// The 16-byte box-pass block: the output size, the radius and the box weight.
struct PassConstants {
  int32_t width;
  int32_t height;
  int32_t range;
  float divide;
};
static_assert(sizeof(PassConstants) == 16);

// The 32-byte tent block: the output size, both radii and both weights; the unused pair pads it to
// 32 bytes.
struct TentConstants {
  int32_t width;
  int32_t height;
  int32_t first;
  int32_t second;
  float divideFirst;
  float divideSecond;
  int32_t unused[2];
};
static_assert(sizeof(TentConstants) == 32);

// Adds in 64 bits so a large growth cannot wrap, then caps the sum: side 16000 with growth 1000
// gives 16384.
uint32_t grown(uint32_t side, int64_t growth) {
  return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{side} + uint64_t(growth), Media::ResourceBuffer::kMaxSide));
}

// The box weight: radius 3 gives 1/7.
float reciprocal(int32_t radius) { return 1.0f / static_cast<float>(2 * radius + 1); }

}  // namespace

BoxBlur::BoxBlur() {
  using namespace Shaders;
  // The row order must follow the Mode values (kExpand, kFixedTransparent, kFixedClamp), and the
  // column order must be horizontal then vertical, because both are used as indexes.
  const std::span<const uint32_t> pixel[3][2] = {{BoxBlurExpandH_ps, BoxBlurExpandV_ps},
                                                 {BoxBlurTransparentH_ps, BoxBlurTransparentV_ps},
                                                 {BoxBlurClampH_ps, BoxBlurClampV_ps}};
  const std::span<const uint32_t> compute[3][2] = {{BoxBlurExpandH_cs, BoxBlurExpandV_cs},
                                                   {BoxBlurTransparentH_cs, BoxBlurTransparentV_cs},
                                                   {BoxBlurClampH_cs, BoxBlurClampV_cs}};
  const std::span<const uint32_t> tentPixel[3][2] = {{BoxBlurTentExpandH_ps, BoxBlurTentExpandV_ps},
                                                     {BoxBlurTentTransparentH_ps, BoxBlurTentTransparentV_ps},
                                                     {BoxBlurTentClampH_ps, BoxBlurTentClampV_ps}};
  const std::span<const uint32_t> tentCompute[3][2] = {{BoxBlurTentExpandH_cs, BoxBlurTentExpandV_cs},
                                                       {BoxBlurTentTransparentH_cs, BoxBlurTentTransparentV_cs},
                                                       {BoxBlurTentClampH_cs, BoxBlurTentClampV_cs}};
  for (int mode = 0; mode < 3; ++mode) {
    for (int axis = 0; axis < 2; ++axis) {
      pixel_[mode][axis].loadFromMemory(pixel[mode][axis].data(), pixel[mode][axis].size());
      compute_[mode][axis].loadFromMemory(compute[mode][axis].data(), compute[mode][axis].size());
      tentPixel_[mode][axis].loadFromMemory(tentPixel[mode][axis].data(), tentPixel[mode][axis].size());
      tentCompute_[mode][axis].loadFromMemory(tentCompute[mode][axis].data(), tentCompute[mode][axis].size());
    }
  }
  Media::ConstantBufferCommon::create(constants_, nullptr, sizeof(PassConstants));
  Media::ConstantBufferCommon::create(tentConstants_, nullptr, sizeof(TentConstants));
}

BoxBlur::~BoxBlur() = default;

void BoxBlur::splitRadius(int32_t range, float aspect, int32_t& horizontal, int32_t& vertical) {
  horizontal = vertical = range;
  const auto shortened = [&](float factor) {
    const float r = factor * static_cast<float>(range);
    return r < 1.0f ? 0 : static_cast<int32_t>(r);
  };
  if (aspect > 0) {
    vertical = shortened(1.0f - aspect);
  } else if (aspect < 0) {
    horizontal = shortened(1.0f + aspect);
  }
}

BoxBlur::Image BoxBlur::blur(Image image, int32_t range, float aspect, int mode, Engine engine) {
  if (range <= 0 || !image) return image;
  int32_t h, v;
  splitRadius(range, aspect, h, v);
  const bool compute = engine != Engine::kPixel;
  // Each radius becomes two boxes whose sum is the radius: v = 7 gives 4 and 3. v = 1 gives 1 and
  // 0, and tentPass then falls back, so the second pass returns its image unchanged.
  image = tentPass(std::move(image), v - v / 2, v / 2, mode, true, compute);
  return tentPass(std::move(image), h - h / 2, h / 2, mode, false, compute);
}

BoxBlur::Image BoxBlur::blurSinglePass(Image image, int32_t radius, Engine engine) {
  if (radius <= 0 || !image) return image;
  const bool compute = engine != Engine::kPixel;
  // This always uses the growing mode, so each axis gains 2 x radius.
  image = pass(std::move(image), radius, kExpand, true, compute);
  return pass(std::move(image), radius, kExpand, false, compute);
}

namespace {

// The output of a pass over the image: grown along the axis in the growing mode (at most 16384), else of the
// image's size; half float stays half float (the light passes' expanded colours). Every texel of it is written:
// a texture of the pool, not cleared.
std::unique_ptr<Media::ResourceBuffer> passOutput(const Media::ResourceBuffer& image, int mode, bool vertical,
                                                  int64_t growth) {
  uint32_t width = image.width, height = image.height;
  // Only the blurred axis grows, capped by grown.
  if (mode == BoxBlur::kExpand) (vertical ? height : width) = grown(vertical ? height : width, growth);
  return Media::ResourceBuffer::createOverwritten(width, height, FilterPass::keptFormat(image));
}

// Uploads the pass's constants and runs its compute form over the lines (input and output unbound after, so the
// next pass can read the output) or its pixel form, under the context lock.
template <class Block>
void run(Media::ComputeShader& computeForm, Media::PixelShader& pixelForm, const std::shared_ptr<Gpu::Buffer>& constants,
         const Block& block, Media::ResourceBuffer& in, Media::ResourceBuffer& out, bool vertical, bool compute) {
  Media::Direct3DService& direct3D = Media::Direct3DService::Get();
  auto lock = direct3D.lock();
  // The shared constant buffer is updated under the same lock as the draw or dispatch, so no other
  // thread overwrites it in between.
  Media::ConstantBufferCommon::update(constants, &block);
  if (!compute) {
    pixelForm.draw(out, in, constants, nullptr);
    return;
  }
  Gpu::Context& context = *direct3D.context;
  context.setConstantBuffers(Gpu::ShaderStage::kCompute, 0, 1, &constants);
  context.setShaderResources(Gpu::ShaderStage::kCompute, 0, 1, &in.createShaderResourceView());
  context.setComputeUnorderedAccessViews(0, 1, &out.createUnorderedAccessView());
  // Rows one per invocation, columns eight (effects/shaders/BoxBlurCompute.hlsli, BoxBlurTentCompute.hlsli).
  const uint32_t lines = vertical ? out.width : out.height;
  const uint32_t perGroup = vertical ? BoxBlur::kColumnsPerGroup : BoxBlur::kRowsPerGroup;
  computeForm.dispatch((lines + perGroup - 1) / perGroup, 1, 1);
  const std::shared_ptr<Gpu::ShaderResourceView> noView;
  const std::shared_ptr<Gpu::UnorderedAccessView> noTarget;
  context.setShaderResources(Gpu::ShaderStage::kCompute, 0, 1, &noView);
  context.setComputeUnorderedAccessViews(0, 1, &noTarget);
}

}  // namespace

BoxBlur::Image BoxBlur::pass(Image image, int32_t radius, int mode, bool vertical, bool compute) {
  // A radius of 0 or less, a null image or a missing texture returns the image unchanged.
  if (radius <= 0 || !image || !image->texture) return image;
  radius = std::min(radius, kMaxPassRadius);
  // Clamping lets any int index one of the three table rows.
  mode = std::clamp(mode, 0, 2);
  // The growth is computed in 64 bits, so it stays exact even at kMaxPassRadius.
  auto out = passOutput(*image, mode, vertical, 2 * int64_t{radius});
  const PassConstants block = {static_cast<int32_t>(out->width), static_cast<int32_t>(out->height), radius,
                               reciprocal(radius)};
  const int axis = vertical ? 1 : 0;
  run(compute_[mode][axis], pixel_[mode][axis], constants_, block, *image, *out, vertical, compute);
  return out;
}

BoxBlur::Image BoxBlur::tentPass(Image image, int32_t first, int32_t second, int mode, bool vertical,
                                 bool compute) {
  first = std::clamp(first, 0, kMaxPassRadius);
  second = std::clamp(second, 0, kMaxPassRadius);
  // Example: 4 and 3 weigh 9 x 7 = 63 and run as one tent. 91 and 90 weigh 183 x 181 = 33123,
  // above 32767, and run as two boxes. 90 and 90 weigh 32761, so an axis radius up to 180 fits one
  // tent.
  if (first == 0 || second == 0 || (2 * int64_t{first} + 1) * (2 * int64_t{second} + 1) > kMaxTentWeight ||
      !image || !image->texture) {
    image = pass(std::move(image), first, mode, vertical, compute);
    return pass(std::move(image), second, mode, vertical, compute);
  }
  mode = std::clamp(mode, 0, 2);
  // The tent grows the output by 2 x (first + second), as the two box passes would.
  auto out = passOutput(*image, mode, vertical, 2 * (int64_t{first} + second));
  const TentConstants block = {static_cast<int32_t>(out->width), static_cast<int32_t>(out->height), first, second,
                               reciprocal(first), reciprocal(second), {0, 0}};
  const int axis = vertical ? 1 : 0;
  run(tentCompute_[mode][axis], tentPixel_[mode][axis], tentConstants_, block, *image, *out, vertical, compute);
  return out;
}

}  // namespace Effect
