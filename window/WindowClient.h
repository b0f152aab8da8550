#pragma once

#include <string>

#include "system/Config.h"
#include "window/WindowClientLayout.h"
#include "window/WindowMouse.h"

namespace Window {

class BaseMenu;
class WindowService;

// A docked component window of the main window: a rectangle of the window service with a caption and a
// placement (fractions of the layout extent and a dock area) kept in its setting group "Window.<name>" under
// "left", "top", "right", "bottom", "area" and "hide". It joins the window service's client list in its
// constructor (creation order is paint and layout order) and leaves it, writing its group back, when destroyed.
class WindowClient : public WindowMouse {
 public:
  // The window service must exist. groupName is the whole group name ("Window.edit").
  WindowClient(const wchar_t* caption, const std::string& groupName, const WindowClientLayout& layout);
  ~WindowClient() override;

  virtual void procPaint() = 0;
  // The pixel rectangle changed (or the window was hidden).
  virtual void procMove() {}
  // hidden = !visible, then the position is updated without forcing a repaint. It does not lay the windows
  // out again: callers follow it with the window service's relayout.
  virtual void setVisible(bool visible);
  // Appends the sub-menu "ウィンドウ配置" to a menu: the five dock areas (the current one checked) and, while the
  // window is shown, the moves within its area and "ウィンドウを閉じる".
  virtual void appendWindowMenu(BaseMenu& menu);
  // By default the placement menu at the pointer.
  void procContextMenu(int x, int y) override;

  // Shows a hidden window (making room for it first) or hides a shown one, and lays the windows out again.
  void toggleVisible();

  // Recomputes the pixel rectangle from the fractions: (65536, 65536, 0, 0) while hidden. When it changed, or
  // when forced, procMove and, for a visible window, procPaint.
  void updatePosition(bool force);
  bool isHidden() const { return hidden != 0; }
  // The whole settings group name ("Window.edit").
  const std::string& groupName() const { return groupName_; }

  WindowService& windowService;
  Rect pixelRect{65536, 65536, 0, 0};  // the hit rectangle
  const wchar_t* caption;

 private:
  std::string groupName_;
  System::Config config_;

 public:
  float left, top, right, bottom;
  int32_t area;
  int32_t hidden;

  // A fraction by index: 0 left, 1 top, 2 right, 3 bottom.
  float& edge(int index);
  // Scratch of a separator drag: the index of the fraction on the separator, and of the one opposite it.
  int32_t separatorEdge = 0;
  int32_t oppositeEdge = 0;

 private:
  System::Config::Float leftParameter_;
  System::Config::Float topParameter_;
  System::Config::Float rightParameter_;
  System::Config::Float bottomParameter_;
  System::Config::Int areaParameter_;
  System::Config::Int hideParameter_;
  System::Config::AutoSave autoSave_;
};

}  // namespace Window
