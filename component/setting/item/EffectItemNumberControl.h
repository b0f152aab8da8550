#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "component/setting/item/EffectItemControl.h"
#include "effect/EffectItemNumber.h"
#include "window/control/LayoutControl.h"
#include "window/control/SliderInputControl.h"
#include "window/control/TextIconButtonControl.h"

namespace Component {

// A numeric item: one value per point of the object. One slider shows the value at the setting window's shown
// point, or two sliders show both ends of the current section (by the window's section view mode). The label
// opens the movement menu; its icon the time-control window or the movement's setting. One slider interaction
// is one undo step, and each change reaches the same item of the other selected objects.
class EffectItemNumberControl : public EffectItemControl<Effect::EffectItemNumber> {
 public:
  EffectItemNumberControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                          Effect::EffectItem& item);

  // Writes a value (in the item's units) at a point; a value that is not a number changes nothing.
  void setValue(int32_t point, double value);
  // Records the undo state of the own effect and of the other selected objects' same effects.
  void pushUndo(Undo::UndoService& undo);
  // The point the first slider shows.
  int32_t getPointIndex() const;
  // Whether the control shows a section's two ends.
  bool isTwoSliderMode() const;
  void showMenu();

  void procMove() override;
  void changePoint() override;
  void updateValue() override;

  int32_t valueCount;
  int32_t pointIndex = 0;
  std::unique_ptr<Control::TextIconButtonControl> label;
  std::unique_ptr<Control::LayoutControl> valueArea;
  std::unique_ptr<Control::SliderInputControl> firstSlider;
  std::unique_ptr<Control::SliderInputControl> secondSlider;

 private:
  // The movement's first parameter as " : 1.5", or empty when it has none.
  std::wstring parameterText() const;
  void openLabelIcon();
};

}  // namespace Component
