#pragma once

#include "window/dialog/DialogItemText.h"

namespace Dialog {

// A required name: a text field whose text may not hold the characters \ / : * ? " ' < > | % = , .
class DialogItemNameText : public DialogItemText {
 public:
  DialogItemNameText(const wchar_t* label, const std::wstring& text);
  bool submit() override;
};

}  // namespace Dialog
