#pragma once

#include "component/setting/item/EffectItemLabelValueControl.h"
#include "effect/EffectItemScene.h"

namespace Component {

// A scene of the project (its id; 0 none) chosen from the label's menu of the scenes other than the root and the
// shown one. A choice is one undo step of the target object, told to the effect.
class EffectItemSceneControl : public EffectItemLabelValueControl<Effect::EffectItemScene> {
 public:
  EffectItemSceneControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                         Effect::EffectItem& item);

  void setValue(int32_t sceneId);
  // The scene menu, or a hint when there is no scene to offer.
  void choose() override;
  // "未選択" for 0; else the scene's name, or its default name when it has none.
  std::wstring valueText() const override;
};

}  // namespace Component
