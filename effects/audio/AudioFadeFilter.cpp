/*
 * Fades audio in and out by multiplying each frame's samples by a linear gain ramp. rampAt turns
 * the time since the object's start and the time left until its end into the gains at the frame's
 * first sample and just after its last. filterAudio spreads that ramp over every channel and skips
 * the work when both gains are 1.
 */
#include "effects/audio/AudioFadeFilter.h"

#include <algorithm>

#include "media/audio/AudioBlockBuffer.h"
#include "media/audio/SampleRuns.h"
#include "render/AudioRenderContext.h"

namespace Effect {
namespace {

void ramp(float* __restrict samples, int32_t count, float first, float slope) {
  Media::forEachSample(count, [samples, first, slope](int32_t k) {
    samples[k] *= first + slope * static_cast<float>(k);
  });
}

}  // namespace

AudioFadeFilter::AudioFadeFilter() : EffectBase(kName, kFilter, kAudio, kAudio, L"音声効果") {}

std::shared_ptr<EffectBase> AudioFadeFilter::createInstance() { return std::make_shared<AudioFadeFilter>(); }

AudioFadeFilter::Ramp AudioFadeFilter::rampAt(const Render::AudioRenderContext& context, double fadeIn,
                                              double fadeOut) {
  Ramp gain;
  // A rate of zero or less gives unity gains, so the samples pass unchanged.
  if (context.rate <= 0) return gain;
  const double d = static_cast<double>(context.scale) / context.rate;  // one frame in seconds
  const double t = (static_cast<double>(context.frame) - context.objectFrames.start) * d;
  // Example: scale 1 and rate 30 give d = 1/30 s; 15 frames into a 90-frame object, t = 0.5 s and
  // r = 3 - 0.5 = 2.5 s.
  const double r = (context.objectFrames.end - context.objectFrames.start) * d - t;
  double g0 = 1.0, g1 = 1.0;
  if (fadeIn > 0 && t < fadeIn) {
    g0 = std::clamp(t / fadeIn, 0.0, 1.0);
    // With a fade-in of 0.5 s at t = 0.25 s, g0 = 0.5 and g1 = 0.2833 / 0.5, about 0.567.
    g1 = std::clamp((t + d) / fadeIn, 0.0, 1.0);
  }
  // The frame whose end enters the fade-out ramps too, so its last gain meets the next frame's first.
  if (fadeOut > 0 && r - d < fadeOut) {
    // Taking the minimum keeps the lower gain where the fade-in and fade-out overlap in a short
    // object.
    g0 = std::min(g0, std::clamp(r / fadeOut, 0.0, 1.0));
    g1 = std::min(g1, std::clamp((r - d) / fadeOut, 0.0, 1.0));
  }
  gain.first = static_cast<float>(g0);
  gain.after = static_cast<float>(g1);
  return gain;
}

EffectBase::SampleHolder& AudioFadeFilter::filterAudio(SampleHolder& result, Render::AudioRenderContext& context,
                                                       SampleHolder&& input) {
  result = std::move(input);
  if (!result || result->samples <= 0) return result;
  const Ramp gain = rampAt(context, fadeIn.getValue(context), fadeOut.getValue(context));
  if (gain.first == 1.0f && gain.after == 1.0f) return result;
  // The slope is per sample, so the gain would reach 'after' at index samples, one past the last
  // sample.
  const float slope = (gain.after - gain.first) / static_cast<float>(result->samples);
  for (int32_t channel = 0; channel < result->channels; ++channel) {
    if (float* samples = result->getChannelData(channel)) ramp(samples, result->samples, gain.first, slope);
  }
  return result;
}

}  // namespace Effect
