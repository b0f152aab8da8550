/*
 * A number field that shows `value` as short text. On submit it trims blanks, parses the text as a
 * double and checks it against [minimum, maximum].
 */
#include "window/dialog/DialogItemNumber.h"

#include "system/Format.h"
#include "window/control/NumberText.h"

namespace Dialog {

DialogItemNumber::DialogItemNumber(const wchar_t* label, double value, double minimum, double maximum)
    : DialogItem(label), value(value), minimum(minimum), maximum(maximum) {}

void DialogItemNumber::create(Platform::DialogWindow& dialog, int x, int y, int width, int height,
                              Platform::WindowHandle* parent) {
  control = createControl(dialog, Platform::DialogControl::Kind::Edit, L"", x, y, width, height, parent);
  control->setText(Control::NumberText::shortText(value));
}

bool DialogItemNumber::submit() {
  std::wstring text = control ? control->text() : std::wstring();
  // Only spaces and tabs are trimmed; an all-blank text becomes empty.
  const size_t first = text.find_first_not_of(L" \t");
  const size_t last = text.find_last_not_of(L" \t");
  text = first == std::wstring::npos ? std::wstring() : text.substr(first, last - first + 1);
  double read = 0.0;
  if (Control::NumberText::toDouble(text, read)) {
    // The parsed value is stored even when it is out of range. The field then refuses it with a
    // tool tip showing the range to 16 significant digits, such as "(0 - 100)".
    value = read;
    if (read >= minimum && read <= maximum) return true;
  }
  showToolTipForWindow(control, L"値が不正です", System::format(L"(%.16lg - %.16lg)", minimum, maximum));
  return false;
}

}  // namespace Dialog
