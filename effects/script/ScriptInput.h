#pragma once

#include <memory>

#include "effect/script/ScriptEffect.h"

namespace Effect {

// A custom object of a script file: its section's script makes the object's image (or draws the object itself
// and leaves none).
class ScriptInput : public ScriptEffect {
 public:
  static constexpr const wchar_t* kCategory = L"カスタムオブジェクト";

  ScriptInput();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& inputVideo(ImageHolder& result, Render::VideoRenderContext& context) override;
};

}  // namespace Effect
