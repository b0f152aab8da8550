#pragma once

#include <functional>
#include <string>

#include "window/menu/BaseMenu.h"

namespace Window {
class WindowMenu;
}  // namespace Window

namespace Menu {

// What a row of a menu's table adds to its item beyond the caption and the command.
struct MenuRow {
  // The default key (0: none); keyboard.ini may give the command another.
  int defaultCode = 0;
  // False greys the item.
  std::function<bool()> enabler;
  // True checks the item.
  std::function<bool()> checker;
  // The caption before the key text.
  std::function<std::wstring()> textProvider;
  // Whether the item is a keyboard command (named by the top menu's caption, ":" and the item's caption).
  bool shortcut = true;
  // The command's name after the top menu's caption and ":" where the item's caption would name two commands.
  const wchar_t* commandName = nullptr;
};

// One of the five top menus of the menu bar, filled in code. initialize appends the items into the empty top
// menu; it runs at start-up and again after every language change (the bar empties the menu and drops its tables
// first), so it builds from scratch each time. Commands, enablers, checkers and text providers run on the
// user-interface thread; the last three run at every opening of any menu of the bar, so they only read state.
class MenuBase {
 public:
  explicit MenuBase(Window::WindowMenu& menu) : menu(menu) {}
  virtual ~MenuBase() = default;
  MenuBase(const MenuBase&) = delete;
  MenuBase& operator=(const MenuBase&) = delete;

  virtual void initialize() = 0;

  Window::WindowMenu& menu;

 protected:
  using Row = MenuRow;

  // Appends an item to parent (the top menu or one of its sub-menus) and registers what the row names, in this
  // order: enabler, checker, text provider, keyboard command.
  Window::MenuItem insertItem(Window::BaseMenu& parent, const wchar_t* caption, std::function<void()> command,
                              Row row = {});
};

}  // namespace Menu
