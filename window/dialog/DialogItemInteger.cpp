/*
 * Makes a digit-only edit field for one number and checks it on submit with the integer rule.
 * update writes the stored value into the field whenever the field exists.
 */
#include "window/dialog/DialogItemInteger.h"

#include <string>

namespace Dialog {

DialogItemInteger::DialogItemInteger(const wchar_t* label, int32_t value, int32_t minimum, int32_t maximum)
    : DialogItem(label), value(value), minimum(minimum), maximum(maximum) {}

void DialogItemInteger::create(Platform::DialogWindow& dialog, int x, int y, int width, int height,
                               Platform::WindowHandle* parent) {
  control = createControl(dialog, Platform::DialogControl::Kind::Edit, L"", x, y, width, height, parent);
  control->setDigitsOnly(true);
  // Input methods are turned off so typed digits go straight into the field.
  control->setInputMethodEnabled(false);
  update();
}

bool DialogItemInteger::submit() { return integerRule(control, value, minimum, maximum); }

void DialogItemInteger::update() {
  // Does nothing before create and after destroyed.
  if (control) control->setText(std::to_wstring(value));
}

}  // namespace Dialog
