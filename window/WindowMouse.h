#pragma once

#include <cstdint>
#include <string>

#include "media/draw/RenderTarget.h"
#include "platform/qt/WindowMessage.h"
#include "system/Service.h"

namespace Window {

class WindowMouseService;

// Rectangles of the main window's client area in pixels: x (left), y (top), width, height.
using Rect = Media::RenderTarget::Rect;
// Files dragged over or dropped on an element (local paths, the screen point, and whether it takes them).
using DropData = Platform::DropData;

// A rectangle of the main window that takes mouse and keyboard input: every docked window, control and the
// window service itself. It registers with the mouse service for its whole life; the service delivers input
// to it by hit test, capture and keyboard focus. Coordinates passed to the operations are relative to the
// element's hit rectangle.
class WindowMouse {
 public:
  WindowMouse(const Rect* rect, int32_t depth);
  virtual ~WindowMouse();
  WindowMouse(const WindowMouse&) = delete;
  WindowMouse& operator=(const WindowMouse&) = delete;

  // The pointer moves over the element and nothing captures.
  virtual void procMouseMove(int x, int y) {}
  // The pointer moves while the element captures and the drag has started; dx, dy from the capture origin.
  virtual void procMouseDrag(int dx, int dy) {}
  // The element's drag or held press was cancelled (a shortcut fired, or the windows swapped at a separator): no
  // release follows, so a gesture that the release ends must end here too.
  virtual void procCaptureCancel() {}
  // A key pressed during the element's drag; true consumes it.
  virtual bool procCaptureKey(int key) { return false; }
  // The key the element waits for was released, or the wait ended.
  virtual void procKeyRelease() {}
  virtual void procLeftDown(int x, int y) {}
  virtual void procLeftUp(int x, int y) {}
  virtual void procRightDown(int x, int y) {}
  virtual void procRightUp(int x, int y) {}
  virtual void procMouseEnter() {}
  virtual void procMouseLeave() {}
  virtual void procCaptureRelease() {}
  virtual void procWheel(int x, int y, int delta) {}
  // Asked before the wheel goes to the element.
  virtual bool acceptWheel() { return true; }
  // A key pressed while the element has the focus; true consumes it.
  virtual bool procKeyDown(int key) { return false; }
  // A character typed while the element has the focus.
  virtual bool procChar(char32_t character) { return false; }
  // Text the input method committed; by default each character goes to procChar in order.
  virtual void procText(const std::wstring& text);
  // The element lost the keyboard focus to another element (or to none).
  virtual void procKillFocus(WindowMouse* next) {}
  virtual void procContextMenu(int x, int y) {}
  // An input-method composition starts while the element has the focus; true: the element handles it. The
  // flag is the mouse service's "input method associated" state.
  virtual bool procFocusIme(bool& imeAssociated) { return false; }
  // Files dragged over or dropped on the element; true accepts them.
  virtual bool procDragOver(int x, int y, DropData& drop) { return false; }
  virtual bool procDrop(int x, int y, DropData& drop) { return false; }
  virtual void procDragLeave() {}
  // The screen colour pick that the element started ended: red, green and blue bytes, or null when cancelled.
  virtual void procPickColor(const uint8_t* rgb) {}
  // The pointer rested on the element (tooltips).
  virtual void procMouseHover() {}

  // Set and cleared by the mouse service.
  bool captured = false;
  bool hovered = false;
  bool focused = false;
  // Set by the element and its owner.
  bool enabled = true;
  bool visible = true;
  bool contextMenuEnabled = false;
  bool rightButtonEnabled = false;
  bool wheelEnabled = false;
  bool dropEnabled = false;

 private:
  System::ServiceRef<WindowMouseService> service_;

 public:
  WindowMouseService& mouseService;
  // The hit rectangle, owned by the derived element.
  const Rect* rect;
  // The rectangle the element is seen in, for an element whose hit rectangle is not clipped already (a control's
  // part placed by the control's full rectangle): no point outside it hits the element. None: the whole window.
  const Rect* clipRect = nullptr;
  // Stacking order for hit tests, higher on top: the window service 0, docked windows 100, a control one more
  // than its area or parent.
  int32_t depth;
};

}  // namespace Window
