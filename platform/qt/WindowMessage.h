#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

// Files dragged over or dropped on a window: their local paths, the pointer in screen pixels, and whether the
// receiver accepts them (set by the receiver).
struct DropData {
  std::vector<std::wstring> files;
  int x = 0;
  int y = 0;
  bool accepted = false;
};

// One message of the main window: the toolkit's window and input events translated into the vocabulary that
// the window layer dispatches. Positions are client pixels of the window unless stated.
struct WindowMessage {
  enum class Type {
    Destroy,           // the window is going away (the loop ends)
    Close,             // the user asked to close the window
    Size,              // width, height: the new client size
    WindowPosChanged,  // x, y, width, height: client geometry in screen pixels; moved, sized, maximized, minimized
    Activate,          // active: the window became the active window or stopped being it
    KillFocus,         // the window lost the keyboard focus
    MouseMove,
    MouseLeave,  // the pointer left the window (after trackMouse)
    MouseHover,  // the pointer rested (after trackMouse)
    LeftButtonDown,
    LeftButtonUp,
    RightButtonDown,
    RightButtonUp,
    OtherButtonDown,  // middle and extra buttons: key holds the button (4 middle, 5 and 6 extra)
    OtherButtonUp,
    MouseWheel,  // delta: 120 per notch, positive away from the user
    MouseHWheel,
    ContextMenu,     // asked for at x, y (right button released, or the menu key at the pointer)
    CaptureChanged,  // the window's mouse capture ended
    KeyDown,         // key: virtual-key code
    KeyUp,
    SysKeyDown,  // a key pressed with Alt held, and F10
    SysKeyUp,
    Char,     // character: one code point typed
    SysChar,  // a character typed with Alt held
    ImeStartComposition,
    ImeComposition,  // text: the text the input method committed
    ImeEndComposition,
    DragOver,   // drop: files dragged over the window at x, y
    Drop,       // drop: files dropped at x, y
    DragLeave,  // the drag left the window or ended
    InitMenuPopup,  // a menu of the menu bar is about to open
    Command,        // key: the command id of the item chosen in the menu bar
  };

  Type type = Type::MouseMove;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int key = 0;
  int delta = 0;
  char32_t character = 0;
  bool active = false;
  bool moved = false;
  bool sized = false;
  bool maximized = false;
  bool minimized = false;
  bool autoRepeat = false;
  std::wstring text;
  DropData* drop = nullptr;
};

// What a window hands its messages to. True means the message was consumed; for a right button release that
// was not, the window asks for a context menu at the same point.
class WindowMessageHandler {
 public:
  virtual ~WindowMessageHandler() = default;
  virtual bool handleMessage(WindowMessage& message) = 0;
};

}  // namespace Platform
