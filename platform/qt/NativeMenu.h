#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

class NativeWindow;

// A menu of the toolkit, as the system's menu calls see one: the main window's menu bar or a popup menu (a
// context menu, or a sub-menu of another menu). Items are addressed by position in their menu, or by command id,
// in which case the menu and all its sub-menus are searched (the first match counts). A caption may carry a key
// name after a TAB, shown right-aligned, and "&" marks the access key ("&&" is a plain "&"). Sub-menus belong to
// the menu that holds them and go with their item. User-interface thread only.
class NativeMenu {
 public:
  struct Item {
    int id = 0;  // 0 for separators and sub-menus
    std::wstring text;
    bool separator = false;
    bool enabled = true;
    bool checked = false;
    bool radio = false;
    NativeMenu* subMenu = nullptr;
  };

  static std::unique_ptr<NativeMenu> createBar();
  static std::unique_ptr<NativeMenu> createPopup();
  ~NativeMenu();
  NativeMenu(const NativeMenu&) = delete;
  NativeMenu& operator=(const NativeMenu&) = delete;

  bool isBar() const;
  // Position -1 appends. False when the position does not exist.
  bool insertItem(int position, int id, const std::wstring& text);
  bool insertSeparator(int position);
  // A new popup menu as an item of this one; null when the position does not exist.
  NativeMenu* insertSubMenu(int position, const std::wstring& text);
  // Removes the item at a position (a sub-menu is destroyed with it).
  bool deleteItem(int position);
  int itemCount() const;
  // The item at a position; false when there is none.
  bool item(int position, Item& out) const;
  // The position of the item whose sub-menu is sub, -1 when none.
  int subMenuPosition(const NativeMenu* sub) const;

  // By command id.
  bool setItemText(int id, const std::wstring& text);
  bool itemText(int id, std::wstring& out) const;
  bool enableItem(int id, bool enabled);
  bool checkItem(int id, bool checked);
  bool setRadioItem(int id, bool radio);
  // By position in this menu (the top menus of the bar).
  bool enableItemAt(int position, bool enabled);
  bool setItemTextAt(int position, const std::wstring& text);
  // A sub-menu's own item included: a group holding the current choice is marked like the choice.
  bool checkItemAt(int position, bool checked);
  bool setRadioItemAt(int position, bool radio);

  // Called just before this menu or one of its sub-menus opens, with the opening menu.
  void setOpenHandler(std::function<void(NativeMenu& opening)> handler);
  // The menu bar's choices: called with the id of an item chosen in one of its menus. (A popup menu's choice is
  // what exec returns.) Both handlers run under the message loop's guard: what they throw ends the loop.
  void setCommandHandler(std::function<void(int id)> handler);

  // Shows a popup menu at a screen point and waits until it closes; the chosen item's id, 0 when the menu was
  // closed without a choice.
  int exec(NativeWindow* owner, int x, int y);
  // Opens and closes a popup menu without waiting (the menu bar's menus open this way); open runs the open
  // handlers as the user's opening does.
  void open(int x, int y);
  void close();
  bool isOpen() const;

  // The toolkit's widget (a QMenuBar or a QMenu), for the main window that holds the bar.
  void* qtObject() const;

 private:
  class Impl;
  explicit NativeMenu(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace Platform
