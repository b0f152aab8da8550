/*
 * Adds a factory and an audio step that scales the context's gains by the volume before mixing.
 */
#include "effects/output/MovieOutput.h"

#include "media/audio/AudioBlockBuffer.h"
#include "render/AudioRenderContext.h"

namespace Effect {

MovieOutput::MovieOutput() : BasicOutput(kName, kVideoAudio) {}

std::shared_ptr<EffectBase> MovieOutput::createInstance() { return std::make_shared<MovieOutput>(); }

void MovieOutput::outputAudio(Render::AudioRenderContext& context, Media::AudioBuffer& frame, SampleHolder& samples) {
  // Percentage: 100 keeps the gains, 250 multiplies them by 2.5.
  const auto v = static_cast<float>(volume.getValue(context) * 0.01);
  context.leftGain *= v;
  context.rightGain *= v;
  if (samples) mixAudio(context, frame, *samples);
}

}  // namespace Effect
