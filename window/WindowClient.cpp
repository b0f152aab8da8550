/*
 * Places a docked window by four fractions of the window service's layout extent and a dock area,
 * each bound to a setting parameter so that stored values replace the layout defaults once the
 * group is loaded. Showing, hiding and toggling go through updatePosition, which turns the
 * fractions into the pixel rectangle the mouse service hit-tests. The window service's relayout
 * then places every client. The placement menu changes the area and the order within an area
 * through DockLayout, and each of its actions ends in a relayout.
 */
#include "window/WindowClient.h"

#include <algorithm>

#include "platform/qt/NativeMenu.h"
#include "window/StyleMetrics.h"
#include "window/WindowService.h"
#include "window/layout/DockLayout.h"
#include "window/menu/PopupMenu.h"

namespace Window {

// The mouse service keeps the address of pixelRect, so every later update of it moves the hit
// area. config_ is built from groupName_'s characters, so groupName_ must stay declared before
// config_.
WindowClient::WindowClient(const wchar_t* caption, const std::string& groupName, const WindowClientLayout& layout)
    : WindowMouse(&pixelRect, 100),
      windowService(WindowService::require()),
      caption(caption),
      groupName_(groupName),
      config_(groupName_.c_str()),
      left(layout.left),
      top(layout.top),
      right(layout.right),
      bottom(layout.bottom),
      area(layout.area),
      hidden(layout.visible ? 0 : 1),
      leftParameter_(config_, "left", &left, layout.left),
      topParameter_(config_, "top", &top, layout.top),
      rightParameter_(config_, "right", &right, layout.right),
      bottomParameter_(config_, "bottom", &bottom, layout.bottom),
      areaParameter_(config_, "area", &area, layout.area),
      hideParameter_(config_, "hide", &hidden, layout.visible ? 0 : 1),
      autoSave_(config_) {
  // Loading runs only after every parameter is bound to its field, so values found in the group
  // land in left through hidden.
  config_.load();
  windowService.addClient(this);
}

WindowClient::~WindowClient() { windowService.removeClient(this); }

void WindowClient::setVisible(bool visible) {
  hidden = visible ? 0 : 1;
  updatePosition(false);
}

float& WindowClient::edge(int index) {
  // Only the low two bits count: an index of 5 gives top, and -1 gives bottom.
  switch (index & 3) {
    case 0: return left;
    case 1: return top;
    case 2: return right;
    default: return bottom;
  }
}

void WindowClient::toggleVisible() {
  const bool wasHidden = isHidden();
  // Room is made while the window still counts as hidden, before it is shown.
  if (wasHidden) windowService.makeRoomForClient(*this);
  setVisible(wasHidden);
  windowService.relayout();
}

void WindowClient::procContextMenu(int, int) {
  PopupMenu popup;
  appendWindowMenu(popup);
  popup.show();
}

void WindowClient::appendWindowMenu(BaseMenu& menu) {
  // Indexed by area value, in DockArea order.
  static constexpr const wchar_t* kAreaNames[] = {L"左側エリア", L"右側エリア", L"上側エリア", L"下側エリア",
                                                  L"中央エリア"};
  BaseMenu placement(menu, L"ウィンドウ配置");
  for (int32_t value = 0; value < 5; ++value) {
    const MenuItem item = placement.setRadioItem(placement.insertItem(kAreaNames[value], [this, value] {
      area = value;
      windowService.relayout();
    }));
    if (value == area) placement.checkItem(item, true);
  }
  placement.insertSeparator();

  // When this window is not in its area's list, the menu ends after the area choices, with no
  // moves and no close item.
  const std::vector<WindowClient*> order = DockLayout::getAreaClientsInOrder(windowService.clients(), area);
  const auto found = std::find(order.begin(), order.end(), this);
  if (found == order.end()) return;
  const bool single = order.size() < 2;
  // Example: in an order of three with this window first, the first two moves are greyed and the
  // last two are not.
  const bool first = found == order.begin(), last = found + 1 == order.end();
  BaseMenu moves(placement, L"ウィンドウの移動");
  struct Move {
    const wchar_t* caption;
    bool greyed;
    std::function<void()> action;
  };
  const Move items[] = {
      {L"先頭に移動", single || first, [this] { DockLayout::moveToFirst(windowService.clients(), *this); }},
      {L"上に移動", single || first, [this] { DockLayout::moveBy(windowService.clients(), *this, -1); }},
      {L"下に移動", single || last, [this] { DockLayout::moveBy(windowService.clients(), *this, 1); }},
      {L"最後に移動", single || last, [this] { DockLayout::moveToLast(windowService.clients(), *this); }},
  };
  for (const Move& move : items) {
    // The action is copied into the menu item because items is destroyed when this function
    // returns.
    const MenuItem item = moves.insertItem(move.caption, [this, action = move.action] {
      action();
      windowService.relayout();
    });
    if (move.greyed) moves.enableItem(item, false);
  }
  placement.insertSeparator();
  placement.insertItem(L"ウィンドウを閉じる", [this] { toggleVisible(); });
}

void WindowClient::updatePosition(bool force) {
  // Hidden: width and height 0, so no point ever hits the rectangle.
  Rect next{65536, 65536, 0, 0};
  if (!isHidden()) {
    const int s = StyleMetrics::windowSeparatorSize;
    const float w = static_cast<float>(windowService.layoutWidth());
    const float h = static_cast<float>(windowService.layoutHeight());
    // Example: w 1000, left 0.25, right 0.5, s 4: l 250, r 500, so x is 251 and width is max(0,
    // 500-4-250) = 246, which leaves the separator at the right and bottom.
    const int l = static_cast<int>(w * left), r = static_cast<int>(w * right);
    const int t = static_cast<int>(h * top), b = static_cast<int>(h * bottom);
    next = {l + 1, t, std::max(0, r - s - l), std::max(0, b - s - t)};
  }
  // force repaints even when the rectangle is unchanged; a hidden window is only moved, not
  // painted.
  if (!(next == pixelRect) || force) {
    pixelRect = next;
    procMove();
    if (!isHidden()) procPaint();
  }
}

}  // namespace Window
