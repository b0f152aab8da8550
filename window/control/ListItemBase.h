#pragma once

namespace Window {
class WindowControl;
}

namespace Control {

class ListItemControl;

// The second base of a list row: its place in the list's order and whether the user may move it.
class ListItemBase {
 public:
  ListItemBase(ListItemControl& list, Window::WindowControl& control) : list(list), control(control) {}
  virtual ~ListItemBase() = default;
  ListItemBase(const ListItemBase&) = delete;
  ListItemBase& operator=(const ListItemBase&) = delete;

  virtual int getOrder() { return 0; }
  virtual void setOrder(int) {}
  virtual bool canMove() { return false; }

  // Exchanges the order of two movable rows and re-lays the list out; nothing when either cannot move.
  void swapItems(ListItemBase& other);

  ListItemControl& list;
  Window::WindowControl& control;
};

}  // namespace Control
