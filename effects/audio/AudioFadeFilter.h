#pragma once

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"

namespace Effect {

// "音量フェード": fades the samples in after the object's start and out before its end, the gain ramping
// linearly across each frame so that it meets the next frame's starting gain.
class AudioFadeFilter : public EffectBase {
 public:
  static constexpr const wchar_t* kName = L"音量フェード";
  AudioFadeFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  SampleHolder& filterAudio(SampleHolder& result, Render::AudioRenderContext& context, SampleHolder&& input) override;

  // The gains at the first sample of the frame and after its last one.
  struct Ramp {
    float first = 1.0f;
    float after = 1.0f;
  };
  static Ramp rampAt(const Render::AudioRenderContext& context, double fadeIn, double fadeOut);

  EffectItemNumber fadeIn{items, L"イン", 0.5, 0, 10, 0.01};
  EffectItemNumber fadeOut{items, L"アウト", 0.5, 0, 10, 0.01};
};

}  // namespace Effect
