/*
 * Mixes an object's audio into a frame: the context's left and right gains, times the first group
 * control effect's gains when it is an audio group state, scale each channel added over the
 * shorter length.
 */
#include "effects/output/OutputAudioEffect.h"

#include <algorithm>

#include "edit/Object.h"
#include "effect/EffectBase.h"
#include "media/audio/AudioBuffer.h"
#include "media/audio/SampleRuns.h"
#include "render/AudioGroupControlState.h"
#include "render/AudioRenderContext.h"

namespace Effect {
namespace {

void addScaled(float* __restrict target, const float* __restrict source, float gain, int32_t count) {
  Media::forEachSample(count, [target, source, gain](int32_t i) { target[i] += gain * source[i]; });
}

}  // namespace

void OutputAudioEffect::mixAudio(const Render::AudioRenderContext& context, Media::AudioBuffer& frame,
                                 const Media::AudioBuffer& object) {
  float left = context.leftGain;
  float right = context.rightGain;
  // Only the first effect of the group control is checked; any other type there leaves the gains
  // unchanged.
  if (context.groupControl && !context.groupControl->effects.empty()) {
    if (const auto* group = dynamic_cast<const Render::AudioGroupControlState*>(context.groupControl->effects.front().get())) {
      left *= group->leftGain;
      right *= group->rightGain;
    }
  }
  // Example: a frame of 1024 samples and an object of 800 mixes 800; frame samples past that stay
  // untouched.
  const int32_t n = std::min(frame.samples, object.samples);
  if (n <= 0 || frame.channels <= 0 || object.channels <= 0) return;
  // Channel 0 is the left and the last channel the right; a mono buffer's one channel is both.
  const float* objectLeft = object.getChannelData(0);
  const float* objectRight = object.getChannelData(object.channels - 1);
  float* frameLeft = frame.getChannelData(0);
  float* frameRight = frame.getChannelData(frame.channels - 1);
  if (!objectLeft || !objectRight || !frameLeft || !frameRight) return;  // arrays freed
  addScaled(frameLeft, objectLeft, left, n);
  addScaled(frameRight, objectRight, right, n);
}

}  // namespace Effect
