#pragma once

#include <algorithm>
#include <memory>
#include <typeinfo>

#include "component/setting/item/EffectItemBaseControl.h"
#include "effect/EffectBase.h"
#include "effect/EffectItem.h"

namespace Component {

// The typed base of an item control: the item of class Item (a dynamic downcast of the generic item; another
// class throws "invalid effect item type.").
template <class Item>
class EffectItemControl : public EffectItemBaseControl {
 public:
  EffectItemControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect, Effect::EffectItem& item,
                    int32_t rowHeight)
      : EffectItemBaseControl(area, std::move(effect), rowHeight), item(&item.to<Item>()) {}

  Effect::EffectItem* getItem() const override { return item; }

  // The same item in another effect: the item at this item's position when it has the same kind code, the same
  // label and the same class; null otherwise.
  Item* findSameItem(Effect::EffectBase& other) const {
    const auto& own = effect->items;
    const auto found = std::find(own.begin(), own.end(), static_cast<Effect::EffectItem*>(item));
    if (found == own.end()) return nullptr;
    const size_t position = static_cast<size_t>(found - own.begin());
    if (other.items.size() <= position) return nullptr;
    Effect::EffectItem* candidate = other.items[position];
    if (candidate->kind != item->kind || candidate->label != item->label) return nullptr;
    if (typeid(*candidate) != typeid(*item)) return nullptr;
    return static_cast<Item*>(candidate);
  }

  // Records the undo state of every other selected object's same effect (with two objects selected or more).
  void pushSameEffectsUndo(Undo::UndoService& undo) const {
    if (!isMultipleSelection()) return;
    for (const std::shared_ptr<Effect::EffectBase>& same : getSameEffects()) undo.pushEffectUndoUpdate(same);
  }

  // Runs apply on the same item of every other selected object's same effect (two objects selected or more);
  // with record, that effect's undo state is taken first.
  template <class Apply>
  void forEachSameItem(bool record, Apply apply) const {
    if (!isMultipleSelection()) return;
    for (const std::shared_ptr<Effect::EffectBase>& same : getSameEffects()) {
      Item* other = findSameItem(*same);
      if (other == nullptr) continue;
      if (record) undo().pushEffectUndoUpdate(same);
      apply(*other);
    }
  }

  Item* item;
};

}  // namespace Component
