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
// matches decides, so a class comes before the classes it derives from. A row without a control (and without a
// maker) is an item class that has no row in the window.
class EffectItemControlTable {
 public:
  using Maker = std::shared_ptr<EffectItemBaseControl> (*)(Window::ControlArea& area,
                                                            const std::shared_ptr<Effect::EffectBase>& effect,
                                                            Effect::EffectItem& item);
  struct Row {
    const char* control;  // the control's class name; null (with a null maker) for an item that has no control
    bool (*matches)(const Effect::EffectItem& item);
    Maker make;
  };

  // The row of an item, or null for an item class the table does not know.
  static const Row* find(const Effect::EffectItem& item);
  static std::span<const Row> rows();
  // The item's control in a block's item area; none for an item without a control.
  static std::shared_ptr<EffectItemBaseControl> createControl(Window::ControlArea& area,
                                                              const std::shared_ptr<Effect::EffectBase>& effect,
                                                              Effect::EffectItem& item);
  // Installs createControl as the effect framework's control factory (the items' createControl), and the
  // effects' binding of a row's hover (EffectBase::setItemControlCallback).
  static void install();
  static void uninstall();
};

}  // namespace Component
