/*
 * Builds menus item by item over the toolkit's native menu. Each inserted item's callback goes
 * into the root's command table, and the returned id labels the native item, so a chosen id finds
 * its callback through the root. Sub-menus share their parent's root and top caption. MenuItem
 * values carry the native menu, id and top caption, so later calls (check, enable, shortcut) reach
 * the item without the BaseMenu. The free helpers edit a caption around its first TAB, which
 * separates the caption from the shown key name.
 */
#include "window/menu/BaseMenu.h"

#include <cerrno>

#include "platform/qt/NativeMenu.h"
#include "system/Exception.h"
#include "system/Service.h"
#include "system/TranslateService.h"
#include "window/menu/RootMenu.h"
#include "window/menu/Shortcut.h"

namespace Window {
namespace {

// The native menu calls report failure only as false or null, so errno is set to EINVAL before the
// exception is built from the last error.
[[noreturn]] void fail(const char* call, const char* place) {
  errno = EINVAL;
  throw System::Exception::fromLastError(call, place);
}

}  // namespace

std::wstring translateMenuCaption(const wchar_t* caption) {
  // A null caption is looked up as an empty string.
  return Translate::TranslateService::translate(Translate::TranslateService::Kind::Menu, caption ? caption : L"");
}

BaseMenu::BaseMenu(RootMenu& root, Platform::NativeMenu* menu, const wchar_t* topCaption)
    : root(root), menu(menu), caption(nullptr), topCaption_(topCaption) {}

BaseMenu::BaseMenu(BaseMenu& parent, const wchar_t* caption)
    : root(parent.root), menu(nullptr), caption(caption), parent_(&parent), topCaption_(parent.topCaption_) {
  // The sub-menu is inserted at position -1 of the parent's native menu with the translated
  // caption; the untranslated one is kept for updateItemText.
  menu = parent.menu->insertSubMenu(-1, translateMenuCaption(caption));
  if (!menu) fail("InsertMenu", "Window::BaseMenu::BaseMenu");
}

MenuItem BaseMenu::insertItem(const wchar_t* itemCaption, std::function<void()> callback) {
  // The id is taken from the root before insertion, so a failed insertion still leaves its
  // callback in the root's table under an id that is never handed out again.
  const int id = root.addCommand(std::move(callback));
  if (!menu->insertItem(-1, id, translateMenuCaption(itemCaption))) fail("InsertMenu", "Window::BaseMenu::insertItem");
  return {menu, id, topCaption_};
}

void BaseMenu::insertSeparator() {
  if (!menu->insertSeparator(-1)) fail("InsertMenu", "Window::BaseMenu::insertSeparator");
}

MenuItem BaseMenu::setRadioItem(const MenuItem& item) {
  item.menu->setRadioItem(item.id, true);
  return item;
}

MenuItem BaseMenu::enableItem(const MenuItem& item, bool enabled) {
  item.menu->enableItem(item.id, enabled);
  return item;
}

MenuItem BaseMenu::checkItem(const MenuItem& item, bool checked) {
  item.menu->checkItem(item.id, checked);
  return item;
}

int BaseMenu::getSubMenuPosition(const BaseMenu& sub) const { return menu->subMenuPosition(sub.menu); }

void BaseMenu::checkSubMenuRadio(const BaseMenu& sub) {
  const int position = getSubMenuPosition(sub);
  // Nothing happens when sub is not a sub-menu of this menu.
  if (position < 0) return;
  menu->setRadioItemAt(position, true);
  menu->checkItemAt(position, true);
}

MenuItem BaseMenu::setShortcut(const MenuItem& item, int defaultCode) {
  if (Shortcut* shortcut = System::Service<Shortcut>::get())
    shortcut->registerCommand(getItemPathName(item).c_str(), defaultCode, item.menu, item.id);
  return item;
}

std::wstring BaseMenu::getItemPathName(const MenuItem& item) const {
  std::wstring text;
  item.menu->itemText(item.id, text);
  // Example: top caption "File" and item caption "Open" give "File:Open", with the top caption
  // translated when a language is active; a null top caption is looked up as empty.
  return translateMenuCaption(item.topCaption) + L":" + text;
}

void BaseMenu::updateItemText() {
  // A root has no parent, so there is nothing to re-caption.
  if (!parent_) return;
  const int position = parent_->getSubMenuPosition(*this);
  if (position >= 0) parent_->menu->setItemTextAt(position, translateMenuCaption(caption));
}

void setItemKeyText(Platform::NativeMenu* menu, int id, const std::wstring& keyName) {
  std::wstring text;
  if (!menu || !menu->itemText(id, text)) return;
  const size_t tab = text.find(L'\t');
  // Example: "Save\tCtrl+S" with key name "Ctrl+O" becomes "Save\tCtrl+O", and with an empty key
  // name just "Save"; a null menu or an unknown id changes nothing.
  if (tab != std::wstring::npos) text.resize(tab);
  if (!keyName.empty()) text += L"\t" + keyName;
  menu->setItemText(id, text);
}

void setItemCaption(Platform::NativeMenu* menu, int id, const std::wstring& text) {
  std::wstring old;
  if (!menu || !menu->itemText(id, old)) return;
  const size_t tab = old.find(L'\t');
  // Example: old "Save\tCtrl+S" with text "Store" becomes "Store\tCtrl+S"; an old caption without
  // a TAB is simply replaced by text.
  menu->setItemText(id, tab == std::wstring::npos ? text : text + old.substr(tab));
}

}  // namespace Window
