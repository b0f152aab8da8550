/*
 * Fills popup menus from the effect, movement, palette and font registries. Most builders go
 * through insertGrouped, which hands each entry to a LabelGroupMenu, with an action bound to that
 * entry and an optional test for the checked one. The three switch builders list only registered
 * effects of one kind with the current definition's label, as flat radio items. Every builder
 * returns without items when its registry or service is missing.
 */
#include "component/editor/menu/ListPopupMenu.h"

#include <algorithm>

#include "component/editor/menu/LabelGroupMenu.h"
#include "edit/EditCommand.h"
#include "edit/Object.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effect/preset/PresetColorDefine.h"
#include "media/draw/Direct2DService.h"
#include "system/Service.h"
#include "window/menu/BaseMenu.h"

namespace Menu {
namespace {

// Appends every entry of a list in its order, grouped by label; isCurrent marks the entry the menu checks.
template <class Entry, class Action, class IsCurrent>
void insertGrouped(Window::BaseMenu& menu, const std::vector<Entry*>& list, Action action, IsCurrent isCurrent) {
  LabelGroupMenu groups(menu);
  // Each action keeps the entry's pointer, so the entries must outlive the menu's items. isCurrent
  // runs during the build, once per entry.
  for (Entry* entry : list) groups.insert(*entry, [entry, action] { action(*entry); }, isCurrent(*entry));
}

// A generic lambda that checks no entry, for lists without a current choice.
constexpr auto kNoCurrent = [](const auto&) { return false; };

// The effect whose entry a selector checks: the input effect, or the output effect that follows it.
Effect::EffectBase* selectedEffect(const Edit::Object& object, uint8_t selector) {
  const auto& chain = object.effects;
  // With no effects, or a first effect that is not a source, nothing is checked. kOutput picks the
  // second effect only when one exists, and any other selector gets null.
  if (chain.empty() || chain[0]->kind != Effect::EffectBase::kSource) return nullptr;
  if (selector == Effect::EffectBase::kSource) return chain[0].get();
  if (selector == Effect::EffectBase::kOutput && chain.size() > 1) return chain[1].get();
  return nullptr;
}

// The switch builders' list: registered effects of one kind that suit the current effect's medium and carry
// exactly its definition's label (untranslated), each a radio item directly in the menu.
void insertSwitchMenu(Window::BaseMenu& menu, const std::shared_ptr<Effect::EffectBase>& current, uint8_t kind,
                      bool (*accepts)(Effect::EffectDefine& entry),
                      const std::function<void(Effect::EffectDefine& entry)>& action) {
  Effect::EffectService* registry = Effect::EffectService::instance();
  if (!registry || !current) return;
  // A class that is no longer registered (a script removed by a reload) has no label to match.
  Effect::EffectDefine* currentEntry = registry->lookupEffect(current->name);
  if (!currentEntry) return;
  std::vector<Effect::EffectDefine*> candidates;
  registry->forEachEffect([&](Effect::EffectDefine& entry) {
    if (entry.getKind() == kind && Effect::EffectService::passesCode(current->media, entry.getMedia()) &&
        (!accepts || accepts(entry)))
      candidates.push_back(&entry);
  });
  // Candidates are ordered by ascending order value. std::sort is not stable, so entries with
  // equal order values may come in any order.
  std::sort(candidates.begin(), candidates.end(), [](auto* a, auto* b) { return a->order < b->order; });
  for (Effect::EffectDefine* entry : candidates) {
    // The label is compared untranslated here, unlike LabelGroupMenu, which compares translated
    // labels.
    if (entry->hide != 0 || entry->label != currentEntry->label) continue;
    const std::wstring caption = entry->getDisplayName();
    const Window::MenuItem item = menu.insertItem(caption.c_str(), [entry, action] { action(*entry); });
    menu.setRadioItem(item);
    // Every item is a radio item. Only those whose definition matches the current effect are
    // checked.
    menu.checkItem(item, entry->isSameEffect(*current));
  }
}

}  // namespace

void insertObjectMenu(Window::BaseMenu& menu, int32_t layer, int32_t frame, uint8_t selector) {
  Effect::EffectService* registry = Effect::EffectService::instance();
  if (!registry) return;
  insertGrouped(
      menu, registry->getEffectList(selector, 0, 0),
      [layer, frame](Effect::EffectMenuDefine& entry) { entry.createObject(layer, frame); }, kNoCurrent);
}

void insertEffectMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object, uint8_t selector,
                      uint8_t medium, const std::shared_ptr<Effect::EffectBase>& reference) {
  Effect::EffectService* registry = Effect::EffectService::instance();
  if (!registry) return;
  // Without an object, no entry is checked.
  const Effect::EffectBase* current = object ? selectedEffect(*object, selector) : nullptr;
  insertGrouped(
      menu, registry->getEffectList(selector, medium, 0),
      [object, reference](Effect::EffectMenuDefine& entry) { entry.setEffect(reference, object, false); },
      [current](Effect::EffectMenuDefine& entry) { return current && entry.isSameEffect(*current); });
}

void insertMovementMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                        Effect::EffectItemNumber& item) {
  Effect::EffectService* registry = Effect::EffectService::instance();
  if (!registry) return;
  // The lambdas keep a pointer to the caller's item, so that item must outlive the menu. The
  // movement is set by the entry's name, and the check compares movement pointers.
  Effect::EffectItemNumber* target = &item;
  insertGrouped(
      menu, registry->getMovementList(item.movementListHook),
      [object, target](Effect::MovementDefine& entry) {
        Edit::EditCommand::setMovement(object, *target, entry.getName());
      },
      [target](Effect::MovementDefine& entry) { return entry.movement.get() == target->movement; });
}

void insertMovementParamsMenu(Window::BaseMenu& menu, std::function<void(const std::vector<double>& values)> apply) {
  Effect::EffectService* registry = Effect::EffectService::instance();
  if (!registry) return;
  insertGrouped(
      menu, registry->movementParamsManager.getMovementParamsList(),
      [apply](Effect::MovementParamsDefine& entry) { apply(entry.values); }, kNoCurrent);
}

void insertPresetColorMenu(Window::BaseMenu& menu, std::function<void(Effect::PresetColorDefine& color)> choose) {
  Effect::EffectService* registry = Effect::EffectService::instance();
  if (!registry) return;
  insertGrouped(menu, registry->paletteManager.getPresetColorList(), choose, kNoCurrent);
}

void insertFontMenu(Window::BaseMenu& menu, std::function<void(Media::FontDefine& font)> choose,
                    const std::wstring& currentName) {
  Media::Direct2DService* direct2D = System::Service<Media::Direct2DService>::get();
  if (!direct2D) return;
  insertGrouped(menu, direct2D->fontManager.getFontMenuList(), choose,
                [&currentName](Media::FontDefine& entry) { return entry.name == currentName; });
}

void insertFilterEffectMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                            const std::shared_ptr<Effect::EffectBase>& current) {
  insertSwitchMenu(menu, current, Effect::EffectBase::kFilter, nullptr,
                   [object, current](Effect::EffectDefine& entry) { entry.setEffect(current, object, true); });
}

void insertInputEffectMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                           const std::shared_ptr<Effect::EffectBase>& current) {
  insertSwitchMenu(menu, current, Effect::EffectBase::kSource, nullptr,
                   [object](Effect::EffectDefine& entry) { entry.setEffect(nullptr, object, false); });
}

void insertControlEffectMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                             const std::shared_ptr<Effect::EffectBase>& current) {
  const auto switchable = [](Effect::EffectDefine& entry) {
    const uint8_t type = entry.peekPrototype()->type;
    // Only definitions whose prototype type is video-audio or scene change are offered when
    // switching a control effect.
    return type == Effect::EffectBase::kVideoAudio || type == Effect::EffectBase::kSceneChange;
  };
  insertSwitchMenu(menu, current, Effect::EffectBase::kControl, switchable,
                   [object](Effect::EffectDefine& entry) { entry.setEffect(nullptr, object, false); });
}

}  // namespace Menu
