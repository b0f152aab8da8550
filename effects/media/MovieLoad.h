#pragma once

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effects/media/InputMovieEffect.h"
#include "render/cache/CacheInstance.h"

namespace Effect {

// "動画ファイル": a video file with its sound. The picture of each frame comes from the image cache at the
// source moment of the media clip timing; the sound from the audio cache. "音声付き" (hidden) records whether
// the chosen file carries sound.
class MovieLoad : public EffectBase, public Cache::CacheInstance, public InputMovieEffect {
 public:
  static constexpr const wchar_t* kName = L"動画ファイル";
  // Frames after the drawn one that the pre-input pass has decoded ahead.
  static constexpr int32_t kDecodeAhead = 2;
  MovieLoad();
  std::shared_ptr<EffectBase> createInstance() override;

  ImageHolder& inputVideo(ImageHolder& result, Render::VideoRenderContext& context) override;
  void preInputVideo(Render::VideoRenderContext& context) override;
  SampleHolder& inputAudio(SampleHolder& result, Render::AudioRenderContext& context) override;
  void preInputAudio(Render::AudioRenderContext& context) override;
  std::wstring getDisplayName() override;
  bool hasAudio(int32_t index) override;
  bool itemEvent(const EffectEvent& event) override;
  bool isSupportedFile(EffectItem& fileItem, const std::wstring& path) override;
  void setItemControlCallback(Component::EffectSetting& block) override;

  EffectItemNumber position{items, L"再生位置", 0, 0, 20000, 0.001};
  EffectItemNumber speed{items, L"再生速度", 100, -2000, 2000, 0.01};
  EffectItemFile file;
  EffectItemCheck loop{items, L"ループ再生", false};
  EffectItemInteger withAudio{items, L"音声付き", 0, EffectItem::kHiddenInteger};
};

}  // namespace Effect
