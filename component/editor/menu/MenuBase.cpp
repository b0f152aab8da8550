/*
 * Appends one menu item, hooks the row's callbacks into the bar's menu manager, then makes the
 * item a keyboard command, either through the parent menu or, when the row has a command name,
 * through the shortcut service.
 */
#include "component/editor/menu/MenuBase.h"

#include "system/Service.h"
#include "window/menu/Shortcut.h"
#include "window/menu/WindowMenu.h"
#include "window/menu/WindowMenuManager.h"

namespace Menu {

Window::MenuItem MenuBase::insertItem(Window::BaseMenu& parent, const wchar_t* caption, std::function<void()> command,
                                      Row row) {
  const Window::MenuItem item = parent.insertItem(caption, std::move(command));
  Window::WindowMenuManager& bar = menu.manager;
  if (row.enabler) bar.setItemEnabler(item, std::move(row.enabler));
  if (row.checker) bar.setItemChecker(item, std::move(row.checker));
  if (row.textProvider) bar.setItemTextProvider(item, std::move(row.textProvider));
  if (!row.shortcut) return item;
  if (!row.commandName) return parent.setShortcut(item, row.defaultCode);
  // With no shortcut service registered, the named command is skipped and the item is returned
  // without a key.
  if (Window::Shortcut* shortcut = System::Service<Window::Shortcut>::get()) {
    const std::wstring name = Window::translateMenuCaption(item.topCaption) + L":" + row.commandName;
    shortcut->registerCommand(name.c_str(), row.defaultCode, item.menu, item.id);
  }
  return item;
}

}  // namespace Menu
