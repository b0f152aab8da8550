/*
 * A slider that edits one integer item, and the base of the layer range control. The constructor
 * wires the slider so that one drag is one continuous edit: recordUndo runs once at its begin,
 * each change reaches write inside an edit section, and the end closes the edit. Subclasses
 * replace only recordUndo and write.
 */
#include "component/setting/item/EffectItemIntegerControl.h"

#include <cmath>

#include "window/StyleMetrics.h"

namespace Component {

// The public constructor shows the item's display text in place of zero.
EffectItemIntegerControl::EffectItemIntegerControl(Window::ControlArea& area,
                                                   std::shared_ptr<Effect::EffectBase> effect,
                                                   Effect::EffectItem& item)
    : EffectItemIntegerControl(area, std::move(effect), item, item.to<Effect::EffectItemInteger>().displayText) {}

EffectItemIntegerControl::EffectItemIntegerControl(Window::ControlArea& area,
                                                   std::shared_ptr<Effect::EffectBase> effect,
                                                   Effect::EffectItem& item, const wchar_t* zeroText)
    : EffectItemControl(area, std::move(effect), item, Window::StyleMetrics::settingItemRowHeight) {
  label = std::make_unique<Control::TextControl>(*layoutControl, 0, 0, headerWidth, 0, itemLabel(*this->item), 1);
  slider = std::make_unique<Control::SliderInputControl>(*layoutControl, headerWidth + marginWidth, 0, 0);
  configureSlider(*slider, false);
  if (zeroText != nullptr) slider->placeholderText = zeroText;
  // A step of 1.0 keeps the slider on whole numbers between the item's minimum and maximum.
  slider->setRange(this->item->defaultValue, this->item->minimum, this->item->maximum, 1.0);
  slider->onChangeBegin = [this](Control::SliderInputControl&) {
    beginContinuousEdit([this](Undo::UndoService& undo) { recordUndo(undo); });
  };
  slider->onChange = [this](Control::SliderInputControl&) { setValue(); };
  slider->onChangeEnd = [this](Control::SliderInputControl&) { endContinuousEdit(); };
  // The slider starts at the item's current value.
  slider->setValue(this->item->value);
}

void EffectItemIntegerControl::recordUndo(Undo::UndoService& undo) { undo.pushEffectUndoUpdate(effect); }

void EffectItemIntegerControl::write(Edit::UpdateSection&, Edit::Object&, int32_t value) { item->value = value; }

void EffectItemIntegerControl::setValue() {
  // The slider value divided by its scale, rounded to the nearest integer; for example, value 250
  // with scale 100 gives 2.5, which lround rounds away from zero to 3.
  const auto value = static_cast<int32_t>(std::lround(static_cast<double>(slider->value) / slider->scale));
  // No undo is pushed here; the interaction's undo step was recorded once, at its begin, by
  // recordUndo.
  runEdit(false, [&](Edit::UpdateSection& section, const std::shared_ptr<Edit::Object>& object) {
    write(section, *object, value);
  });
}

void EffectItemIntegerControl::updateValue() {
  // Shows the item's current value and repaints the slider.
  slider->setValue(item->value);
  slider->procPaint();
}

}  // namespace Component
