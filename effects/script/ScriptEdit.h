#pragma once

#include <memory>

#include "effect/EffectItemText.h"
#include "effects/script/ScriptFilter.h"

namespace Effect {

// The built-in script control: the Lua code the user types into its text item runs on the object's image as
// an animation effect script does, in the default language.
class ScriptEdit : public ScriptFilter {
 public:
  static constexpr const wchar_t* kName = L"スクリプト制御";

  ScriptEdit();
  ~ScriptEdit() override;
  std::shared_ptr<EffectBase> createInstance() override;
  void createShareResource() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;

  EffectItemText script{items, L"スクリプト"};
};

}  // namespace Effect
