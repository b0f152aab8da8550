/*
 * Audio source effect that joins EffectBase, cache access and InputMovieEffect timing. Position,
 * speed and loop reach the timing maths through the pointers that the constructor sets.
 */
#pragma once

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemNumber.h"
#include "effects/media/InputMovieEffect.h"
#include "render/cache/CacheInstance.h"

namespace Effect {

// "音声ファイル": a sound file, read from the audio cache at the source moment of the media clip timing.
class AudioLoad : public EffectBase, public Cache::CacheInstance, public InputMovieEffect {
 public:
  static constexpr const wchar_t* kName = L"音声ファイル";
  AudioLoad();
  std::shared_ptr<EffectBase> createInstance() override;

  SampleHolder& inputAudio(SampleHolder& result, Render::AudioRenderContext& context) override;
  void preInputAudio(Render::AudioRenderContext& context) override;
  std::wstring getDisplayName() override;
  bool itemEvent(const EffectEvent& event) override;
  bool isSupportedFile(EffectItem& fileItem, const std::wstring& path) override;
  void setItemControlCallback(Component::EffectSetting& block) override;

  // Source time in seconds at the first frame, the start of getSourceTimeAtFrame's sum.
  EffectItemNumber position{items, L"再生位置", 0, 0, 20000, 0.001};
  // Percent, scaled by 0.01: 100 plays at normal speed and negative values run backward.
  EffectItemNumber speed{items, L"再生速度", 100, -2000, 2000, 0.01};
  // Built in the constructor, which gives it the audio file filter.
  EffectItemFile file;
  EffectItemCheck loop{items, L"ループ再生", false};
};

}  // namespace Effect
