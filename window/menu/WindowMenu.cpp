/*
 * Builds the top menus of the menu bar and their generated item lists. A top menu is a sub-menu of
 * the bar whose own caption becomes the top caption of the items under it. An item list reserves a
 * run of ids in the bar's command table when it is made. Its sub-menu is then refilled from the
 * provider under those ids, either each time the bar opens (updateItemList) or once for good
 * (setItemList). The manager owns the lists.
 */
#include "window/menu/WindowMenu.h"

#include <cerrno>
#include <memory>

#include "platform/qt/NativeMenu.h"
#include "system/Exception.h"
#include "system/Format.h"
#include "system/Log.h"
#include "system/Service.h"
#include "window/menu/Shortcut.h"
#include "window/menu/WindowMenuManager.h"

namespace Window {
namespace {

[[noreturn]] void fail(const char* call, const char* place) {
  errno = EINVAL;
  throw System::Exception::fromLastError(call, place);
}

void deleteAll(Platform::NativeMenu* menu) {
  // Item 0 is deleted until none remain; a failed delete throws, since the count would otherwise
  // never fall.
  while (menu->itemCount() > 0) {
    if (!menu->deleteItem(0)) fail("DeleteMenu", "Window::WindowMenu::DeleteMenuItem");
  }
}

constexpr size_t kMaxNumberedCaption = 259;

}  // namespace

WindowMenu::WindowMenu(WindowMenuManager& bar, const wchar_t* caption, int position)
    : BaseMenu(bar, caption), manager(bar), position(position) {
  // The base constructor copied the bar's top caption. Overriding it makes items in this menu, and
  // in sub-menus made under it later, name their shortcuts by this menu's caption.
  topCaption_ = caption;
}

WindowMenu::ItemList& WindowMenu::addItemList(BaseMenu& listMenu, int count,
                                              std::function<std::vector<std::wstring>()> provider,
                                              std::function<void(int index)> callback) {
  auto list = std::make_unique<ItemList>();
  list->menu = listMenu.menu;
  list->count = std::max(count, 0);
  list->provider = std::move(provider);
  // Ids are consecutive because addCommand numbers by table size. Entry i runs callback(i) with i
  // captured by value, and a null callback does nothing.
  for (int i = 0; i < list->count; ++i) {
    const int id = manager.addCommand([callback, i] {
      if (callback) callback(i);
    });
    if (i == 0) list->firstId = id;
  }
  // With no items no id is reserved, and firstId is the id the next command will get.
  if (list->count == 0) list->firstId = RootMenu::kFirstCommandId + static_cast<int>(manager.commandCount());
  manager.itemLists.push_back(std::move(list));
  // The list is held by unique_ptr, so this reference stays valid as more lists are added, until
  // rebuildMenus clears them.
  return *manager.itemLists.back();
}

void WindowMenu::DeleteMenuItem() { deleteAll(menu); }

void WindowMenu::ItemList::updateItemList(bool numbered) {
  if (fixed) return;
  deleteAll(menu);
  const std::vector<std::wstring> texts = provider ? provider() : std::vector<std::wstring>{};
  if (static_cast<int>(texts.size()) > count)
    System::Log::warn("Window::WindowMenu::ItemList::updateItemList", "%d texts for %d items; the rest are left out.",
                      static_cast<int>(texts.size()), count);
  for (int i = 0; i < count && i < static_cast<int>(texts.size()); ++i) {
    std::wstring caption = texts[i];
    if (numbered) {
      // Example: text "a.txt" at index 0 becomes "&1 a.txt"; the result is cut to
      // kMaxNumberedCaption characters.
      caption = System::format(L"&%d %s", i + 1, texts[i].c_str());
      if (caption.size() > kMaxNumberedCaption) caption.resize(kMaxNumberedCaption);
    }
    if (!menu->insertItem(-1, firstId + i, caption)) fail("AppendMenu", "Window::WindowMenu::ItemList::updateItemList");
  }
}

void WindowMenu::ItemList::setItemList(const WindowMenu& owner) {
  updateItemList(false);
  // Set after the fill, so later refills when the bar opens leave this sub-menu as it is.
  fixed = true;
  Shortcut* shortcut = System::Service<Shortcut>::get();
  if (!shortcut) return;
  const std::vector<std::wstring> texts = provider ? provider() : std::vector<std::wstring>{};
  const std::wstring prefix = translateMenuCaption(owner.caption) + L":";
  // Default code 0: an entry has a key only when keyboard.ini stores one for its name.
  for (int i = 0; i < count && i < static_cast<int>(texts.size()); ++i)
    shortcut->registerCommand((prefix + texts[i]).c_str(), 0, menu, firstId + i);
}

}  // namespace Window
