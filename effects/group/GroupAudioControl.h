#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemLayerRange.h"
#include "effect/EffectItemNumber.h"
#include "render/AudioGroupControlState.h"

namespace Effect {

// "グループ制御(音声)": scales the volume and balance of every sound object of the layers below it. Each frame its
// controlAudio computes a left and a right gain, times those of the enclosing audio group.
class GroupAudioControl : public EffectBase, public Render::AudioGroupControlState {
 public:
  static constexpr const wchar_t* kName = L"グループ制御(音声)";

  GroupAudioControl();
  std::shared_ptr<EffectBase> createInstance() override;
  void controlAudio(Render::AudioRenderContext& context) override;
  EffectItemLayerRange& getLayerRange() override { return range; }

  EffectItemNumber volume{items, L"音量", 100, 0, 1000, 0.01};
  EffectItemNumber pan{items, L"左右", 0, -100, 100, 0.01};
  EffectItemLayerRange range;
};

}  // namespace Effect
