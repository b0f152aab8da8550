#pragma once

#include "effects/output/BasicOutput.h"
#include "effects/output/OutputAudioEffect.h"

namespace Effect {

// "映像再生": the output of objects with picture and sound (video files, scenes); the sound keeps its own
// balance and takes the volume item.
class MovieOutput : public BasicOutput, public OutputAudioEffect {
 public:
  static constexpr const wchar_t* kName = L"映像再生";
  MovieOutput();
  std::shared_ptr<EffectBase> createInstance() override;
  void outputAudio(Render::AudioRenderContext& context, Media::AudioBuffer& frame, SampleHolder& samples) override;

  EffectItemNumber volume{items, L"音量", 100, 0, 1000, 0.01};
};

}  // namespace Effect
