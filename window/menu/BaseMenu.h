#pragma once

#include <functional>
#include <string>

namespace Platform {
class NativeMenu;
}

namespace Window {

class RootMenu;

// An item of a menu as insertion returns it: the menu that holds it and its command id, with the untranslated
// caption of the menu bar's top menu it belongs to (null outside the menu bar), which names shortcut commands.
struct MenuItem {
  Platform::NativeMenu* menu = nullptr;
  int id = 0;
  const wchar_t* topCaption = nullptr;
};

// One menu or sub-menu built in code: every item carries its callback, stored in the command table of the menu's
// root (a context menu, or the menu bar) under a command id allocated from 40000 upward. Captions are given
// untranslated and looked up in the "Menu" table when a language is active. Failures of the toolkit's menu calls
// throw the system's failed-call exception naming the call ("InsertMenu") and the place.
class BaseMenu {
 public:
  // A sub-menu appended to parent, sharing its root.
  BaseMenu(BaseMenu& parent, const wchar_t* caption);
  // A sub-menu's toolkit menu belongs to its parent and stays when this object goes.
  ~BaseMenu() = default;
  BaseMenu(const BaseMenu&) = delete;
  BaseMenu& operator=(const BaseMenu&) = delete;

  MenuItem insertItem(const wchar_t* caption, std::function<void()> callback);
  void insertSeparator();
  // The item shows its check as a bullet.
  MenuItem setRadioItem(const MenuItem& item);
  // Greys an item (or enables it again); puts the check mark on it (or takes it off).
  MenuItem enableItem(const MenuItem& item, bool enabled);
  MenuItem checkItem(const MenuItem& item, bool checked);
  // The position of the item whose sub-menu is sub; -1 when there is none.
  int getSubMenuPosition(const BaseMenu& sub) const;
  // Gives the item that opens sub the radio style and its check: the group that holds the current choice.
  void checkSubMenuRadio(const BaseMenu& sub);
  // Makes the item a keyboard command (the shortcut list) named by getItemPathName, with a default key code;
  // the key's name then shows in the caption after a TAB.
  MenuItem setShortcut(const MenuItem& item, int defaultCode);
  // The top menu's caption (translated when a language is active), ":" and the item's current caption.
  std::wstring getItemPathName(const MenuItem& item) const;
  // Sets this sub-menu's caption in its parent again, translated with the current language.
  void updateItemText();

  RootMenu& root;
  Platform::NativeMenu* menu;
  // The untranslated caption of this menu (null for a root).
  const wchar_t* caption;

 protected:
  // A root: its own root, holding a menu it owns.
  BaseMenu(RootMenu& root, Platform::NativeMenu* menu, const wchar_t* topCaption);

  BaseMenu* parent_ = nullptr;
  const wchar_t* topCaption_ = nullptr;
};

// The caption is kept up to its first TAB; a non-empty key name follows after a TAB.
void setItemKeyText(Platform::NativeMenu* menu, int id, const std::wstring& keyName);
// The caption becomes text, followed by the old caption's part from its first TAB on (the key name stays).
void setItemCaption(Platform::NativeMenu* menu, int id, const std::wstring& text);
// The translation of a menu caption ("Menu" table) while a language is active.
std::wstring translateMenuCaption(const wchar_t* caption);

}  // namespace Window
