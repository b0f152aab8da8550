/*
 * Builds the colour window's title strip and routes its actions to the owning colour window. The
 * eyedropper button starts a screen pick with this strip as the pick target, the palette button
 * switches palettes, and a title click opens the target menu. A picked colour comes back through
 * procPickColor and goes straight to the window.
 */
#include "component/setting/color/EffectColorSettingHeader.h"

#include "component/setting/color/EffectColorPaletteControl.h"
#include "component/setting/color/EffectColorSettingComponent.h"
#include "system/TranslateService.h"
#include "window/WindowMouseService.h"
#include "window/control/BitmapButtonControl.h"

namespace Component {

EffectColorSettingHeader::EffectColorSettingHeader(Window::ControlArea& area, EffectColorSettingComponent& window,
                                                   int height)
    : SettingWindowHeader(area, window, height, Window::IconBitmapSet::RgbCircles, 3), colorWindow(window) {
  highlightOnHover = true;
  addBitmapButton(0, Window::IconBitmapSet::Eyedropper, L"画面上から色を取得").onClick =
      [this](Control::ButtonControl&) { startPick(); };
  addBitmapButton(1, Window::IconBitmapSet::Landscape, L"パレットを切替").onClick = [this](Control::ButtonControl&) {
    colorWindow.palette->selectPalette();
  };
  onTitleClick = [this] { colorWindow.showTargetMenu(); };
}

void EffectColorSettingHeader::startPick() {
  setTitle(Translate::TranslateService::translate(Translate::TranslateService::Kind::Message, kPickTitle), true);
  // The mouse service later calls procPickColor on this strip with the picked pixel's bytes.
  mouseService.startColorPick(this);
}

void EffectColorSettingHeader::procPickColor(const uint8_t* rgb) { colorWindow.colorPicked(rgb); }

}  // namespace Component
