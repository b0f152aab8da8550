/*
 * Runs the filter effects below this object on the frame already drawn, and writes the result back
 * only inside a mask figure, or only outside it when inverted. createShareResource loads the mask
 * shader and a 32-byte constant buffer on the prototype, and shareResource passes them to each
 * instance. preInputVideo preloads the mask before any drawing. controlVideo first turns off
 * camera and group control, filters a copy of the frame, and then blends it back through the mask.
 * The background figure, index 0, covers the whole frame, and drawEverywhere copies the filtered
 * image straight back for that case.
 */
#include "effects/group/PartEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/BuiltInShader.h"
#include "effects/EffectShaders.h"
#include "effects/SharedBlurStage.h"
#include "effects/clip/MaskImage.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "platform/gpu/Context.h"
#include "render/RenderContext.h"
#include "render/VideoRenderContext.h"

namespace Effect {

PartEffect::PartEffect()
    : MoveXYAnchorEffect(kName, kControl, kVideo, kVideo, nullptr),
      mask(items, L"マスクの種類", nullptr),
      link_(makeLinkedItems({&x, &y})) {
  // The mask item gets the address of fitSceneLength, and the anchor drags x and y.
  mask.fitSceneLength = &fitSceneLength;
  positionItems = link_.get();
}

std::shared_ptr<EffectBase> PartEffect::createInstance() { return std::make_shared<PartEffect>(); }

void PartEffect::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->mask.loadFromMemory(Shaders::PartMask_ps.data(), Shaders::PartMask_ps.size());
  // 32 bytes, the size of the block that controlVideo writes and checks with static_assert.
  Media::ConstantBufferCommon::create(common->constant0, nullptr, 32);
  common_ = std::move(common);
}

void PartEffect::shareResource(EffectBase* prototype) { common_ = dynamic_cast<PartEffect&>(*prototype).common_; }

void PartEffect::preInputVideo(Render::VideoRenderContext& context) { MaskImage::preload(mask, context); }

// The object's position and centre are all set to zero in the output view.
Render::OutputView& PartEffect::getOutputView(Render::OutputView& result, Render::VideoRenderContext& context) {
  result = static_cast<const Render::OutputView&>(context);
  result.transform.x = result.transform.y = result.transform.z = 0.0f;
  result.transform.cx = result.transform.cy = result.transform.cz = 0.0f;
  return result;
}

void PartEffect::makeAnchor(Render::VideoRenderContext& context, const EffectPtr& effect, int32_t width,
                            int32_t height) {
  // The background mask has no place to drag.
  if (mask.figureIndex == 0) return;
  MoveXYAnchorEffect::makeAnchor(context, effect, width, height);
}

// Copies the whole filtered image over the frame with the replace blend, moved by offset.
void PartEffect::drawEverywhere(Media::RenderBuffer& frame, Media::ResourceBuffer& filtered, const int32_t offset[2]) {
  const int32_t block[4] = {offset[0], offset[1], 0, 0};
  auto lock = Direct3D.lock();
  Media::ConstantBufferCommon::update(shaderList->constantBuffer, block);
  shaderList->pixelShader(BuiltInShader::kOffsetCopy)
      .draw(frame, filtered, shaderList->constantBuffer, blendStateList->get(Shader::BlendStateList::kReplace));
}

