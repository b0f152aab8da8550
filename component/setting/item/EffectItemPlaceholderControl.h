#pragma once

#include <memory>

#include "component/setting/item/EffectItemBaseControl.h"
#include "window/control/TextControl.h"

namespace Component {

// The row of an item whose control is not built yet: its label and a note that it cannot be edited here, so the
// item is seen (not silently missing) and nothing pretends to edit it.
class EffectItemPlaceholderControl : public EffectItemBaseControl {
 public:
  static constexpr const wchar_t* kNote = L"not editable here yet";

  EffectItemPlaceholderControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                               Effect::EffectItem& item);

  Effect::EffectItem* getItem() const override { return item; }

  Effect::EffectItem* item;
  std::unique_ptr<Control::TextControl> label;
  std::unique_ptr<Control::TextControl> note;
};

}  // namespace Component
