/*
 * Sharpens an image by unsharp masking. The shared blur stage makes a clamped-edge blur of a copy,
 * then one pixel shader reads the image and the blur and writes a new image. The shader is loaded
 * once on the prototype and shared by its instances, and the level goes through the shared
 * constant buffer.
 */
#include "effects/processing/ShapeFilter.h"

#include <cmath>

#include "effects/EffectShaders.h"
#include "effects/SharedBlurStage.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "platform/gpu/Context.h"
#include "render/VideoRenderContext.h"

namespace Effect {

ShapeFilter::ShapeFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"加工") {}

std::shared_ptr<EffectBase> ShapeFilter::createInstance() { return std::make_shared<ShapeFilter>(); }

void ShapeFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->sharpen.loadFromMemory(Shaders::Sharpen_ps.data(), Shaders::Sharpen_ps.size());
  common_ = std::move(common);
}

void ShapeFilter::shareResource(EffectBase* prototype) { common_ = dynamic_cast<ShapeFilter&>(*prototype).common_; }

EffectBase::ImageHolder& ShapeFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                  ImageHolder&& input) {
  result = std::move(input);
  if (!result || !common_) return result;
  // The blur stage hands a zero range through: the copy equals the image and nothing changes.
  std::unique_ptr<Media::ResourceBuffer> blurred = SharedBlurStage::get()->blur(
      result->clone(), static_cast<int32_t>(std::lround(range.getValue(context))), 0.0f,
      SharedBlurStage::kClampedEdges);
  // If the blur fails, the image is left unchanged.
  if (!blurred) return result;
  // Strength 50 gives a level of 0.5 in the first float; the other three floats only pad the
  // block.
  const float block[4] = {static_cast<float>(strength.getValue(context) * 0.01), 0.0f, 0.0f, 0.0f};
  // The shader reads the image while drawing, so the result goes to a new buffer of the same size.
  auto next = std::make_unique<Media::ResourceBuffer>(result->width, result->height);
  Media::Direct3DService& direct3D = Media::Direct3DService::Get();
  auto lock = direct3D.lock();
  Media::ConstantBufferCommon::update(shaderList->constantBuffer, block);
  direct3D.context->setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &shaderList->constantBuffer);
  common_->sharpen.draw(*next, *result, *blurred, nullptr);
  result = std::move(next);
  return result;
}

}  // namespace Effect
