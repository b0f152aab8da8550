/*
 * Draws the object unscaled through drawObjectPlain, while getOutputView folds the transparency
 * item and the chosen blend mode into the view it reports.
 */
#include "effects/output/SimpleOutput.h"

#include <algorithm>

#include "effects/OptionList.h"
#include "render/VideoRenderContext.h"

namespace Effect {

SimpleOutput::SimpleOutput()
    : EffectBase(kName, kOutput, kVideo, kVideo, nullptr), blend(items, L"合成モード", 0, &OptionList::blendMode) {}

std::shared_ptr<EffectBase> SimpleOutput::createInstance() { return std::make_shared<SimpleOutput>(); }

Render::OutputView& SimpleOutput::getOutputView(Render::OutputView& result, Render::VideoRenderContext& context) {
  result = static_cast<const Render::OutputView&>(context);
  // Transparency 25 scales alpha by 0.75; 100 makes it 0.
  result.transform.alpha *= static_cast<float>(1 - transparency.getValue(context) * 0.01);
  if (blend.value != 0) {
    result.transform.blendMode = std::clamp(blend.value, 0, Render::ObjectTransform::kMaxBlendMode);
  }
  return result;
}

void SimpleOutput::outputVideo(Render::VideoRenderContext& context, Media::RenderBuffer& frame, ImageHolder& image) {
  // Without an image nothing is drawn, and drawn keeps its earlier value.
  if (!image) return;
  drawObjectPlain(context, frame, *image);
  context.drawn = 1;
}

}  // namespace Effect
