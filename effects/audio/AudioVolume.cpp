/*
 * Passes the samples through untouched and hands its volume and balance to the output's gains
 * through the render context.
 */
#include "effects/audio/AudioVolume.h"

#include "effects/output/AudioOutput.h"
#include "media/audio/AudioBlockBuffer.h"
#include "render/AudioRenderContext.h"

namespace Effect {

AudioVolume::AudioVolume() : EffectBase(kName, kFilter, kAudio, kAudio, L"音声効果") {}

std::shared_ptr<EffectBase> AudioVolume::createInstance() { return std::make_shared<AudioVolume>(); }

EffectBase::SampleHolder& AudioVolume::filterAudio(SampleHolder& result, Render::AudioRenderContext& context,
                                                   SampleHolder&& input) {
  // Runs even when the input is empty, since it changes only the context.
  AudioOutput::applyVolume(context, volume.getValue(context), balance.getValue(context));
  result = std::move(input);
  return result;
}

}  // namespace Effect
