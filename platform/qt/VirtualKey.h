#pragma once

#include <cstdint>

namespace Platform {

// Keys as the system keeps them: Windows virtual-key codes (the shortcut file stores them). The toolkit's keys
// are mapped here, and the state of every key is tracked from the window's own input so that handlers can ask
// whether a key is down (as of the message being handled).
class VirtualKey {
 public:
  enum : int {
    LeftButton = 0x01,
    RightButton = 0x02,
    MiddleButton = 0x04,
    Back = 0x08,
    Tab = 0x09,
    Return = 0x0D,
    Shift = 0x10,
    Control = 0x11,
    Menu = 0x12,  // Alt
    Escape = 0x1B,
    Space = 0x20,
    Prior = 0x21,
    Next = 0x22,
    End = 0x23,
    Home = 0x24,
    Left = 0x25,
    Up = 0x26,
    Right = 0x27,
    Down = 0x28,
    Delete = 0x2E,
    Numpad0 = 0x60,  // to Numpad9 = 0x69
    Multiply = 0x6A,
    Add = 0x6B,
    Separator = 0x6C,
    Subtract = 0x6D,
    Decimal = 0x6E,
    Divide = 0x6F,
    F1 = 0x70,
    F10 = 0x79,
  };

  // The code of a toolkit key event: its Qt key, keyboard modifiers (Qt's flags) and native scan code (the
  // X key code under X11, which places the punctuation keys as the code expects; 0 when unknown). 0 when the
  // key has no code.
  static int fromQt(int qtKey, uint32_t qtModifiers, uint32_t nativeScanCode);
  // A Qt key that produces the code (for synthetic input), with the modifiers (Qt's flags) the key event must
  // carry: the keypad flag for the numeric keypad's keys, which share their Qt keys with the main keyboard's.
  // 0 when none.
  static int toQt(int code);
  static uint32_t toQtModifiers(int code);

  // Tracked state, user-interface thread only.
  static void setDown(int code, bool down);
  // Shift, Ctrl and Alt from the modifiers of an input event.
  static void setModifiers(uint32_t qtModifiers);
  // Forgets every key (the window lost the focus: key releases go elsewhere).
  static void releaseAll();
  static bool isDown(int code);
};

}  // namespace Platform