void PartEffect::controlVideo(Render::VideoRenderContext& context) {
  // The part filter always works on the flat picture.
  context.cameraControl.reset();
  context.groupControl.reset();
  // Without the shared shader, a render target or its texture, the frame is left as drawn.
  if (!common_ || context.renderBuffer == nullptr || !context.renderBuffer->texture) return;
  Media::RenderBuffer& frame = *context.renderBuffer;
  const auto width = static_cast<int32_t>(frame.width), height = static_cast<int32_t>(frame.height);

  // filtered is made from the frame, and the collected filter objects then run on it; a null
  // result leaves the frame unchanged.
  ImageHolder filtered = frame.createResourceBuffer(true);
  context.collectFilterObjects(kVideo);
  context.filterVideo(filtered, nullptr);
  if (!filtered) return;

  const Render::ObjectTransform& t = context.transform;
  // Filters may grow the image, so the offset is half the growth plus the centre minus the
  // position. A 2000-wide result on a 1920-wide frame, with zero centre and position, gives 40.
  const int32_t offset[2] = {
      static_cast<int32_t>(Render::RenderContext::nearest((static_cast<double>(filtered->width) - width) * 0.5 +
                                                          t.cx - t.x)),
      static_cast<int32_t>(Render::RenderContext::nearest((static_cast<double>(filtered->height) - height) * 0.5 +
                                                          t.cy - t.y))};
  const bool inverted = invert.value;
  const double angle = rotation.getValue(context) * 3.14159265358979323846 / 180.0;
  const auto maskSize = static_cast<int32_t>(Render::RenderContext::nearest(size.getValue(context)));
  const double ratio = aspect.getValue(context) * 0.01;

  // The background mask selects everything: normal mode copies all of it, and inverted mode copies
  // none of it.
  if (mask.figureIndex == 0) {
    if (!inverted) drawEverywhere(frame, *filtered, offset);
    return;
  }
  // A size of zero, or an aspect of ±100%, leaves an empty mask, so only inverted mode draws, and
  // then over the whole frame.
  if (maskSize <= 0 || ratio <= -1.0 || ratio >= 1.0) {
    if (inverted) drawEverywhere(frame, *filtered, offset);
    return;
  }
  std::unique_ptr<Media::ResourceBuffer> maskImage =
      MaskImage::create(mask, context, static_cast<uint32_t>(maskSize), static_cast<uint32_t>(maskSize));
  if (!maskImage || maskImage->width == 0 || maskImage->height == 0) return;
  // The scale maps the mask's longer side onto maskSize. The sizes are read again after the blur,
  // so a mask that the blur widens from 200 to 220 pixels is drawn 220 * scale wide.
  const double scale = static_cast<double>(maskSize) / std::max(maskImage->width, maskImage->height);
  const auto blur = static_cast<int32_t>(Render::RenderContext::nearest(softness.getValue(context)));
  if (blur > 0) {
    maskImage = SharedBlurStage::get()->blur(std::move(maskImage), blur, 0.0f, SharedBlurStage::kGrow);
    if (!maskImage) return;
  }
  double maskWidth = maskImage->width * scale, maskHeight = maskImage->height * scale;
  // Aspect 50 halves the width, and aspect -50 halves the height.
  if (ratio > 0) maskWidth *= 1 - ratio;
  if (ratio < 0) maskHeight *= 1 + ratio;

  struct {
    int32_t offset[2];
    float offsetMask[2];
    float inverseMaskSize[2];
    float angleS;
    float angleC;
  } block{};
  static_assert(sizeof(block) == 32);
  block.offset[0] = offset[0];
  block.offset[1] = offset[1];
  // Places the mask centre at the frame's middle, moved by x and y.
  block.offsetMask[0] = -width * 0.5f - static_cast<float>(x.getValue(context));
  block.offsetMask[1] = -height * 0.5f - static_cast<float>(y.getValue(context));
  block.inverseMaskSize[0] = static_cast<float>(1.0 / maskWidth);
  block.inverseMaskSize[1] = static_cast<float>(1.0 / maskHeight);
  // The sine and cosine of the rotation in radians, for the shader to turn the mask.
  block.angleS = static_cast<float>(std::sin(angle));
  block.angleC = static_cast<float>(std::cos(angle));

  auto lock = Direct3D.lock();
  Media::ConstantBufferCommon::update(common_->constant0, &block);
  Direct3D.context->setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &common_->constant0);
  Direct3D.bindPixelSampler0(samplerStateList->get(Shader::SamplerStateList::kLinearBorder));
  // The blend state depends on the check: normal mode uses kDualSourceMixInverse, and inverted
  // mode uses kDualSourceMix.
  common_->mask.draw(frame, *filtered, *maskImage,
                     blendStateList->get(inverted ? Shader::BlendStateList::kDualSourceMix
                                                  : Shader::BlendStateList::kDualSourceMixInverse));
}

}  // namespace Effect
