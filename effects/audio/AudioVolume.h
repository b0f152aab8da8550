#pragma once

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"

namespace Effect {

// "音量調整": changes the gains the output will mix with (the samples pass unchanged); several volume filters and
// the output multiply together.
class AudioVolume : public EffectBase {
 public:
  static constexpr const wchar_t* kName = L"音量調整";
  AudioVolume();
  std::shared_ptr<EffectBase> createInstance() override;
  SampleHolder& filterAudio(SampleHolder& result, Render::AudioRenderContext& context, SampleHolder&& input) override;

  EffectItemNumber volume{items, L"音量", 100, 0, 1000, 0.01};
  EffectItemNumber balance{items, L"左右", 0, -100, 100, 0.01};
};

}  // namespace Effect
