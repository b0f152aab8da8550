/*
 * Turns an edit field into a key catcher. The hook gets every event of the field, builds a code
 * from the key and its modifiers, and shows the key's name in place of typed text.
 */
#include "window/dialog/DialogItemKeyCode.h"

#include "platform/qt/VirtualKey.h"
#include "window/menu/Shortcut.h"

namespace Dialog {
namespace {

using Type = Platform::DialogControl::Event::Type;

// These are the generic and left/right Shift, Ctrl and Alt virtual-key codes. Pressing one alone
// is swallowed, and the field waits for a real key.
bool isModifier(int key) { return key == 0x10 || key == 0x11 || key == 0x12 || (key >= 0xA0 && key <= 0xA5); }

}  // namespace

DialogItemKeyCode::DialogItemKeyCode(const wchar_t* label, int32_t code) : DialogItem(label), code(code) {}

void DialogItemKeyCode::create(Platform::DialogWindow& dialog, int x, int y, int width, int height,
                               Platform::WindowHandle* parent) {
  control = createControl(dialog, Platform::DialogControl::Kind::Edit, L"", x, y, width, height, parent);
  control->setInputMethodEnabled(false);
  control->setPlaceholder(L"キーを入力してください");
  // Replaces any messageHook that createControl attached.
  control->hook = [this](Platform::DialogControl::Event& event) { return capture(event); };
  update();
}

void DialogItemKeyCode::update() {
  if (control) control->setText(code == 0 ? std::wstring() : Window::Shortcut::getCodeName(code));
}

bool DialogItemKeyCode::capture(Platform::DialogControl::Event& event) {
  switch (event.type) {
    case Type::SetFocus:
      // Clears the field on focus so the placeholder cue shows while a key is awaited.
      control->setText(L"");
      return false;
    case Type::KillFocus:
      // Leaving the field restores the stored code's name.
      update();
      return false;
    case Type::KeyDown:
    case Type::SysKeyDown: {
      if (event.key == 0 || isModifier(event.key)) return true;
      // For example, Ctrl+Shift+S gives S's key code plus kCtrl plus kShift.
      int32_t next = event.key & Window::Shortcut::kKeyMask;
      if (event.control) next += Window::Shortcut::kCtrl;
      if (event.shift) next += Window::Shortcut::kShift;
      if (event.alt) next += Window::Shortcut::kAlt;
      // Only keys with a name can be stored.
      code = Window::Shortcut::keyNameTable().count(event.key & Window::Shortcut::kKeyMask) ? next : 0;
      update();
      // Returning true swallows the key, so the field never receives its text.
      return true;
    }
    case Type::KeyUp:
    case Type::SysKeyUp:
    case Type::Char:
    // Swallowed so that no character is typed and no context menu opens.
    case Type::ContextMenu: return true;
    default: return false;
  }
}

}  // namespace Dialog
