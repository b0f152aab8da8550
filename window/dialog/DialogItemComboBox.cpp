/*
 * Makes a combo box from `text` and `choices`. submit keeps the edited text under the text rule,
 * and update refreshes the list and the text.
 */
#include "window/dialog/DialogItemComboBox.h"

namespace Dialog {

DialogItemComboBox::DialogItemComboBox(const wchar_t* label, const std::wstring& text, bool required)
    : DialogItem(label), text(text), required(required) {}

void DialogItemComboBox::create(Platform::DialogWindow& dialog, int x, int y, int width, int height,
                                Platform::WindowHandle* parent) {
  control = createControl(dialog, Platform::DialogControl::Kind::ComboBox, L"", x, y, width, height, parent);
  // The text is set before the choices are added. Choices added after create appear only through
  // update.
  control->setText(text);
  for (const std::wstring& choice : choices) control->addString(choice);
}

bool DialogItemComboBox::submit() { return textRule(control, text, required); }

void DialogItemComboBox::update() {
  if (!control) return;
  // choiceSource edits the same vector, and the list is then rebuilt from the whole vector.
  if (choiceSource) {
    choiceSource(choices);
    control->clearStrings();
    for (const std::wstring& choice : choices) control->addString(choice);
  }
  control->setText(text);
}

}  // namespace Dialog
