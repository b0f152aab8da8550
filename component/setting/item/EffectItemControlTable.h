#pragma once

#include <memory>
#include <span>

#include "window/ControlArea.h"

namespace Effect {
class EffectBase;
class EffectItem;
}  // namespace Effect

namespace Component {

class EffectItemBaseControl;

// The object setting window's table from item class to control. Rows are tried in order and the first that
// matches decides, so a class comes before the classes it derives from. A row without a maker is a class whose
// control is not built yet: its items get a row that says so ("not editable here yet").
class EffectItemControlTable {
 public:
  using Maker = std::shared_ptr<EffectItemBaseControl> (*)(Window::ControlArea& area,
                                                            const std::shared_ptr<Effect::EffectBase>& effect,
                                                            Effect::EffectItem& item);
  struct Row {
    const char* control;  // the control's class name; null for an item that has no control
    bool (*matches)(const Effect::EffectItem& item);
    Maker make;
  };

  // The row of an item, or null for an item class the table does not know.
  static const Row* find(const Effect::EffectItem& item);
  static std::span<const Row> rows();
  // The item's control in a block's item area: the row's control, the placeholder for a row without a maker,
  // none for an item without a control.
  static std::shared_ptr<EffectItemBaseControl> createControl(Window::ControlArea& area,
                                                              const std::shared_ptr<Effect::EffectBase>& effect,
                                                              Effect::EffectItem& item);
  // Installs createControl as the effect framework's control factory (the items' createControl).
  static void install();
  static void uninstall();
};

}  // namespace Component
