/*
 * Computes the left and right gains for each frame from volume and pan, and multiplies in the
 * gains of the enclosing audio group when there is one.
 */
#include "effects/group/GroupAudioControl.h"

#include "edit/Object.h"
#include "render/AudioRenderContext.h"

namespace Effect {

GroupAudioControl::GroupAudioControl()
    : EffectBase(kName, kControl, kAudio, kAudio, L"オブジェクト制御"), range(items, L"対象レイヤー数") {
  range.minimum = 0;
  range.maximum = 1000;
}

std::shared_ptr<EffectBase> GroupAudioControl::createInstance() { return std::make_shared<GroupAudioControl>(); }

void GroupAudioControl::controlAudio(Render::AudioRenderContext& context) {
  const double v = volume.getValue(context) * 0.01;
  const double p = pan.getValue(context);
  double left = v, right = v;
  // Volume 100 with pan 50 gives a left gain of 0.5 and a right gain of 1.0.
  if (p > 0) left = v * (100 - p) * 0.01;
  if (p < 0) right = v * (p + 100) * 0.01;
  leftGain = static_cast<float>(left);
  rightGain = static_cast<float>(right);
  if (context.groupControl && !context.groupControl->effects.empty()) {
    const auto* outer = dynamic_cast<const Render::AudioGroupControlState*>(context.groupControl->effects.front().get());
    // Only the group's first effect is taken. Skipping this object keeps it from multiplying its
    // own gains twice.
    if (outer != nullptr && outer != this) {
      leftGain *= outer->leftGain;
      rightGain *= outer->rightGain;
    }
  }
}

}  // namespace Effect
