/*
 * Owns the menu bar, its top menus and per-item hooks for enabling, checking and re-captioning,
 * plus the item lists; all of these run each time the bar opens, through the open handler.
 * rebuildMenus empties everything and calls each top menu's build again, which is how a language
 * change re-creates the menus.
 */
#include "window/menu/WindowMenuManager.h"

#include "platform/qt/NativeMenu.h"
#include "system/Service.h"
#include "window/menu/Shortcut.h"

namespace Window {

WindowMenuManager::WindowMenuManager() : RootMenu(Platform::NativeMenu::createBar()) {
  // Top menus are appended in order, so a top menu's position is also its index in the bar.
  for (int i = 0; i < kTopMenuCount; ++i)
    topMenus_[static_cast<size_t>(i)] = std::make_unique<WindowMenu>(*this, kTopCaptions[static_cast<size_t>(i)], i);
  menu->setOpenHandler([this](Platform::NativeMenu&) { initMenuPopup(); });
}

// The handler captures this, so it is removed before the bar is destroyed.
WindowMenuManager::~WindowMenuManager() { menu->setOpenHandler(nullptr); }

void WindowMenuManager::setItemEnabler(const MenuItem& item, std::function<bool()> enabler) {
  // emplace keeps the first hook of an id, so a second hook for the same item is ignored.
  enablers.emplace(item.id, std::move(enabler));
}

void WindowMenuManager::setItemChecker(const MenuItem& item, std::function<bool()> checker) {
  checkers.emplace(item.id, std::move(checker));
}

void WindowMenuManager::setItemTextProvider(const MenuItem& item, std::function<std::wstring()> provider) {
  textProviders.emplace(item.id, std::move(provider));
}

void WindowMenuManager::initMenuPopup() {
  // A null enabler leaves the item enabled, and a null checker leaves it unchecked.
  for (const auto& [id, enabler] : enablers) menu->enableItem(id, !enabler || enabler());
  for (const auto& [id, checker] : checkers) menu->checkItem(id, checker && checker());
  for (const auto& [id, provider] : textProviders)
    if (provider) setItemCaption(menu, id, provider());
  for (const auto& list : itemLists) list->updateItemList(true);
}

void WindowMenuManager::DeleteMenuItem() {
  for (auto& top : topMenus_) top->DeleteMenuItem();
}

void WindowMenuManager::rebuildMenus() {
  DeleteMenuItem();
  if (Shortcut* shortcut = System::Service<Shortcut>::get())
    shortcut->eraseCommands([](const Shortcut::Entry& entry) { return entry.menu != nullptr; });
  enablers.clear();
  checkers.clear();
  textProviders.clear();
  itemLists.clear();
  for (auto& top : topMenus_) top->updateItemText();
  for (auto& top : topMenus_) {
    if (top->build) top->build(*top);
  }
}

void WindowMenuManager::enableTopMenus(bool enabled) {
  for (auto& top : topMenus_) menu->enableItemAt(top->position, enabled);
}

}  // namespace Window
