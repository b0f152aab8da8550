#pragma once

#include <functional>

#include "component/setting/EffectItemTarget.h"

namespace Effect {
class EffectItemNumber;
}  // namespace Effect

namespace Component {

// What the object setting window's controls ask of the setting windows built beside it. Each window installs its
// part when it is made and removes it when it goes; while a part is missing the control says below the pointer
// that the window is not there.
struct SettingWindowHooks {
  // Shows the time-control window on a number item (the clock icon of a number control's label).
  std::function<void(const EffectItemTarget<Effect::EffectItemNumber>& target)> showTimeControl;

  static SettingWindowHooks& get();
};

}  // namespace Component
