#include "component/editor/menu/MenuBase.h"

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
  if (row.shortcut) parent.setShortcut(item, row.defaultCode);
  return item;
}

}  // namespace Menu
