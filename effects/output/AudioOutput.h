#pragma once

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effects/output/OutputAudioEffect.h"

namespace Render {
class AudioRenderContext;
}  // namespace Render

namespace Effect {

// "音声再生": mixes a sound object into the frame with a volume and a balance.
class AudioOutput : public EffectBase, public OutputAudioEffect {
 public:
  static constexpr const wchar_t* kName = L"音声再生";
  AudioOutput();
  std::shared_ptr<EffectBase> createInstance() override;
  void outputAudio(Render::AudioRenderContext& context, Media::AudioBuffer& frame, SampleHolder& samples) override;

  // The volume and balance law shared with the volume filter: both gains times "音量" / 100; a positive "左右"
  // lowers the left side, a negative one the right.
  static void applyVolume(Render::AudioRenderContext& context, double volume, double balance);

  EffectItemNumber volume{items, L"音量", 100, 0, 1000, 0.01};
  EffectItemNumber balance{items, L"左右", 0, -100, 100, 0.01};
};

}  // namespace Effect
