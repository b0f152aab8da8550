#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/qt/NativeWindow.h"
#include "platform/qt/WindowMessage.h"
#include "window/WindowMouse.h"

namespace Window {

// The main window's input dispatcher: turns its mouse, keyboard, input-method and drop messages into calls of
// the elements' operations, by hit test, mouse capture and keyboard focus. It keeps the interaction state (focus,
// pressed, hover, drop-hover, key-target and colour-pick elements), decides drag starts, double clicks, the wheel
// target and the cursor, and says whether a message was consumed. One process-wide instance
// (System::Service), created before the window service; user-interface thread only.
class WindowMouseService {
 public:
  using Message = Platform::WindowMessage;

  // The cursor table; elements choose a cursor by its entry.
  enum class Cursor {
    Hidden = 0,   // the pointer is hidden (drags with a locked pointer)
    Arrow = 1,    // default
    SizeWE = 2,   // vertical separators
    SizeNS = 3,   // horizontal separators
    SizeAll = 4,  // scrolling a list by dragging it
    Hand = 5,
    IBeam = 6,  // text edit box
    No = 7,
    Wait = 8,
    ArrowsHorizontal = 9,
    ArrowsVertical = 10,  // value buttons while dragged
    Pick = 11,            // screen colour pick
    SwapVertical = 12,    // horizontal separator at its limit
    SwapHorizontal = 13,  // vertical separator at its limit
  };

  // Waits until the focus changes, not for a key.
  static constexpr int kAwaitFocusChange = 0x10000;
  // Told below the pointer when a colour pick ends where the window system lets no program read the screen.
  static constexpr const wchar_t* kScreenUnreadable = L"この環境では画面の色を取得できません";

  WindowMouseService();
  ~WindowMouseService();
  WindowMouseService(const WindowMouseService&) = delete;
  WindowMouseService& operator=(const WindowMouseService&) = delete;

  // The main window, once it exists (null when it goes).
  void setWindow(Platform::NativeWindow* window);
  Platform::NativeWindow* window() const { return window_; }

  // Called by the window procedure for every message; true when consumed.
  bool processMessage(Message& message);

  void registerMouse(WindowMouse* element);
  // Removes the element and every reference to it (focus, pressed, hover, drop hover, key target, colour
  // pick); none of its operations is called.
  void unregisterMouse(WindowMouse* element);

  // The element at a client point: the pressed element whenever there is one; otherwise the visible candidate
  // on top (highest depth, then nearest centre), or none when that one is disabled. Only while the dispatch
  // lock is free; inside a message's dispatch a result takes the lock until that dispatch ends.
  WindowMouse* hitTest(int x, int y);
  WindowMouse* hitTest(int x, int y, const std::function<bool(WindowMouse&)>& filter);

  // Moves the keyboard focus away from the focused element unless it is `element`; true when it did.
  bool changeFocus(WindowMouse* element);
  void setFocus(WindowMouse* element);
  // Called by an element from its press handler: it captures the mouse and a drag may start; x, y are
  // element-relative. For the hidden cursor the pointer is locked where it is.
  void startCapture(int x, int y, Cursor cursor);
  // Ends the pressed element's capture without a release: the element's procCaptureCancel, whether it dragged
  // or only held the press; the release that follows reaches it no more.
  void cancelCapture();
  // Hands the current press to another element (from the pressed element's press handler): it becomes the
  // pressed element and receives what follows (its own press is the caller's to deliver).
  void handPressTo(WindowMouse* element);
  // Moves the point that drag offsets are measured from (client pixels), as a separator swap does.
  void moveDragOrigin(int x, int y) { dragOrigin_ = {x, y}; }
  // Makes the element wait for a key's release (or kAwaitFocusChange), unless another waits already.
  void setKeyTarget(WindowMouse* element, int key);
  // The key the key target waits for; 0 when there is none.
  int keyTargetKey() const { return keyTarget_ ? keyTargetKey_ : 0; }
  void checkKeyTarget();
  void leaveDrop();
  void startColorPick(WindowMouse* element);
  bool endColorPick();
  void clearHover();
  // Asks the main window for a fresh leave and hover notification.
  void trackMouse();

  // The cursor: the default one (arrow, or wait while the footer shows progress), the one elements want during
  // a message, and applying it.
  void setDefaultCursor(Cursor cursor);
  void setCursor(Cursor cursor) { wanted_ = cursor; }
  void updateWindowCursor();
  // The cursor the window shows.
  Cursor windowCursor() const { return applied_; }

  // Read by elements.
  bool doubleClick() const { return doubleClick_; }
  bool dragStarted() const { return dragStarted_; }
  int lastMoveX() const { return lastMove_.x; }
  int lastMoveY() const { return lastMove_.y; }
  WindowMouse* focusElement() const { return focus_; }
  WindowMouse* pressedElement() const { return pressed_; }
  WindowMouse* hoverElement() const { return hover_; }
  WindowMouse* dropHoverElement() const { return dropHover_; }
  bool dragging() const { return dragging_; }
  bool imeAssociated() const { return imeAssociated_; }
  size_t elementCount() const { return elements_.size(); }

  // The keyboard commands (the shortcut list fills it): called with a virtual-key code for keys that no
  // focused element takes and for Alt combinations; true when a command ran.
  std::function<bool(int key)> shortcutHandler;

  // From the settings service's input metrics when the service is made.
  int doubleClickTime = 500;
  int dragWidth = 4;
  int dragHeight = 4;

 private:
  struct Point {
    int x = -1, y = -1;
    bool operator==(const Point&) const = default;
  };
  struct Candidate;

  void trackButtonPress(const Message& message);
  void pressElement(WindowMouse* element);
  bool runShortcut(int key);
  void cancelColorPick();
  void dropMessage(Message& message, bool drop);
  static uint64_t now();

  Platform::NativeWindow* window_ = nullptr;
  Cursor default_ = Cursor::Arrow;
  Cursor wanted_ = Cursor::Arrow;
  Cursor applied_ = Cursor::Arrow;
  std::vector<WindowMouse*> elements_;
  bool imeAssociated_ = true;

  WindowMouse* focus_ = nullptr;
  WindowMouse* pressed_ = nullptr;
  WindowMouse* hover_ = nullptr;
  WindowMouse* dropHover_ = nullptr;
  WindowMouse* keyTarget_ = nullptr;
  int keyTargetKey_ = 0;
  WindowMouse* colorPick_ = nullptr;

  bool dragging_ = false;
  Point dragOrigin_;
  bool dragStarted_ = false;
  Point lockedPosition_;

  Message::Type lastPressType_ = Message::Type::MouseMove;
  uint64_t lastPressTime_ = 0;
  Point lastPress_;
  Point lastMove_;
  uint64_t lastWheelTime_ = 0;
  WindowMouse* lastWheel_ = nullptr;

  bool doubleClick_ = false;
  bool rightPressTookFocus_ = false;
  bool lastSysKeyResult_ = false;

  // While an element's handler runs (including a nested loop it starts), hit tests find no element.
  bool dispatchLocked_ = false;
  int dispatchDepth_ = 0;
};

}  // namespace Window
