#include "window/menu/RootMenu.h"

#include "platform/qt/NativeMenu.h"

namespace Window {

RootMenu::RootMenu(std::unique_ptr<Platform::NativeMenu> menu)
    : BaseMenu(*this, menu.get(), nullptr), owned_(std::move(menu)) {}

RootMenu::~RootMenu() = default;

int RootMenu::addCommand(std::function<void()> callback) {
  const int id = kFirstCommandId + static_cast<int>(commands_.size());
  commands_.emplace(id, std::move(callback));
  return id;
}

bool RootMenu::runCommand(int id) {
  auto found = commands_.find(id);
  if (found == commands_.end() || !found->second) return false;
  // A copy: the command may rebuild the menus (a language change) and with them this table's entries.
  const std::function<void()> callback = found->second;
  callback();
  return true;
}

}  // namespace Window
