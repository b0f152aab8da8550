/*
 * Collects undo records in a pending list, makes the changed ones a step at the front of the
 * current scene's history, and replays steps inside the edit service's update sections. Each push
 * builds an UndoItemTemplate for a target and state class and, except for the create pushes,
 * captures its before state at once; commit captures the after state. undo applies
 * groups[undoneCount] and then increments the count, while redo decrements and then applies. The
 * text variants do the same only for a one-record effect step that passes isOnlyEffectItem.
 */
#include "edit/UndoService.h"

#include "edit/ColorSettingUndoUpdate.h"
#include "edit/EditService.h"
#include "edit/EffectUndoUpdate.h"
#include "edit/Layer.h"
#include "edit/LayerUndoCreateDelete.h"
#include "edit/LayerUndoMove.h"
#include "edit/LayerUndoUpdate.h"
#include "edit/Object.h"
#include "edit/ObjectUndoCreateDelete.h"
#include "edit/ObjectUndoEffect.h"
#include "edit/ObjectUndoFlag.h"
#include "edit/ObjectUndoGroup.h"
#include "edit/ObjectUndoLayerRange.h"
#include "edit/ObjectUndoSection.h"
#include "edit/ObjectUndoUpdate.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemText.h"
#include "system/Log.h"

namespace Undo {

using EffectRecord = UndoItemTemplate<Effect::EffectBase, Effect::EffectUndoUpdate>;

UndoService::UndoService() { config.load(); }

UndoService::~UndoService() { pending.clear(); }

void UndoService::beginRecord(Edit::UpdateSection& section) {
  if (section.undoRecorded) return;
  section.undoRecorded = true;
  beginRecord();
}

void UndoService::beginRecord() {
  recording = true;
  pending.clear();
}

void UndoService::commit() {
  recording = false;
  UndoHistory::Step step;
  // The pending list is moved out and emptied, so commit always leaves it empty, even when no
  // record changed.
  std::vector<std::unique_ptr<UndoItem>> records = std::move(pending);
  pending.clear();
  for (std::unique_ptr<UndoItem>& record : records) {
    // Records whose targets did not change are destroyed here; when none changed, no step is made
    // and modified keeps its value.
    if (record->commit()) step.push_back(std::move(record));
  }
  if (step.empty()) return;
  if (history != nullptr) {
    // A new step discards redo: with two steps undone, the two newest entries are popped before
    // the new step goes to the front.
    while (history->undoneCount > 0) {
      history->groups.pop_front();
      --history->undoneCount;
    }
    history->groups.push_front(std::move(step));
    // The oldest steps fall off the back; with undoMax 100 and 101 steps, one is dropped. With
    // undoMax 0 or below, the limit is 0 and no step is kept.
    const size_t limit = undoMax > 0 ? static_cast<size_t>(undoMax) : 0;
    while (history->groups.size() > limit) history->groups.pop_back();
  }
  // Set whenever at least one record changed, whether or not a history was there to hold the step.
  modified = true;
}

void UndoService::apply(UndoHistory::Step& step, bool backwards, bool textOnly) {
  Edit::EditService* edit = System::Service<Edit::EditService>::get();
  if (edit == nullptr) return;
  // The section is destroyed at return, and its end runs with the flags that the records and the
  // lines below leave set.
  Edit::UpdateSection section = edit->beginUpdateSection();
  section.notifyObject = true;
  if (backwards) {
    // Undo walks the records in reverse push order, so later changes are reverted before earlier
    // ones; redo replays them in push order.
    for (auto record = step.rbegin(); record != step.rend(); ++record) (*record)->undo(section);
  } else {
    for (const std::unique_ptr<UndoItem>& record : step) record->redo(section);
  }
  // Cleared after the records have set them, so only the remaining flags reach the section's end.
  if (textOnly) {
    section.rebuildSetting = false;
    section.refreshTime = false;
    section.refreshColor = false;
  }
}

void UndoService::undo() {
  if (history == nullptr || !history->canUndo()) return;
  // groups[undoneCount] is the newest done step, and the increment marks it undone; with 3 steps
  // and none undone, groups[0] is applied and undoneCount becomes 1.
  UndoHistory::Step& step = history->groups[history->undoneCount++];
  System::Log::info("Undo::UndoService::undo", "Undo: %d", static_cast<int>(step.size()));
  apply(step, true, false);
}

void UndoService::redo() {
  if (history == nullptr || history->undoneCount == 0) return;
  --history->undoneCount;
  if (history->undoneCount >= history->getStepCount()) return;
  UndoHistory::Step& step = history->groups[history->undoneCount];
  System::Log::info("Undo::UndoService::redo", "Redo: %d", static_cast<int>(step.size()));
  apply(step, false, false);
}

void UndoService::undoText(const Effect::EffectItemText& item) {
  if (history == nullptr || !history->canUndo()) return;
  // The step is only inspected here; the count moves only after isOnlyEffectItem passes, so a
  // refused text undo leaves the history untouched.
  UndoHistory::Step& step = history->groups[history->undoneCount];
  if (!isOnlyEffectItem(step, item)) return;
  ++history->undoneCount;
  System::Log::info("Undo::UndoService::undoText", "UndoText: %d", static_cast<int>(step.size()));
  apply(step, true, true);
}

void UndoService::redoText(const Effect::EffectItemText& item) {
  if (history == nullptr || history->undoneCount == 0) return;
  // groups[undoneCount - 1] is the most recently undone step, the one redo would apply.
  UndoHistory::Step& step = history->groups[history->undoneCount - 1];
  if (!isOnlyEffectItem(step, item)) return;
  --history->undoneCount;
  System::Log::info("Undo::UndoService::redoText", "Redo: %d", static_cast<int>(step.size()));
  apply(step, false, true);
}

bool UndoService::isOnlyEffectItem(const UndoHistory::Step& step, const Effect::EffectItemText& item) {
  if (step.size() != 1) return false;
  // Only an effect update record qualifies; the cast yields null for object, layer and colour
  // records.
  const auto* record = dynamic_cast<const EffectRecord*>(step.front().get());
  if (record == nullptr) return false;
  // Both the before and the after state are checked against the item.
  return record->before.hasOnlyEffectItem(*record->target, item) &&
         record->after.hasOnlyEffectItem(*record->target, item);
}

void UndoService::push(std::unique_ptr<UndoItem> item) { pending.push_back(std::move(item)); }

template <class Target, class State>
void UndoService::pushRecord(const std::shared_ptr<Target>& target) {
  auto record = std::make_unique<UndoItemTemplate<Target, State>>(target);
  // The before state is taken now, while the target is unchanged, so callers must push before they
  // edit.
  record->captureBefore();
  push(std::move(record));
}

void UndoService::pushObjectUndoUpdate(const std::shared_ptr<Edit::Object>& object) {
  pushRecord<Edit::Object, Edit::ObjectUndoUpdate>(object);
}

void UndoService::pushObjectUndoCreate(const std::shared_ptr<Edit::Object>& object) {
  // The object was just added: before, it lay nowhere.
  auto record = std::make_unique<UndoItemTemplate<Edit::Object, Edit::ObjectUndoCreateDelete>>(object);
  // There is no captureBefore: the before state stays default apart from layer -1, the value the
  // selection treats as outside the scene.
  record->before.layer = -1;
  push(std::move(record));
}

void UndoService::pushObjectUndoDelete(const std::shared_ptr<Edit::Object>& object) {
  pushRecord<Edit::Object, Edit::ObjectUndoCreateDelete>(object);
}

void UndoService::pushObjectUndoSection(const std::shared_ptr<Edit::Object>& object) {
  pushRecord<Edit::Object, Edit::ObjectUndoSection>(object);
  // Each effect gets its own record after the offsets record, so all of them sit in one pending
  // list and commit into the same step.
  for (const auto& effect : object->effects) pushEffectUndoUpdate(effect);
}

void UndoService::pushObjectUndoGroup(const std::shared_ptr<Edit::Object>& object) {
  pushRecord<Edit::Object, Edit::ObjectUndoGroup>(object);
}

void UndoService::pushObjectUndoEffect(const std::shared_ptr<Edit::Object>& object) {
  pushRecord<Edit::Object, Edit::ObjectUndoEffect>(object);
}

void UndoService::pushObjectUndoFlag(const std::shared_ptr<Edit::Object>& object) {
  pushRecord<Edit::Object, Edit::ObjectUndoFlag>(object);
}

void UndoService::pushObjectUndoLayerRange(const std::shared_ptr<Edit::Object>& object) {
  pushRecord<Edit::Object, Edit::ObjectUndoLayerRange>(object);
}

void UndoService::pushEffectUndoUpdate(const std::shared_ptr<Effect::EffectBase>& effect) {
  pushRecord<Effect::EffectBase, Effect::EffectUndoUpdate>(effect);
}

void UndoService::pushLayerUndoUpdate(const std::shared_ptr<Edit::Layer>& layer) {
  pushRecord<Edit::Layer, Edit::LayerUndoUpdate>(layer);
}

void UndoService::pushLayerUndoMove(const std::shared_ptr<Edit::Layer>& layer) {
  pushRecord<Edit::Layer, Edit::LayerUndoMove>(layer);
}

void UndoService::pushLayerUndoCreate(const std::shared_ptr<Edit::Layer>& layer) {
  auto record = std::make_unique<UndoItemTemplate<Edit::Layer, Edit::LayerUndoCreateDelete>>(layer);
  // As with object creation, nothing is captured for before except index -1, the index
  // clearSetting gives a layer that has left its row.
  record->before.index = -1;
  push(std::move(record));
}

void UndoService::pushLayerUndoDelete(const std::shared_ptr<Edit::Layer>& layer) {
  pushRecord<Edit::Layer, Edit::LayerUndoCreateDelete>(layer);
}

void UndoService::pushColorSettingUndoUpdate(const std::shared_ptr<Component::ColorSetting>& colorSetting) {
  pushRecord<Component::ColorSetting, Component::ColorSettingUndoUpdate>(colorSetting);
}

}  // namespace Undo
