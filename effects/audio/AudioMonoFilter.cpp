/*
 * Mixes two channels in place into a weighted sum written back to both, with weights from the
 * ratio item. A single channel is only scaled by the summed weight.
 */
#include "effects/audio/AudioMonoFilter.h"

#include "media/audio/AudioBlockBuffer.h"
#include "media/audio/SampleRuns.h"
#include "render/AudioRenderContext.h"

namespace Effect {
namespace {

void mix(float* __restrict left, float* __restrict right, int32_t count, float wl, float wr) {
  Media::forEachSample(count, [left, right, wl, wr](int32_t i) {
    const float m = wl * left[i] + wr * right[i];
    left[i] = m;
    right[i] = m;
  });
}

void scale(float* __restrict samples, int32_t count, float w) {
  Media::forEachSample(count, [samples, w](int32_t i) { samples[i] *= w; });
}

}  // namespace

AudioMonoFilter::AudioMonoFilter() : EffectBase(kName, kFilter, kAudio, kAudio, L"音声効果") {}

std::shared_ptr<EffectBase> AudioMonoFilter::createInstance() { return std::make_shared<AudioMonoFilter>(); }

EffectBase::SampleHolder& AudioMonoFilter::filterAudio(SampleHolder& result, Render::AudioRenderContext& context,
                                                       SampleHolder&& input) {
  result = std::move(input);
  if (!result || result->samples <= 0) return result;
  const auto a = static_cast<float>(ratio.getValue(context) * 0.01);
  // Example: ratio 50 gives wl = 0.5 and wr = 1; ratio -50 gives wl = 1 and wr = 0.5; ratio 0
  // gives 1 and 1, so each side becomes left plus right.
  const float wl = a > 0 ? 1 - a : 1.0f;
  const float wr = a < 0 ? 1 + a : 1.0f;
  if (result->channels == 1) {
    // With one channel both weights apply to it, so ratio 0 doubles the samples.
    if (float* samples = result->getChannelData(0)) scale(samples, result->samples, wl + wr);
  } else {
    float* left = result->getChannelData(0);
    float* right = result->getChannelData(1);
    // With more than two channels, only the first two are mixed.
    if (left && right) mix(left, right, result->samples, wl, wr);
  }
  return result;
}

}  // namespace Effect
