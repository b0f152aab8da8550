#pragma once

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemScene.h"
#include "effects/media/InputMovieEffect.h"
#include "render/cache/CacheInstance.h"

namespace Effect {

// "シーン": another scene of the project played as a clip. Its frames and sound come from the caches, which
// render the scene on demand at its own frame rate; the scene's length is read again at every use.
class SceneLoad : public EffectBase, public Cache::CacheInstance, public InputMovieEffect {
 public:
  static constexpr const wchar_t* kName = L"シーン";
  SceneLoad();
  std::shared_ptr<EffectBase> createInstance() override;

  ImageHolder& inputVideo(ImageHolder& result, Render::VideoRenderContext& context) override;
  void preInputVideo(Render::VideoRenderContext& context) override;
  SampleHolder& inputAudio(SampleHolder& result, Render::AudioRenderContext& context) override;
  void preInputAudio(Render::AudioRenderContext& context) override;
  std::wstring getDisplayName() override;
  bool hasAudio(int32_t index) override;
  bool itemEvent(const EffectEvent& event) override;
  void setItemControlCallback(Component::EffectSetting& block) override;

  EffectItemNumber position{items, L"再生位置", 0, 0, 20000, 0.001};
  EffectItemNumber speed{items, L"再生速度", 100, -2000, 2000, 0.01};
  EffectItemScene scene{items, L"シーン", 0};
  EffectItemCheck loop{items, L"ループ再生", false};
};

}  // namespace Effect
