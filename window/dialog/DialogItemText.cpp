/*
 * A one-line text item: create fills an edit control with `text`, and submit leaves checking and
 * storing to textRule with the `required` flag. update writes `text` back only while the control
 * exists.
 */
#include "window/dialog/DialogItemText.h"

namespace Dialog {

DialogItemText::DialogItemText(const wchar_t* label, const std::wstring& text, bool required)
    : DialogItem(label), text(text), required(required) {}

void DialogItemText::create(Platform::DialogWindow& dialog, int x, int y, int width, int height,
                            Platform::WindowHandle* parent) {
  control = createControl(dialog, Platform::DialogControl::Kind::Edit, L"", x, y, width, height, parent);
  control->setText(text);
}

bool DialogItemText::submit() { return textRule(control, text, required); }

void DialogItemText::update() {
  if (control) control->setText(text);
}

}  // namespace Dialog
