/*
 * Binds the five bar menus to the top menus at positions 0 to 4 and builds each one in that order.
 * Each top menu gets a build function that reruns its menu's initialize. Unbinding clears those
 * functions again on failure and on destruction.
 */
#include "component/editor/menu/MenuSet.h"

#include "window/WindowService.h"

namespace Menu {
namespace {

Window::WindowMenu& topMenu(int position) { return Window::WindowService::require().topMenu(position); }

}  // namespace

MenuSet::MenuSet()
    : fileMenu(topMenu(0)), editMenu(topMenu(1)), displayMenu(topMenu(2)), settingMenu(topMenu(3)), etcMenu(topMenu(4)) {
  try {
    for (MenuBase* menu : {static_cast<MenuBase*>(&fileMenu), static_cast<MenuBase*>(&editMenu),
                           static_cast<MenuBase*>(&displayMenu), static_cast<MenuBase*>(&settingMenu),
                           static_cast<MenuBase*>(&etcMenu)}) {
      bind(*menu);
      menu->initialize();
    }
  } catch (...) {
    // The destructor does not run when the constructor throws, so this clears the build functions
    // of the menus already bound before the exception goes on.
    unbind();
    throw;
  }
}

MenuSet::~MenuSet() { unbind(); }

void MenuSet::bind(MenuBase& menu) {
  menu.menu.build = [&menu](Window::WindowMenu&) { menu.initialize(); };
}

void MenuSet::unbind() {
  for (int position = 0; position < Window::WindowMenuManager::kTopMenuCount; ++position)
    topMenu(position).build = nullptr;
  // With no build left, the rebuild only takes the items, their keyboard commands and the tables away.
  Window::WindowService::require().rebuildMenus();
}

}  // namespace Menu
