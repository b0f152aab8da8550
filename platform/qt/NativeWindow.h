#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/DrawSurface.h"
#include "platform/qt/WindowMessage.h"

class QWidget;

namespace Platform {

// The editor's one top-level window: a toolkit widget that shows a back buffer (a DrawSurface the window layer
// draws into at any time) and turns the toolkit's window and input events into WindowMessages for its handler.
// Everything inside it (docked windows, controls) is the window layer's own rectangles.
//
// Sizes and positions are device pixels: the toolkit's logical coordinates are converted here, in one place,
// so the window layer scales by its own settings. The window also stands in for the system's window calls that
// the layer needs: mouse capture, focus, activation, the cursor, leave and hover tracking, the input method,
// pointer warps and reading screen pixels. User-interface thread only.
class NativeWindow final : public SurfacePresenter {
 public:
  // The pointer shapes the window layer chooses from.
  enum class Cursor {
    Hidden,
    Arrow,
    SizeWE,
    SizeNS,
    SizeAll,
    Hand,
    IBeam,
    No,
    Wait,
    ArrowsHorizontal,  // a pair of horizontal arrowheads
    ArrowsVertical,    // a pair of vertical arrowheads
    Cross,             // a small cross (picking a colour from the screen)
    SwapVertical,      // a horizontal separator at its limit
    SwapHorizontal,    // a vertical separator at its limit
  };

  // The window is created hidden. className names the window to the window system (its class under X11).
  NativeWindow(WindowMessageHandler& handler, const std::wstring& title, const std::wstring& className);
  ~NativeWindow() override;
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;

  // The window's position on the screen and its size, its menu bar included (the window system's frame not).
  void setGeometry(int x, int y, int width, int height);
  // Places the toolkit's menu bar (NativeMenu::qtObject of a bar) above the client area; null removes it.
  void setMenuBar(void* menuBar);
  void setMinimumSize(int width, int height);
  // The window's icon from one of the program's images (":/PNG/<id>.png"); nothing when it is missing.
  void setIcon(int resourceId);
  // The title the window system shows for the window.
  void setTitle(const std::wstring& title);
  std::wstring title() const;
  void show(bool maximized);
  // Handles the window system's events (not the user's input) until the window is on screen and painted, or
  // the time is up; true when it is.
  bool waitExposed(int timeoutMs);
  // Hides the window for good and sends Destroy (once).
  void destroy();
  bool isDestroyed() const { return destroyed_; }

  int clientWidth() const;
  int clientHeight() const;
  // The height of the whole window, its frame and menu bar included.
  int outerHeight() const;

  // The back buffer the window shows; not owned.
  void setSurface(const DrawSurface* surface);
  // Shows the rectangle of the back buffer that changed.
  void present(int x, int y, int width, int height) override;
  // Brings the back buffer and the cursor to the screen now, for a caller that is about to block this thread
  // (nothing paints until it returns to the loop). Handles no events, so no input is dispatched meanwhile.
  void showNow();

  bool hasFocus() const;
  void setFocus();
  bool isActive() const;
  void activate();

  // Mouse capture: the window keeps receiving the pointer while a button is held (the toolkit grabs it on a
  // press). Releasing an existing capture sends CaptureChanged before it returns; so does losing the focus.
  void setCapture();
  void releaseCapture();
  bool hasCapture() const { return captured_; }

  void setCursor(Cursor cursor);

  // Asks for one MouseLeave when the pointer leaves the window and one MouseHover when it rests for the hover
  // time (none while a popup of the program is open: the pointer rests on the popup then); cancelTrackMouse
  // withdraws both.
  void trackMouse();
  void cancelTrackMouse();
  static constexpr int kHoverTimeMs = 400;

  // The input method is on while enabled (the focused element takes composed text).
  void setInputMethodEnabled(bool enabled);
  bool isInputMethodEnabled() const;
  // Where the composition is shown: the caret's rectangle in client pixels.
  void setInputMethodArea(int x, int y, int width, int height);

  void clientToScreen(int& x, int& y) const;
  void screenToClient(int& x, int& y) const;
  // The window system's id of the window (an X window id), for raising windows by title.
  uintptr_t nativeId() const;
  QWidget* qtWidget() const;

  // The pointer in screen pixels, and a warp of it (works under X11; the offscreen platform only records it).
  static void cursorPos(int& x, int& y);
  static void setCursorPos(int x, int y);
  // The rectangle that all screens together cover (right and bottom exclusive).
  static void virtualScreen(int& left, int& top, int& right, int& bottom);
  // The height of the pointer's picture.
  static int cursorHeight();
  // The colour (0xAARRGGBB) of a screen pixel; false when it cannot be read.
  static bool screenPixel(int x, int y, uint32_t& argb);
  // The window's client area as the screen shows it, rows of width 0xAARRGGBB values.
  bool grabFromScreen(std::vector<uint32_t>& pixels, int& width, int& height) const;
  // "xcb", "offscreen", "wayland", ...
  static std::string platformName();

 private:
  class Widget;
  friend class Widget;
  class Frame;
  friend class Frame;

  // A message from a toolkit event: what the handler throws is kept for the message loop, never thrown
  // through the toolkit.
  bool dispatch(WindowMessage& message);
  // A message caused by a call of the window layer itself (capture release): exceptions reach the caller.
  bool deliver(WindowMessage& message);
  double ratio() const;

  WindowMessageHandler& handler_;
  std::unique_ptr<Frame> frame_;
  Widget* widget_ = nullptr;  // the client area, a child of the frame
  const DrawSurface* surface_ = nullptr;
  bool captured_ = false;
  bool destroyed_ = false;
};

}  // namespace Platform
