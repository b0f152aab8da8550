#pragma once

#include <memory>

#include "component/setting/item/EffectItemControl.h"
#include "effect/EffectItemColor.h"
#include "window/control/BitmapButtonControl.h"
#include "window/control/ButtonInputControl.h"
#include "window/control/RectControl.h"
#include "window/control/TextControl.h"
#include "window/control/TextIconButtonControl.h"

namespace Component {

// A colour item on one row: the label (a click offers the preset colours, its icon opens the colour window on
// this item), six hexadecimal digits, a screen pick button, a swatch and the decimal channels. A typed colour is
// one undo step and reaches the same item of the other selected objects; a picked or preset colour is a step of
// the target object alone. An item that may have no colour (kind 14) takes the empty text as "no colour".
class EffectItemColorControl : public EffectItemControl<Effect::EffectItemColor> {
 public:
  EffectItemColorControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                         Effect::EffectItem& item);

  // The hex input's begin, change and end.
  void beginEdit();
  void commitText(const std::wstring& text);
  void endEdit();
  // The pick button: the next click elsewhere reports the colour of the screen pixel under the pointer.
  void startPick();
  void procPickColor(const uint8_t* rgb) override;
  // A picked or preset colour (null: nothing); one undo step of the target object.
  void setColor(const uint8_t* rgb);
  // The label's click: the preset colours.
  void showPresetMenu();
  void paintSwatch(Control::RectControl& swatch);
  void updateValue() override;

  bool pickMode = false;
  std::unique_ptr<Control::TextIconButtonControl> label;
  std::unique_ptr<Control::ButtonInputControl> hex;
  std::unique_ptr<Control::BitmapButtonControl> pick;
  std::unique_ptr<Control::RectControl> swatch;
  std::unique_ptr<Control::TextControl> rgbText;
};

}  // namespace Component
