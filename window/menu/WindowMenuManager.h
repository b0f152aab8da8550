#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "window/menu/RootMenu.h"
#include "window/menu/WindowMenu.h"

namespace Window {

// The main window's menu bar with its five top menus and the tables that are applied whenever one of its menus
// is about to open: enablers (false greys an item), checkers (true checks it) and text providers (the caption,
// keeping the key name), then every numbered item list is refilled. The window service is the menu bar.
class WindowMenuManager : public RootMenu {
 public:
  static constexpr int kTopMenuCount = 5;
  static constexpr std::array<const wchar_t*, kTopMenuCount> kTopCaptions{L"ファイル", L"編集", L"表示", L"設定",
                                                                          L"その他"};

  WindowMenuManager();
  ~WindowMenuManager();

  // A second registration for the same item is ignored: the first decides.
  void setItemEnabler(const MenuItem& item, std::function<bool()> enabler);
  void setItemChecker(const MenuItem& item, std::function<bool()> checker);
  void setItemTextProvider(const MenuItem& item, std::function<std::wstring()> provider);

  // Applies the tables to the bar's items and refills the numbered item lists; runs when a menu of the bar
  // opens.
  void initMenuPopup();
  // Removes every item of the five top menus.
  void DeleteMenuItem();
  // The menu side of a language change: the items, their keyboard commands and the tables go, the top menus'
  // captions are translated again and every top menu is built anew.
  void rebuildMenus();
  // Greys (or enables again) the five top menus, as the lock of the main window during an export does.
  void enableTopMenus(bool enabled);

  WindowMenu& topMenu(int position) { return *topMenus_[static_cast<size_t>(position)]; }

  std::map<int, std::function<bool()>> enablers;
  std::map<int, std::function<bool()>> checkers;
  std::map<int, std::function<std::wstring()>> textProviders;
  std::vector<std::unique_ptr<WindowMenu::ItemList>> itemLists;

 private:
  std::array<std::unique_ptr<WindowMenu>, kTopMenuCount> topMenus_;
};

}  // namespace Window
