#include "window/WindowClient.h"

#include <algorithm>

#include "window/StyleMetrics.h"
#include "window/WindowService.h"

namespace Window {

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
  config_.load();
  windowService.addClient(this);
}

WindowClient::~WindowClient() { windowService.removeClient(this); }

void WindowClient::setVisible(bool visible) {
  hidden = visible ? 0 : 1;
  updatePosition(false);
}

void WindowClient::updatePosition(bool force) {
  Rect next{65536, 65536, 0, 0};
  if (!isHidden()) {
    const int s = StyleMetrics::windowSeparatorSize;
    const float w = static_cast<float>(windowService.layoutWidth());
    const float h = static_cast<float>(windowService.layoutHeight());
    const int l = static_cast<int>(w * left), r = static_cast<int>(w * right);
    const int t = static_cast<int>(h * top), b = static_cast<int>(h * bottom);
    next = {l + 1, t, std::max(0, r - s - l), std::max(0, b - s - t)};
  }
  if (!(next == pixelRect) || force) {
    pixelRect = next;
    procMove();
    if (!isHidden()) procPaint();
  }
}

}  // namespace Window
