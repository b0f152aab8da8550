#pragma once

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"

namespace Effect {

// "モノラル化": both channels become the weighted sum of the two (added, not averaged); a negative "比率"
// keeps more of the left channel, a positive one more of the right.
class AudioMonoFilter : public EffectBase {
 public:
  static constexpr const wchar_t* kName = L"モノラル化";
  AudioMonoFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  SampleHolder& filterAudio(SampleHolder& result, Render::AudioRenderContext& context, SampleHolder&& input) override;

  EffectItemNumber ratio{items, L"比率", 0, -100, 100, 0.01};
};

}  // namespace Effect
