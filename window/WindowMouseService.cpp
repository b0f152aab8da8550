/*
 * Routes the main window's input messages to registered elements. A target is picked by hit test
 * (the deepest visible element containing the point, then the one with the nearest centre), by the
 * held press, or by the focused element for keys. Shared state covers the press and drag, hover,
 * focus and input-method association, a key-release wait, a colour pick, drop hover and the last
 * wheel target. Within one message only the first hit test finds an element. Cursor requests go
 * into wanted_, and updateWindowCursor applies one only when it differs from the applied cursor.
 */
#include "window/WindowMouseService.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/qt/VirtualKey.h"
#include "system/File.h"
#include "system/Log.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "window/ToolTips.h"

namespace Window {
namespace {

using Type = Platform::WindowMessage::Type;

// Pick shows as a cross; any unlisted value falls back to the arrow.
Platform::NativeWindow::Cursor shapeOf(WindowMouseService::Cursor cursor) {
  using Shape = Platform::NativeWindow::Cursor;
  switch (cursor) {
    case WindowMouseService::Cursor::Hidden: return Shape::Hidden;
    case WindowMouseService::Cursor::Arrow: return Shape::Arrow;
    case WindowMouseService::Cursor::SizeWE: return Shape::SizeWE;
    case WindowMouseService::Cursor::SizeNS: return Shape::SizeNS;
    case WindowMouseService::Cursor::SizeAll: return Shape::SizeAll;
    case WindowMouseService::Cursor::Hand: return Shape::Hand;
    case WindowMouseService::Cursor::IBeam: return Shape::IBeam;
    case WindowMouseService::Cursor::No: return Shape::No;
    case WindowMouseService::Cursor::Wait: return Shape::Wait;
    case WindowMouseService::Cursor::ArrowsHorizontal: return Shape::ArrowsHorizontal;
    case WindowMouseService::Cursor::ArrowsVertical: return Shape::ArrowsVertical;
    case WindowMouseService::Cursor::Pick: return Shape::Cross;
    case WindowMouseService::Cursor::SwapVertical: return Shape::SwapVertical;
    case WindowMouseService::Cursor::SwapHorizontal: return Shape::SwapHorizontal;
    default: return Shape::Arrow;
  }
}

// Key codes 0x25 to 0x28 inclusive count here.
bool isArrowKey(int key) { return key >= 0x25 && key <= 0x28; }

bool contains(const Rect& r, int x, int y) {
  // Half-open: left 10 with width 5 covers x 10 to 14, and a zero width covers nothing.
  return x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height;
}

// Whether the point is where the element is seen: inside its clip rectangle, when it has one.
bool seenAt(const WindowMouse& element, int x, int y) {
  return !element.clipRect || contains(*element.clipRect, x, y);
}

// Where the element is hit: inside its hit rectangle, where it is seen.
bool hits(const WindowMouse& element, int x, int y) { return contains(*element.rect, x, y) && seenAt(element, x, y); }

}  // namespace

struct WindowMouseService::Candidate {
  WindowMouse* element;
  int distance;
};

WindowMouseService::WindowMouseService() {
  // Without a setting service, the declared defaults of the three metrics stay.
  if (Setting::SettingService* settings = System::Service<Setting::SettingService>::get()) {
    doubleClickTime = settings->metrics().doubleClickTime;
    dragWidth = settings->metrics().dragWidth;
    dragHeight = settings->metrics().dragHeight;
  }
}

WindowMouseService::~WindowMouseService() = default;

uint64_t WindowMouseService::now() {
  // A steady clock, so the double-click and wheel intervals are not changed by wall-clock changes.
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

void WindowMouseService::setWindow(Platform::NativeWindow* window) {
  // A null window keeps the cursor state and leaves updateWindowCursor doing nothing.
  window_ = window;
  if (window_) {
    default_ = wanted_ = Cursor::Arrow;
    applied_ = Cursor::Hidden;  // so the first update applies the arrow
    updateWindowCursor();
  }
}

void WindowMouseService::registerMouse(WindowMouse* element) { elements_.push_back(element); }

void WindowMouseService::unregisterMouse(WindowMouse* element) {
  auto found = std::find(elements_.begin(), elements_.end(), element);
  if (found != elements_.end()) {
    *found = elements_.back();
    elements_.pop_back();
  }
  // Every reference to the element is dropped, so no later message calls it.
  if (focus_ == element) focus_ = nullptr;
  if (pressed_ == element) {
    pressed_ = nullptr;
    dragging_ = false;
  }
  if (hover_ == element) {
    hover_ = nullptr;
    if (window_) window_->cancelTrackMouse();
  }
  if (dropHover_ == element) dropHover_ = nullptr;
  if (keyTarget_ == element) keyTarget_ = nullptr;
  if (colorPick_ == element) colorPick_ = nullptr;
  if (lastWheel_ == element) lastWheel_ = nullptr;
}

WindowMouse* WindowMouseService::hitTest(int x, int y) {
  return hitTest(x, y, [](WindowMouse&) { return true; });
}

WindowMouse* WindowMouseService::hitTest(int x, int y, const std::function<bool(WindowMouse&)>& filter) {
  // While locked, even a held press gives null.
  if (dispatchLocked_) return nullptr;
  // A held press wins over position, visibility, enabled state and the filter.
  WindowMouse* result = pressed_;
  if (!result) {
    std::vector<Candidate> candidates;
    for (WindowMouse* element : elements_) {
      if (!element->visible || !hits(*element, x, y)) continue;
      if (!filter(*element)) continue;
      const Rect& r = *element->rect;
      // Manhattan distance to the centre: for a rectangle at (0,0) of size 100 by 50, the point
      // (10,10) gives 40 + 15 = 55.
      const int distance = std::abs(x - (r.left + r.width / 2)) + std::abs(y - (r.top + r.height / 2));
      candidates.push_back({element, distance});
    }
    if (candidates.empty()) return nullptr;
    const Candidate& top =
        *std::min_element(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
          // Higher depth first, then the smaller distance; on a tie, min_element keeps the earlier
          // element in elements_.
          if (a.element->depth != b.element->depth) return a.element->depth > b.element->depth;
          return a.distance < b.distance;
        });
    // A disabled element on top hides the ones under it.
    if (!top.element->enabled) return nullptr;
    result = top.element;
  }
  // Locks only inside processMessage; hit tests from outside a dispatch never lock.
  if (dispatchDepth_ > 0) dispatchLocked_ = true;
  return result;
}

bool WindowMouseService::changeFocus(WindowMouse* element) {
  // Returns true only when another element had the focus and lost it. The new element is not
  // focused here: it must call setFocus.
  if (!focus_ || focus_ == element) return false;
  WindowMouse* old = focus_;
  const bool wasFocused = old->focused;
  old->focused = false;
  focus_ = nullptr;
  // The old element is already off focus_ when it hears of the loss.
  if (wasFocused) old->procKillFocus(element);
  if (imeAssociated_) {
    if (window_) window_->setInputMethodEnabled(false);
    imeAssociated_ = false;
  }
  // A wait set to end at a focus change ends here. keyTarget_ is cleared before the call so the
  // handler can set a new wait.
  if (keyTarget_ && keyTargetKey_ == kAwaitFocusChange) {
    WindowMouse* target = keyTarget_;
    keyTarget_ = nullptr;
    target->procKeyRelease();
  }
  wanted_ = default_;
  updateWindowCursor();
  return true;
}

void WindowMouseService::setFocus(WindowMouse* element) {
  // A different element's focus ends with no successor passed; setting the same element again only
  // marks it focused.
  if (focus_ != element) changeFocus(nullptr);
  focus_ = element;
  if (!element) return;
  element->focused = true;
  if (window_) window_->setFocus();
  if (!imeAssociated_) {
    if (window_) window_->setInputMethodEnabled(true);
    imeAssociated_ = true;
  }
}

// A press becomes a capture. The origin is stored in window coordinates, and the drag counts as
// not started until the threshold in MouseMove is passed. With no press and no drag, nothing
// changes.
void WindowMouseService::startCapture(int x, int y, Cursor cursor) {
  if (pressed_) {
    pressed_->captured = true;
    dragging_ = true;
    dragStarted_ = false;
    dragOrigin_ = {x + pressed_->rect->left, y + pressed_->rect->top};
  } else if (!dragging_) {
    return;
  }
  wanted_ = cursor;
  // A hidden cursor locks the pointer at this screen point; MouseMove puts it back there.
  if (cursor == Cursor::Hidden) Platform::NativeWindow::cursorPos(lockedPosition_.x, lockedPosition_.y);
}

// The press stays recorded, and the default cursor takes effect at the next updateWindowCursor.
void WindowMouseService::cancelCapture() {
  if (pressed_) {
    // A press the element took as its own (a held button) ends here as a drag does: no release reaches it.
    const bool held = pressed_->captured || dragging_;
    pressed_->captured = false;
    dragging_ = false;
    if (held) pressed_->procCaptureCancel();
  }
  wanted_ = default_;
}

void WindowMouseService::handPressTo(WindowMouse* element) {
  // The new element holds the press uncaptured and with no drag; the old one is not told.
  if (!pressed_ || !element || pressed_ == element) return;
  pressed_->captured = false;
  dragging_ = false;
  pressed_ = element;
}

void WindowMouseService::setKeyTarget(WindowMouse* element, int key) {
  // One wait at a time: requests made while one is pending are ignored.
  if (keyTarget_) return;
  keyTarget_ = element;
  keyTargetKey_ = key;
}

void WindowMouseService::checkKeyTarget() {
  if (!keyTarget_) return;
  // On activation the key state is read again, so a key released while the window was inactive
  // still ends the wait.
  const bool release =
      keyTargetKey_ == kAwaitFocusChange ? focus_ == nullptr : !Platform::VirtualKey::isDown(keyTargetKey_);
  if (!release) return;
  WindowMouse* target = keyTarget_;
  keyTarget_ = nullptr;
  target->procKeyRelease();
}

void WindowMouseService::leaveDrop() {
  if (!dropHover_) return;
  // The tooltip goes before the element hears the leave.
  ToolTips::hide();
  WindowMouse* element = dropHover_;
  dropHover_ = nullptr;
  element->procDragLeave();
}

void WindowMouseService::startColorPick(WindowMouse* element) {
  // Another element's pick ends with null (cancelled).
  if (colorPick_ && colorPick_ != element) {
    WindowMouse* old = colorPick_;
    colorPick_ = nullptr;
    old->procPickColor(nullptr);
  }
  // A captured press is released with procCaptureRelease; the Pick cursor appears at the next
  // updateWindowCursor.
  if (pressed_) {
    WindowMouse* old = pressed_;
    pressed_ = nullptr;
    if (old->captured) {
      old->captured = false;
      old->procCaptureRelease();
    }
  }
  dragging_ = false;
  clearHover();
  colorPick_ = element;
  wanted_ = Cursor::Pick;
}

bool WindowMouseService::endColorPick() {
  if (!colorPick_) return false;
  WindowMouse* element = colorPick_;
  colorPick_ = nullptr;
  // A click inside the picking element's own rectangle, at the last move point, cancels the pick.
  const bool inside = contains(*element->rect, lastMove_.x, lastMove_.y);
  uint32_t argb = 0;
  int x = 0, y = 0;
  Platform::NativeWindow::cursorPos(x, y);
  if (inside) {
    element->procPickColor(nullptr);
  } else if (!Platform::NativeWindow::screenPixel(x, y, argb)) {
    // Some window systems (Wayland) let no program read the screen: the user is told, and nothing changes.
    System::Log::warn("Window::WindowMouseService::endColorPick", "screen pixel unreadable on %s.",
                      Platform::NativeWindow::platformName().c_str());
    element->procPickColor(nullptr);
    ToolTips::show(x, y + Platform::NativeWindow::cursorHeight(), kScreenUnreadable, ToolTips::kWindowDelay);
  } else {
    // Example: argb 0xFF102030 gives red 0x10, green 0x20 and blue 0x30.
    const uint8_t rgb[3] = {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                            static_cast<uint8_t>(argb)};
    element->procPickColor(rgb);
  }
  wanted_ = default_;
  updateWindowCursor();
  return true;
}

void WindowMouseService::cancelColorPick() {
  if (!colorPick_) return;
  WindowMouse* element = colorPick_;
  colorPick_ = nullptr;
  element->procPickColor(nullptr);
  wanted_ = default_;
  updateWindowCursor();
}

void WindowMouseService::clearHover() {
  // hover_ is cleared before procMouseLeave, so the handler sees no hover. An element whose
  // hovered flag is already off gets no leave.
  if (!hover_) return;
  WindowMouse* element = hover_;
  hover_ = nullptr;
  if (element->hovered) {
    element->hovered = false;
    element->procMouseLeave();
    if (window_) window_->cancelTrackMouse();
  }
}

void WindowMouseService::trackMouse() {
  if (window_) window_->trackMouse();
}

void WindowMouseService::setDefaultCursor(Cursor cursor) {
  default_ = cursor;
  wanted_ = cursor;
  updateWindowCursor();
}

void WindowMouseService::updateWindowCursor() {
  // No cursor is applied before the window is set.
  if (wanted_ == applied_ || !window_) return;
  window_->setCursor(shapeOf(wanted_));
  applied_ = wanted_;
}

// Without a handler no shortcut runs and the key is not consumed.
bool WindowMouseService::runShortcut(int key) { return shortcutHandler ? shortcutHandler(key) : false; }

void WindowMouseService::trackButtonPress(const Message& message) {
  ToolTips::hideOnInput();
  if (window_ && !window_->hasFocus()) window_->setFocus();
  const uint64_t time = now();
  const Point position{message.x, message.y};
  // Example with doubleClickTime 500: presses at 1000 and 1300 at the same point and of the same
  // type make a double click, and so does one at 1450, since 1000 stays the reference. A press at
  // 1600 starts a new reference.
  if (message.type == lastPressType_ && time - lastPressTime_ < static_cast<uint64_t>(doubleClickTime) &&
      position == lastPress_) {
    doubleClick_ = true;  // the first press stays the reference, so a third quick press is one too
    return;
  }
  lastPressType_ = message.type;
  lastPressTime_ = time;
  lastPress_ = position;
  doubleClick_ = false;
  if (position != lastMove_) {
    // Hover and cursor are brought up to date at the press point first.
    Message move;
    move.type = Type::MouseMove;
    move.x = message.x;
    move.y = message.y;
    // A nested dispatch: it takes and gives back the hit-test lock before the caller's own hit
    // test.
    processMessage(move);
  }
}

void WindowMouseService::pressElement(WindowMouse* element) {
  // Pressing the same element again keeps its capture.
  if (element == pressed_) return;
  if (pressed_ && pressed_->captured) {
    WindowMouse* old = pressed_;
    old->captured = false;
    pressed_ = nullptr;
    old->procCaptureRelease();
  }
  // A null element clears the press.
  dragging_ = false;
  pressed_ = element;
}

void WindowMouseService::dropMessage(Message& message, bool drop) {
  DropData& data = *message.drop;
  // Only a drop filters missing files. A list that ends up empty does nothing at all, not even a
  // leave for the current hover.
  if (drop) {
    // A file that went away while it was dragged is not handed on.
    auto missing = std::remove_if(data.files.begin(), data.files.end(), [](const std::wstring& path) {
      if (System::File::exists(path)) return false;
      System::Log::warn("Window::WindowMouseService::dropMessage", L"dropped file not found. %s", path.c_str());
      return true;
    });
    data.files.erase(missing, data.files.end());
  }
  if (data.files.empty()) return;
  // Elements without dropEnabled are passed over, so one beneath them can take the files.
  WindowMouse* element = hitTest(message.x, message.y, [](WindowMouse& e) { return e.dropEnabled; });
  if (drop) ToolTips::hide();
  if (element != dropHover_) {
    if (dropHover_) {
      ToolTips::hide();
      WindowMouse* old = dropHover_;
      dropHover_ = nullptr;
      old->procDragLeave();
    }
    dropHover_ = element;
  }
  if (!element) return;
  // Coordinates are made relative to the element's hit rectangle.
  const int x = message.x - element->rect->left, y = message.y - element->rect->top;
  if (drop) {
    if (element->procDrop(x, y, data)) data.accepted = true;
  } else if (element->procDragOver(x, y, data)) {
    data.accepted = true;
    // An accepted drag over an inactive window activates it.
    if (window_ && !window_->isActive()) window_->activate();
  }
}

bool WindowMouseService::processMessage(Message& message) {
  // A hit test that found an element took the dispatch lock; it is given back when this message is done,
  // also when a handler throws. A nested dispatch (inside a handler) never takes it.
  struct LockRelease {
    bool& lock;
    int& depth;
    bool held;
    ~LockRelease() {
      --depth;
      if (!held) lock = false;
    }
  } release{dispatchLocked_, dispatchDepth_, dispatchLocked_};
  // The counter is raised after release is built, so the destructor lowers it on every exit.
  ++dispatchDepth_;

  const Point position{message.x, message.y};
  auto relative = [&](WindowMouse* e, auto&& call) { call(message.x - e->rect->left, message.y - e->rect->top); };

  switch (message.type) {
    case Type::Activate:
      if (message.active) {
        checkKeyTarget();
      } else {
        endColorPick();  // clicking another program picks the colour under the pointer
      }
      return false;

    // The window lost keyboard focus: the focused element loses it with no successor.
    case Type::KillFocus: changeFocus(nullptr); return true;

    case Type::ContextMenu: {
      // A context menu cancels a colour pick. Only elements with contextMenuEnabled can receive
      // the menu, so one under a disabled one can still take it.
      cancelColorPick();
      WindowMouse* e = hitTest(message.x, message.y, [](WindowMouse& m) { return m.contextMenuEnabled; });
      if (e) relative(e, [&](int x, int y) { e->procContextMenu(x, y); });
      return true;
    }

    case Type::MouseLeave:
      // A tooltip waiting for the next move would wait for good when the pointer leaves straight onto the menu
      // bar or another window: no move of this window follows.
      ToolTips::hideOnInput();
      clearHover();
      return true;

    case Type::MouseHover:
      // An element scrolled out of sight since the pointer came to rest is not told.
      if (hover_ && !hover_->captured && seenAt(*hover_, lastMove_.x, lastMove_.y))
        hover_->procMouseHover();
      return true;

    case Type::MouseMove: {
      // Locked: a drag with the hidden cursor. The lock position, dragStarted_ and the tooltip are
      // not touched in this mode, and lastMove_ is not updated.
      const bool locked = dragging_ && wanted_ == Cursor::Hidden;
      if (locked) {
        if (dragStarted_) {
          int x = 0, y = 0;
          Platform::NativeWindow::cursorPos(x, y);
          if (x != lockedPosition_.x || y != lockedPosition_.y) {
            // Only the horizontal movement counts; the pointer goes back where it was locked.
            dragOrigin_.x += lockedPosition_.x - x;
            Platform::NativeWindow::setCursorPos(lockedPosition_.x, lockedPosition_.y);
            return true;
          }
        }
      } else {
        // A repeated position is dropped.
        if (position == lastMove_) return true;
        lastMove_ = position;
        ToolTips::hideOnInput();
      }
      // During a colour pick neither hover nor moves reach elements.
      if (colorPick_) return true;
      if (dragging_) {
        if (!dragStarted_) {
          // Measured from the press point. Example with dragWidth 4, dragHeight 4 and
          // doubleClickTime 500: a 2-pixel move 100 ms after the press is ignored, while the same
          // move 600 ms after it starts the drag.
          const int dx = std::abs(message.x - lastPress_.x), dy = std::abs(message.y - lastPress_.y);
          if (dx == 0 && dy == 0) return true;
          if (dx < dragWidth && dy < dragHeight && now() - lastPressTime_ < static_cast<uint64_t>(doubleClickTime))
            return true;
          dragStarted_ = true;
        }
        // Outside a lock the hit test returns the pressed element, so the drag reaches it wherever
        // the pointer is.
        WindowMouse* e = hitTest(message.x, message.y);
        if (e && e->captured) e->procMouseDrag(message.x - dragOrigin_.x, message.y - dragOrigin_.y);
        updateWindowCursor();
        return true;
      }
      wanted_ = default_;
      WindowMouse* e = hitTest(message.x, message.y);
      if (e != hover_) {
        clearHover();
        // Enter, then a request for hover and leave notifications from the window.
        if (e) {
          hover_ = e;
          e->hovered = true;
          e->procMouseEnter();
          trackMouse();
        }
      }
      // Skipped when the enter handler changed hover_.
      if (e && hover_ == e) relative(e, [&](int x, int y) { e->procMouseMove(x, y); });
      updateWindowCursor();
      return true;
    }

    case Type::LeftButtonDown: {
      // A click during a pick ends it and is not delivered.
      if (colorPick_) {
        endColorPick();
        return false;
      }
      trackButtonPress(message);
      // Window capture keeps the release coming when the pointer is outside.
      if (window_) window_->setCapture();
      WindowMouse* e = hitTest(message.x, message.y);
      // A click on another element or on empty space takes the focus from the focused element.
      changeFocus(e);
      pressElement(e);
      // An element that still captures gets no second press. The result is true when the element
      // captured during procLeftDown.
      if (e && pressed_ == e && !e->captured) relative(e, [&](int x, int y) { e->procLeftDown(x, y); });
      updateWindowCursor();
      return e && pressed_ == e && e->captured;
    }

    case Type::LeftButtonUp: {
      WindowMouse* e = hitTest(message.x, message.y);
      bool consumed = false;
      // Only a capturing element hears the release. It is consumed only once the drag had started.
      // The press itself is cleared by the CaptureChanged case.
      if (e && e->captured) {
        relative(e, [&](int x, int y) { e->procLeftUp(x, y); });
        consumed = pressed_ == e && e->captured && dragStarted_;
      }
      updateWindowCursor();
      if (window_) window_->releaseCapture();
      return consumed;
    }

    case Type::RightButtonDown: {
      cancelColorPick();
      trackButtonPress(message);
      if (window_) window_->setCapture();
      WindowMouse* e = hitTest(message.x, message.y, [](WindowMouse& m) { return m.rightButtonEnabled; });
      // A right press that took the focus from another element also consumes its release.
      rightPressTookFocus_ = changeFocus(e);
      pressElement(e);
      if (e && pressed_ == e && !e->captured) relative(e, [&](int x, int y) { e->procRightDown(x, y); });
      updateWindowCursor();
      return e && pressed_ == e && e->captured;
    }

    case Type::RightButtonUp: {
      WindowMouse* e = hitTest(message.x, message.y, [](WindowMouse& m) { return m.rightButtonEnabled; });
      bool consumed = rightPressTookFocus_;
      if (e && e->captured) {
        relative(e, [&](int x, int y) { e->procRightUp(x, y); });
        consumed = consumed || (pressed_ == e && e->captured && dragStarted_);
      }
      updateWindowCursor();
      if (window_) window_->releaseCapture();
      return consumed;
    }

    case Type::MouseWheel: {
      const uint64_t time = now();
      // Example with doubleClickTime 500: after scrolling element A at t 0, element B under the
      // pointer is passed over at t 300 and qualifies again at t 600.
      WindowMouse* e = hitTest(message.x, message.y, [&](WindowMouse& m) {
        return m.wheelEnabled && m.acceptWheel() &&
               (&m == lastWheel_ || time - lastWheelTime_ > static_cast<uint64_t>(doubleClickTime));
      });
      // Wheel use takes the focus from another focused element, even when nothing takes the wheel.
      changeFocus(e);
      if (e) {
        lastWheel_ = e;
        lastWheelTime_ = time;
        relative(e, [&](int x, int y) { e->procWheel(x, y, message.delta); });
      }
      updateWindowCursor();
      return true;
    }

    case Type::CaptureChanged:
      // Lost capture ends the press; a captured element hears procCaptureRelease.
      if (pressed_) {
        WindowMouse* old = pressed_;
        pressed_ = nullptr;
        if (old->captured) {
          old->captured = false;
          old->procCaptureRelease();
        }
      }
      dragging_ = false;
      wanted_ = default_;
      updateWindowCursor();
      return true;

    case Type::KeyDown:
      // Repeats of a key that pile up behind a slow handler never arrive: the window passes only the newest.
      cancelColorPick();
      if (dragging_ && pressed_) {
        // During a drag an arrow key starts the drag without movement, and the pressed element may
        // consume the key.
        if (isArrowKey(message.key)) dragStarted_ = true;
        if (pressed_->procCaptureKey(message.key)) return true;
      }
      // With a focused element its answer is final: shortcuts run only while no element has focus.
      if (focus_) return focus_->procKeyDown(message.key);
      return runShortcut(message.key);

    case Type::SysKeyDown:
      cancelColorPick();
      // Kept for the SysChar that follows.
      lastSysKeyResult_ = runShortcut(message.key);
      return lastSysKeyResult_;

    case Type::SysChar: return lastSysKeyResult_;  // a key a shortcut took does not reach the menu bar

    case Type::KeyUp:
      // The wait ends only on the release of its own key.
      if (keyTarget_ && keyTargetKey_ == message.key) {
        WindowMouse* target = keyTarget_;
        keyTarget_ = nullptr;
        target->procKeyRelease();
      }
      return false;

    case Type::Char: return focus_ ? focus_->procChar(message.character) : false;

    case Type::ImeStartComposition:
      // When the element does not handle the composition, the input method is switched off.
      if (focus_ && focus_->procFocusIme(imeAssociated_)) return false;
      if (imeAssociated_) {
        if (window_) window_->setInputMethodEnabled(false);
        imeAssociated_ = false;
      }
      return false;

    case Type::ImeComposition:
      // The committed text reaches the focused element once, whole.
      if (!message.text.empty() && focus_ && imeAssociated_) focus_->procText(message.text);
      return false;

    case Type::DragOver: dropMessage(message, false); return true;

    case Type::Drop: dropMessage(message, true); return true;

    case Type::DragLeave: leaveDrop(); return true;

    default: return false;
  }
}

}  // namespace Window
