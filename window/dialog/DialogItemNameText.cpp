/*
 * A text field that is always required and must also pass nameRule.
 */
#include "window/dialog/DialogItemNameText.h"

namespace Dialog {

DialogItemNameText::DialogItemNameText(const wchar_t* label, const std::wstring& text)
    : DialogItemText(label, text, true) {}

bool DialogItemNameText::submit() { return DialogItemText::submit() && nameRule(control, text); }

}  // namespace Dialog
