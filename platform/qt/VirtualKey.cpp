/*
 * Translates between Qt key events and the program's integer key codes, and keeps a table of which
 * codes are down. fromQt tries the keypad, named keys, function keys and letters first, then,
 * under X11 only, digits and punctuation by physical scan code, and finally falls back to the Qt
 * key. toQt inverts it with direct ranges and by running fromQt over a list of candidate Qt keys.
 * setDown, setModifiers and releaseAll write the shared table, and isDown reads it.
 */
#include "platform/qt/VirtualKey.h"

#include <QGuiApplication>
#include <array>

namespace Platform {
namespace {

std::array<bool, 256>& keyStates() {
  // Indexed by key code; index 0 and codes 256 and up are never written.
  static std::array<bool, 256> states{};
  return states;
}

// Keys named by Qt whose code does not depend on the layout.
int namedKey(int key) {
  // A result of 0 means no mapping, so fromQt goes on to its next rule.
  switch (key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab:
    // Shift+Tab arrives as Backtab and still maps to the Tab code.
    case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Clear: return 0x0C;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return 0x12;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_Kana_Lock:
    case Qt::Key_Katakana:
    case Qt::Key_Hiragana_Katakana: return 0x15;
    case Qt::Key_Kanji: return 0x19;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Henkan: return 0x1C;
    case Qt::Key_Muhenkan: return 0x1D;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Select: return 0x29;
    case Qt::Key_Printer: return 0x2A;
    case Qt::Key_Execute: return 0x2B;
    case Qt::Key_Print: return 0x2C;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Help: return 0x2F;
    case Qt::Key_Meta:
    case Qt::Key_Super_L: return 0x5B;
    case Qt::Key_Super_R: return 0x5C;
    case Qt::Key_Menu: return 0x5D;
    case Qt::Key_Sleep: return 0x5F;
    case Qt::Key_NumLock: return 0x90;
    case Qt::Key_ScrollLock: return 0x91;
    case Qt::Key_Zenkaku_Hankaku:
    case Qt::Key_Zenkaku:
    case Qt::Key_Hankaku: return 0xF3;
    default: return 0;
  }
}

// Keys of the numeric keypad (Qt marks them with the keypad modifier).
int keypadKey(int key) {
  // For example, keypad Key_5 gives 0x65.
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return 0x60 + (key - Qt::Key_0);
  switch (key) {
    case Qt::Key_Asterisk: return 0x6A;
    case Qt::Key_Plus: return 0x6B;
    case Qt::Key_Comma: return 0x6C;
    case Qt::Key_Minus: return 0x6D;
    case Qt::Key_Period: return 0x6E;
    case Qt::Key_Slash: return 0x6F;
    default: return 0;
  }
}

// The punctuation keys by position (X key codes, evdev + 8), as the codes of a US keyboard name them.
int punctuationByScanCode(uint32_t scanCode) {
  // These cases use X key codes, so they only apply when fromQt runs under X11.
  switch (scanCode) {
    case 20: return 0xBD;   // - _
    case 21: return 0xBB;   // = +
    case 34: return 0xDB;   // [ {
    case 35: return 0xDD;   // ] }
    case 47: return 0xBA;   // ; :
    case 48: return 0xDE;   // ' "
    case 49: return 0xC0;   // ` ~
    case 51: return 0xDC;   // \ |
    case 59: return 0xBC;   // , <
    case 60: return 0xBE;   // . >
    case 61: return 0xBF;   // / ?
    case 94: return 0xE2;   // the key beside the left Shift of 102-key boards
    case 97: return 0xE2;   // the Japanese \ _ key
    case 132: return 0xDC;  // the Japanese yen key
    default: return 0;
  }
}

// The punctuation keys by the character they give (shifted or not) on a US layout.
int punctuationByKey(int key) {
  switch (key) {
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 0xBC;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 0xBD;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 0xBE;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 0xBF;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 0xC0;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
    case Qt::Key_yen: return 0xDC;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 0xDE;
    // Shifted digits give their digit's key.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    default: return 0;
  }
}

// Digits by position, so that Shift+1 is the key '1' whatever the layout prints on it.
int digitByScanCode(uint32_t scanCode) {
  // For example, scan code 12 gives '3', and 19 gives '0'.
  if (scanCode >= 10 && scanCode <= 18) return '1' + static_cast<int>(scanCode - 10);
  if (scanCode == 19) return '0';
  return 0;
}

}  // namespace

int VirtualKey::fromQt(int qtKey, uint32_t qtModifiers, uint32_t nativeScanCode) {
  const auto modifiers = Qt::KeyboardModifiers::fromInt(static_cast<int>(qtModifiers));
  // The keypad check comes first, because Key_Plus or Key_Comma would otherwise take the
  // punctuation codes.
  if (modifiers & Qt::KeypadModifier) {
    if (int code = keypadKey(qtKey)) return code;
  }
  if (int code = namedKey(qtKey)) return code;
  // F1 to F24 give 0x70 to 0x87; for example, F5 gives 0x74.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + (qtKey - Qt::Key_F1);
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;  // the same ASCII capitals
  // Scan codes place digits and punctuation by position; they are X key codes only under X11.
  const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
  if (x11 && nativeScanCode != 0) {
    if (int code = digitByScanCode(nativeScanCode)) return code;
    if (int code = punctuationByScanCode(nativeScanCode)) return code;
  }
  // Digits and punctuation fall back to the Qt key when no scan code is usable, for example off
  // X11.
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey;
  return punctuationByKey(qtKey);
}

int VirtualKey::toQt(int code) {
  if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) return code;
  if (code >= Numpad0 && code <= Numpad0 + 9) return Qt::Key_0 + (code - Numpad0);
  if (code >= Multiply && code <= Divide) {
    static const int keypad[] = {Qt::Key_Asterisk, Qt::Key_Plus,   Qt::Key_Comma,
                                 Qt::Key_Minus,    Qt::Key_Period, Qt::Key_Slash};
    // The table follows the Qt keys fromQt's keypad rule gives, so the index is the code's offset
    // from Multiply.
    return keypad[code - Multiply];
  }
  if (code >= 0x70 && code <= 0x87) return Qt::Key_F1 + (code - 0x70);
  // Each candidate is passed to fromQt with no modifiers and no scan code, so only the name tables
  // decide. The first match wins, giving Tab rather than Backtab, and codes with no candidate give
  // 0.
  static const int candidates[] = {
      Qt::Key_Backspace,   Qt::Key_Tab,       Qt::Key_Return,       Qt::Key_Shift,     Qt::Key_Control,
      Qt::Key_Alt,         Qt::Key_Pause,     Qt::Key_CapsLock,     Qt::Key_Escape,    Qt::Key_Space,
      Qt::Key_PageUp,      Qt::Key_PageDown,  Qt::Key_End,          Qt::Key_Home,      Qt::Key_Left,
      Qt::Key_Up,          Qt::Key_Right,     Qt::Key_Down,         Qt::Key_Insert,    Qt::Key_Delete,
      Qt::Key_Menu,        Qt::Key_NumLock,   Qt::Key_ScrollLock,   Qt::Key_Semicolon, Qt::Key_Equal,
      Qt::Key_Comma,       Qt::Key_Minus,     Qt::Key_Period,       Qt::Key_Slash,     Qt::Key_QuoteLeft,
      Qt::Key_BracketLeft, Qt::Key_Backslash, Qt::Key_BracketRight, Qt::Key_Apostrophe};
  for (int key : candidates)
    if (fromQt(key, 0, 0) == code) return key;
  return 0;
}

uint32_t VirtualKey::toQtModifiers(int code) {
  const bool keypad = code >= Numpad0 && code <= Divide;
  // The keypad modifier makes fromQt take its keypad branch for the Qt key toQt returns.
  return keypad ? static_cast<uint32_t>(Qt::KeypadModifier) : 0;
}

void VirtualKey::setDown(int code, bool down) {
  // Codes outside 1 to 255 are ignored.
  if (code > 0 && code < 256) keyStates()[static_cast<size_t>(code)] = down;
}

void VirtualKey::setModifiers(uint32_t qtModifiers) {
  const auto modifiers = Qt::KeyboardModifiers::fromInt(static_cast<int>(qtModifiers));
  // Only these three flags are mirrored; other keys change only through setDown or releaseAll.
  setDown(Shift, modifiers.testFlag(Qt::ShiftModifier));
  setDown(Control, modifiers.testFlag(Qt::ControlModifier));
  setDown(Menu, modifiers.testFlag(Qt::AltModifier));
}

void VirtualKey::releaseAll() { keyStates().fill(false); }

// Codes outside 1 to 255 always read as up.
bool VirtualKey::isDown(int code) { return code > 0 && code < 256 && keyStates()[static_cast<size_t>(code)]; }

}  // namespace Platform
