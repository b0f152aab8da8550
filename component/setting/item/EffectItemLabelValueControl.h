#pragma once

#include <memory>
#include <string>

#include "component/setting/item/EffectItemControl.h"
#include "window/StyleMetrics.h"
#include "window/control/TextButtonControl.h"
#include "window/control/TextControl.h"

namespace Component {

// The row of the scene and file controls: a label button that offers the choice (a menu, a file dialog) and the
// value as text beside it.
template <class Item>
class EffectItemLabelValueControl : public EffectItemControl<Item> {
 public:
  EffectItemLabelValueControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                              Effect::EffectItem& item)
      : EffectItemControl<Item>(area, std::move(effect), item, Window::StyleMetrics::settingItemRowHeight) {
    labelButton = std::make_unique<Control::TextButtonControl>(*this->layoutControl, 0, 0, this->headerWidth, 0, 0);
    labelButton->caption = this->itemLabel(*this->item);
    labelButton->onClick = [this](Control::ButtonControl&) { choose(); };
    valueLabel = std::make_unique<Control::TextControl>(*this->layoutControl, this->headerWidth + this->marginWidth,
                                                        0, 0, 0, L"", 0);
    this->innerArea.updateLayout();
  }

  // The label button's click.
  virtual void choose() = 0;
  virtual std::wstring valueText() const = 0;

  void updateValue() override {
    valueLabel->text = valueText();
    valueLabel->procPaint();
  }

  std::unique_ptr<Control::TextButtonControl> labelButton;
  std::unique_ptr<Control::TextControl> valueLabel;
};

}  // namespace Component
