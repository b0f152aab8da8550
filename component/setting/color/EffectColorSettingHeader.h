#pragma once

#include "component/setting/SettingWindowHeader.h"

namespace Component {

class EffectColorSettingComponent;

// The colour window's title strip: its icon, the target's title (a click on it opens the target menu), and the
// screen pick, palette and close buttons. It is the target of the screen pick it starts.
class EffectColorSettingHeader : public SettingWindowHeader {
 public:
  static constexpr const wchar_t* kPickTitle = L"マウスクリックで色を取得";

  EffectColorSettingHeader(Window::ControlArea& area, EffectColorSettingComponent& window, int height);

  // The pick button: the title asks for a click and the pick starts with this strip as its target.
  void startPick();
  void procPickColor(const uint8_t* rgb) override;

  EffectColorSettingComponent& colorWindow;
};

}  // namespace Component
