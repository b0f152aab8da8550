/*
 * Draws an object's image into the frame as a standard output. getOutputView starts from the
 * context's view and adds the position, rotation, centre, zoom, aspect, transparency and blend
 * mode read from the items. outputVideo then draws plainly or fully, as the context asks. A
 * constant buffer for object constants is made by createShareResource and copied from the
 * prototype by shareResource; without it the base class's buffer is used.
 */
#include "effects/output/BasicOutput.h"

#include <algorithm>

#include "effects/OptionList.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "render/VideoRenderContext.h"

namespace Effect {

BasicOutput::BasicOutput(const wchar_t* name, uint8_t code)
    : MoveEffect(name, kOutput, code, code, nullptr),
      blend(items, L"合成モード", 0, &OptionList::blendMode),
      link_(makeLinkedItems({&x, &y, &z})) {
  positionItems = link_.get();
  ownScaleItem = &zoom;
}

Render::OutputView& BasicOutput::getOutputView(Render::OutputView& result, Render::VideoRenderContext& context) {
  result = static_cast<const Render::OutputView&>(context);
  Render::ObjectTransform& t = result.transform;
  // A nonzero positionFixed or transformFixed freezes these parts, but transparency and blend mode
  // below still apply.
  if (context.positionFixed == 0) {
    t.x += static_cast<float>(x.getValue(context));
    t.y += static_cast<float>(y.getValue(context));
    t.z += static_cast<float>(z.getValue(context));
  }
  if (context.transformFixed == 0) {
    t.rx += static_cast<float>(rotationX.getValue(context));
    t.ry += static_cast<float>(rotationY.getValue(context));
    t.rz += static_cast<float>(rotationZ.getValue(context));
    t.cx += static_cast<float>(centerX.getValue(context));
    t.cy += static_cast<float>(centerY.getValue(context));
    t.cz += static_cast<float>(centerZ.getValue(context));
    // Zoom 50 gives s 0.5, halving all three scale axes.
    const float s = static_cast<float>(zoom.getValue(context) * 0.01);
    if (s != 1.0f) {
      t.sx *= s;
      t.sy *= s;
      t.sz *= s;
    }
    // Aspect 20 narrows x to 0.8, aspect -20 narrows y to 0.8, and 0 leaves both axes as they are.
    const double a = aspect.getValue(context);
    if (a > 0) t.sx *= static_cast<float>((100 - a) * 0.01);
    if (a < 0) t.sy *= static_cast<float>((a + 100) * 0.01);
  }
  // Transparency 25 multiplies alpha by 0.75.
  t.alpha *= static_cast<float>(1 - transparency.getValue(context) * 0.01);
  // Blend 0 keeps the context's blend mode, and other values are clamped to kMaxBlendMode.
  if (blend.value != 0) t.blendMode = std::clamp(blend.value, 0, Render::ObjectTransform::kMaxBlendMode);
  return result;
}

void BasicOutput::outputVideo(Render::VideoRenderContext& context, Media::RenderBuffer& frame, ImageHolder& image) {
  if (!image) return;
  if (context.plainDrawing != 0) {
    drawObjectPlain(context, frame, *image);
  } else {
    drawObject(context, frame, *image);
  }
  // drawn is set only when an image was actually drawn.
  context.drawn = 1;
}

bool BasicOutput::drawsPlanes(Render::VideoRenderContext& context) {
  // The plain quad with its own sampler: the planar pixel shader stands for the border sampler's edges.
  return context.plainDrawing == 0 && !context.transform.sampler && !context.vertexList &&
         context.getCameraState() == nullptr;
}

void BasicOutput::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  Media::ConstantBufferCommon::create(common->constantBuffer, nullptr, sizeof(ObjectConstants));
  common_ = std::move(common);
}

void BasicOutput::shareResource(EffectBase* prototype) {
  // The prototype must be a BasicOutput, since a reference dynamic_cast throws std::bad_cast
  // otherwise; the copy then shares its buffer.
  common_ = dynamic_cast<BasicOutput&>(*prototype).common_;
}

const std::shared_ptr<Gpu::Buffer>& BasicOutput::objectConstantBuffer() {
  return common_ ? common_->constantBuffer : OutputShaderEffect::objectConstantBuffer();
}

}  // namespace Effect
