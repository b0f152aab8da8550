/*
 * Adds menu-definition entries to a target menu. groupOf creates one sub-menu per translated label
 * on first use and caches it, and insert places each visible entry in that sub-menu or in the
 * target, carrying the radio check for the current entry.
 */
#include "component/editor/menu/LabelGroupMenu.h"

#include "effect/EffectTranslate.h"
#include "effect/MenuDefineBase.h"

namespace Menu {

bool LabelGroupMenu::insert(MenuDefineBase& entry, std::function<void()> action, bool current) {
  // A hidden entry inserts nothing and returns false.
  if (entry.hide != 0) return false;
  const std::wstring label = Effect::translateEffect(entry.label);
  Window::BaseMenu& menu = label.empty() ? target_ : groupOf(label);
  const std::wstring caption = entry.getDisplayName();
  const Window::MenuItem item = menu.insertItem(caption.c_str(), std::move(action));
  if (current) {
    menu.setRadioItem(item);
    menu.checkItem(item, true);
    // When the checked entry lies in a sub-menu, the target also radio-checks that sub-menu's own
    // item, so the choice shows at the top level.
    if (&menu != &target_) target_.checkSubMenuRadio(menu);
  }
  return true;
}

Window::BaseMenu& LabelGroupMenu::groupOf(const std::wstring& label) {
  auto found = groups_.find(label);
  if (found != groups_.end()) return *found->second;
  // The key's text outlives the sub-menu object, which keeps a pointer to its caption.
  auto inserted = groups_.emplace(label, nullptr).first;
  inserted->second = std::make_unique<Window::BaseMenu>(target_, inserted->first.c_str());
  return *inserted->second;
}

}  // namespace Menu
