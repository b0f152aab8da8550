#pragma once

#include "component/editor/menu/DisplayMenu.h"
#include "component/editor/menu/EditMenu.h"
#include "component/editor/menu/EtcMenu.h"
#include "component/editor/menu/FileMenu.h"
#include "component/editor/menu/SettingMenu.h"

namespace Menu {

// The five menus of the menu bar, each bound to the top menu of its position. Made after the last component
// window (the display menu lists the windows that exist) and built at once in bar order; a language change
// builds them again through the top menus' build functions. One process-wide instance (System::Service<MenuSet>);
// its release empties the bar, so that no item outlives the menus its commands point into.
class MenuSet {
 public:
  MenuSet();
  ~MenuSet();
  MenuSet(const MenuSet&) = delete;
  MenuSet& operator=(const MenuSet&) = delete;

  FileMenu fileMenu;
  EditMenu editMenu;
  DisplayMenu displayMenu;
  SettingMenu settingMenu;
  EtcMenu etcMenu;

 private:
  void bind(MenuBase& menu);
  void unbind();
};

}  // namespace Menu
