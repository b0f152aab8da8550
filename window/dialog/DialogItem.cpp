/*
 * Is the base of every dialog row. It creates controls with translated texts and unique
 * identifiers, and it holds the shared input rules that submit methods apply, each showing a
 * tooltip when input is refused. The base create, submit and update throw, so each derived item
 * must override those that get called on it. destroyed clears the control pointer, so update and
 * submit see a null control after the dialog has closed.
 */
#include "window/dialog/DialogItem.h"

#include <cerrno>
#include <algorithm>

#include "platform/qt/DialogWindow.h"
#include "system/Exception.h"
#include "system/Format.h"
#include "system/TranslateService.h"
#include "window/ToolTips.h"
#include "window/control/NumberText.h"

namespace Dialog {

DialogItem::DialogItem(const wchar_t* label) : label(label) {}

DialogItem::~DialogItem() = default;

void DialogItem::create(Platform::DialogWindow&, int, int, int, int, Platform::WindowHandle*) {
  throw System::Exception::fromMessage("Dialog::DialogItem::create", "not implement.");
}

bool DialogItem::submit() { throw System::Exception::fromMessage("Dialog::DialogItem::submit", "not implement."); }

void DialogItem::update() { throw System::Exception::fromMessage("Dialog::DialogItem::update", "not implement."); }

void DialogItem::destroyed() { control = nullptr; }

int DialogItem::nextControlId() {
  // Identifiers of item controls; the dialog's own commands (1, 2, 6 and 10000 upwards) stay free.
  static int next = 1000;
  // The first identifier handed out is 1001. After 9999 the counter reaches 10000 and starts again
  // at 1001.
  if (++next >= 10000) next = 1001;
  return next;
}

Platform::DialogControl* DialogItem::createControl(Platform::DialogWindow& dialog, Platform::DialogControl::Kind kind,
                                                   const std::wstring& text, int x, int y, int width, int height,
                                                   Platform::WindowHandle* parent) {
  const std::wstring shown = Translate::TranslateService::translate(Translate::TranslateService::Kind::Dialog, text.c_str());
  Platform::DialogControl* made = dialog.createControl(kind, nextControlId(), shown, x, y, width, height, parent, false);
  if (!made) {
    // errno is set so that the thrown error carries a reason even though the platform call sets
    // none.
    errno = EINVAL;
    throw System::Exception::fromLastError("CreateWindowExW", "Dialog::DialogItem::createControl");
  }
  // Attached only when set. Items such as the key-code field replace `hook` afterwards with their
  // own handler.
  if (messageHook) made->hook = messageHook;
  return made;
}

void DialogItem::showToolTip(Platform::DialogControl* control, const std::wstring& text) {
  if (!control) return;
  const Platform::ScreenRect r = control->screenRect();
  // Shown one pixel below the control's lower-left corner.
  Window::ToolTips::show(r.left, r.bottom + 1, text.c_str(), Window::ToolTips::kWindowDelay);
}

void DialogItem::showToolTipForWindow(Platform::DialogControl* control, const std::wstring& message,
                                      const std::wstring& detail) {
  if (!control) return;
  const Platform::ScreenRect r = control->screenRect();
  // Passes the control's screen rectangle as left, top, width and height.
  Window::ToolTips::showForWindow({r.left, r.top, r.right - r.left, r.bottom - r.top}, message.c_str(),
                                  detail.c_str());
}

bool DialogItem::textRule(Platform::DialogControl* control, std::wstring& text, bool required) {
  // A null control reads as empty text, so it fails when required, and the tooltip is skipped
  // because there is no control.
  text = control ? control->text() : std::wstring();
  if (text.empty() && required) {
    showToolTip(control, L"必須項目です");
    return false;
  }
  return true;
}

bool DialogItem::isNameText(const std::wstring& text) {
  static const std::wstring forbidden = L"\\/:*?\"'<>|%=,.";
  return std::none_of(text.begin(), text.end(), [](wchar_t c) {
    // Refuses characters below 0x20 and DEL as well as the listed ones.
    return c < 0x20 || c == 0x7f || forbidden.find(c) != std::wstring::npos;
  });
}

bool DialogItem::nameRule(Platform::DialogControl* control, const std::wstring& text) {
  if (isNameText(text)) return true;
  showToolTipForWindow(control, L"使用できない文字が含まれています", L"  \\ / :*? \"'<>|%=,.");
  return false;
}

bool DialogItem::integerRule(Platform::DialogControl* control, int32_t& value, int32_t minimum, int32_t maximum) {
  int32_t read = 0;
  if (Control::NumberText::toInt(control ? control->text() : std::wstring(), read)) {
    // Stored even when out of range. For example, "250" with a range of 5 to 200 sets value to
    // 250, returns false and shows "(5 - 200)".
    value = read;
    if (read >= minimum && read <= maximum) return true;
  }
  showToolTipForWindow(control, L"値が不正です", System::format(L"(%d - %d)", minimum, maximum));
  return false;
}

}  // namespace Dialog
