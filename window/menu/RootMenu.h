#pragma once

#include <functional>
#include <map>
#include <memory>

#include "window/menu/BaseMenu.h"

namespace Window {

// A menu that owns the command table of itself and every menu under it (a context menu, or the menu bar). Ids
// are 40000 plus the number of entries already in the table, so they are consecutive and never reused while
// the root lives.
class RootMenu : public BaseMenu {
 public:
  static constexpr int kFirstCommandId = 40000;

  explicit RootMenu(std::unique_ptr<Platform::NativeMenu> menu);
  ~RootMenu();

  // Stores a callback under the next id and returns the id.
  int addCommand(std::function<void()> callback);
  // Runs the callback of an id; false when the id has none.
  bool runCommand(int id);
  size_t commandCount() const { return commands_.size(); }

 private:
  std::unique_ptr<Platform::NativeMenu> owned_;
  std::map<int, std::function<void()>> commands_;
};

}  // namespace Window
