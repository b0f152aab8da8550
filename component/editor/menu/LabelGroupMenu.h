#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "window/menu/BaseMenu.h"

namespace Menu {

class MenuDefineBase;

// The group table of one menu build: an entry with a menu label goes into the sub-menu of that label (made at
// the target's end when the label first shows), an entry without one into the target itself. Labels are
// compared after their translation, so two labels that one language names alike share a sub-menu. The
// sub-menus belong to the target's menu; this table only lives for the build.
class LabelGroupMenu {
 public:
  explicit LabelGroupMenu(Window::BaseMenu& target) : target_(target) {}

  // Appends the entry's item with its display name and action, unless the entry is hidden. A current entry
  // carries the radio check, and so does the sub-menu entry of its label. False for a hidden entry.
  bool insert(MenuDefineBase& entry, std::function<void()> action, bool current);

 private:
  Window::BaseMenu& groupOf(const std::wstring& label);

  Window::BaseMenu& target_;
  std::unordered_map<std::wstring, std::unique_ptr<Window::BaseMenu>> groups_;
};

}  // namespace Menu
