/*
 * Mixes a sound object's samples into the frame, after scaling the context's left and right gains
 * by the volume and balance at that frame.
 */
#include "effects/output/AudioOutput.h"

#include "media/audio/AudioBlockBuffer.h"
#include "render/AudioRenderContext.h"

namespace Effect {

AudioOutput::AudioOutput() : EffectBase(kName, kOutput, kAudio, kAudio, nullptr) {}

std::shared_ptr<EffectBase> AudioOutput::createInstance() { return std::make_shared<AudioOutput>(); }

void AudioOutput::applyVolume(Render::AudioRenderContext& context, double volume, double balance) {
  const auto v = static_cast<float>(volume * 0.01);
  const auto p = static_cast<float>(balance * 0.01);
  // Example: volume 50 and balance 40 give v 0.5 and p 0.4. From unit gains this makes left 0.5 ×
  // 0.6 = 0.3 and right 0.5.
  context.leftGain *= v;
  context.rightGain *= v;
  if (p > 0) context.leftGain *= 1 - p;
  if (p < 0) context.rightGain *= 1 + p;
}

void AudioOutput::outputAudio(Render::AudioRenderContext& context, Media::AudioBuffer& frame, SampleHolder& samples) {
  // The gains are scaled even when there are no samples, and they multiply into whatever the
  // context already holds.
  applyVolume(context, volume.getValue(context), balance.getValue(context));
  if (samples) mixAudio(context, frame, *samples);
}

}  // namespace Effect
