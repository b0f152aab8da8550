/*
 * Records an effect's item values and flags for undo. capture clones every item, and commit pairs
 * a before and an after record and drops the clones of items that did not change. restore copies
 * the kept clones back into the live effect, and hasOnlyEffectItem tells whether a record concerns
 * a single item. Records match items by position, so each call first checks that the counts agree
 * and throws otherwise.
 */
#include "edit/EffectUndoUpdate.h"

#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "effect/EffectItem.h"
#include "effect/EffectItemText.h"
#include "system/Exception.h"

namespace Effect {
namespace {

// Items are paired by index, so a different count means the pairing would join unrelated items;
// this throws instead.
void checkCount(size_t held, size_t items, const char* place) {
  if (held != items) throw System::Exception::fromMessage(place, "different number of items.");
}

}  // namespace

void EffectUndoUpdate::capture(const EffectBase& effect) {
  items.clear();
  items.reserve(effect.items.size());
  for (const EffectItem* item : effect.items) items.push_back(item->clone());
  disable = effect.disable;
  lock = effect.lock;
}

bool EffectUndoUpdate::commit(EffectUndoUpdate& before, EffectUndoUpdate& after) {
  checkCount(before.items.size(), after.items.size(), "Effect::EffectUndoUpdate::commit");
  bool changed = false;
  for (size_t i = 0; i < before.items.size(); ++i) {
    std::unique_ptr<EffectItem>& old = before.items[i];
    std::unique_ptr<EffectItem>& now = after.items[i];
    // A null clone was dropped by an earlier commit, so that position is already known to be
    // unchanged.
    if (!old || !now) continue;
    // An equal pair is dropped from both records, so restoring either record leaves that item as
    // it is.
    if (old->equals(*now)) {
      old.reset();
      now.reset();
      continue;
    }
    changed = true;
    if (old->kind == EffectItem::kText) {
      EffectItemText::makeDiff(old->to<EffectItemText>(), now->to<EffectItemText>());
    }
  }
  // A flag change alone counts, e.g. toggling disable with no item edited still returns true.
  return changed || before.disable != after.disable || before.lock != after.lock;
}

void EffectUndoUpdate::restore(Edit::UpdateSection& section, const std::shared_ptr<EffectBase>& effect) const {
  checkCount(items.size(), effect->items.size(), "Effect::EffectUndoUpdate::restore");
  section.setRebuildFlags();
  for (size_t i = 0; i < items.size(); ++i) {
    // Positions dropped by commit are skipped and keep the effect's current values.
    if (items[i]) effect->items[i]->copyValue(*items[i]);
  }
  effect->disable = disable;
  effect->lock = lock;
}

bool EffectUndoUpdate::hasOnlyEffectItem(const EffectBase& effect, const EffectItem& item) const {
  checkCount(items.size(), effect.items.size(), "Effect::EffectUndoUpdate::hasOnlyEffectItem");
  bool any = false;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i]) continue;
    // The comparison is by address, so the item must be the very instance at that position in the
    // effect.
    if (effect.items[i] != &item) return false;
    any = true;
  }
  return any;
}

}  // namespace Effect
