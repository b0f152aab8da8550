#pragma once

#include <functional>
#include <memory>
#include <string>

#include "component/setting/item/EffectItemControl.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectTranslate.h"
#include "window/ListBox.h"
#include "window/StyleMetrics.h"
#include "window/control/TextButtonControl.h"
#include "window/control/TextButtonWheelControl.h"

namespace Component {

// The value button of the list choice controls (select, font, combo file, mask): a left-aligned button showing the
// current value that opens the shared drop-down list of the item's options under itself, the current one
// preselected. While its list is open the wheel steps through the options, one commit per notch. The derived
// controls add the label at the left and say what a chosen value does.
template <class Item>
class EffectItemSelectBase : public EffectItemControl<Item> {
 public:
  using SharedList = Effect::EffectItemSelect::SharedList;

  EffectItemSelectBase(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect, Effect::EffectItem& item)
      : EffectItemControl<Item>(area, std::move(effect), item, Window::StyleMetrics::settingItemRowHeight) {
    valueButton = std::make_unique<Control::TextButtonWheelControl>(
        *this->layoutControl, this->headerWidth + this->marginWidth, 0, 0, 0, 1);
    valueButton->onClick = [this](Control::ButtonControl&) { showList(); };
    valueButton->wheelFilter = [this](Control::TextButtonWheelControl&, int) {
      return Window::ListBox::isOpen() && Window::ListBox::owner() == this;
    };
    // A turn toward the user moves down the list.
    valueButton->onWheel = [](Control::TextButtonWheelControl&, int delta) {
      Window::ListBox::moveSelection(delta < 0 ? 1 : -1);
    };
  }

  ~EffectItemSelectBase() override { Window::ListBox::release(this); }

  // A value chosen from the list.
  virtual void select(int32_t value) = 0;
  // What the value button shows.
  virtual std::wstring valueText() const = 0;
  // The options of the list and the value among them that is current.
  virtual const SharedList* optionList() const = 0;
  virtual int32_t currentValue() const = 0;

  void showList() {
    const SharedList* options = optionList();
    if (!options) return;
    Window::ListBox::initialize();
    const int32_t current = currentValue();
    int preselect = -1;
    for (const auto& [value, text] : options->items) {
      const int index = Window::ListBox::addString(Effect::translateEffect(text), [this, value = value] { select(value); });
      if (value == current) preselect = index;
    }
    Window::ListBox::setSelectedIndex(preselect);
    const Window::Rect& r = valueButton->fullRect;
    Window::ListBox::show(r.left, r.top, r.width, r.height, this);
  }

  void updateValue() override {
    valueButton->caption = valueText();
    valueButton->procPaint();
  }

  std::unique_ptr<Control::TextButtonWheelControl> valueButton;
  // The label as a button, for the controls that offer a second way to choose (null otherwise).
  std::unique_ptr<Control::TextButtonControl> labelButton;

 protected:
  // Makes the label a button, header-wide at the left, whose click runs choose.
  void addLabelButton(std::function<void()> choose) {
    labelButton = std::make_unique<Control::TextButtonControl>(*this->layoutControl, 0, 0, this->headerWidth, 0, 0);
    labelButton->caption = this->itemLabel(*this->item);
    labelButton->onClick = [choose = std::move(choose)](Control::ButtonControl&) { choose(); };
    this->innerArea.updateLayout();
  }
};

}  // namespace Component
