#pragma once

#include <functional>
#include <string>
#include <vector>

#include "window/menu/BaseMenu.h"

namespace Window {

class WindowMenuManager;

// One of the five top menus of the menu bar ("ファイル", "編集", "表示", "設定", "その他"). The editor's menus fill it
// through `build`, at start-up and again after a language change.
class WindowMenu : public BaseMenu {
 public:
  // A run of generated items in a sub-menu of their own (recent files, for example), with a range of command
  // ids reserved when it is made.
  struct ItemList {
    Platform::NativeMenu* menu = nullptr;
    int firstId = 0;
    int count = 0;
    std::function<std::vector<std::wstring>()> provider;
    bool fixed = false;

    // Refills the sub-menu from the provider, "&<n> <text>" when numbered (n from 1); nothing once fixed.
    // Texts beyond the reserved count are left out.
    void updateItemList(bool numbered);
    // Fills the sub-menu once, unnumbered, for good, and makes every entry a keyboard command named by the
    // owner's caption, ":" and the entry's text.
    void setItemList(const WindowMenu& owner);
  };

  WindowMenu(WindowMenuManager& bar, const wchar_t* caption, int position);

  // Reserves count consecutive ids in the bar's command table, entry i running callback(i), for the items of
  // listMenu; the provider must not return more than count texts.
  ItemList& addItemList(BaseMenu& listMenu, int count, std::function<std::vector<std::wstring>()> provider,
                        std::function<void(int index)> callback);
  // Removes every item of this menu.
  void DeleteMenuItem();

  // Fills the menu; set by the editor's menus.
  std::function<void(WindowMenu& menu)> build;
  WindowMenuManager& manager;
  int position;
};

}  // namespace Window
