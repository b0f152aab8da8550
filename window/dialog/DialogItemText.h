#pragma once

#include "window/dialog/DialogItem.h"

namespace Dialog {

// A one-line text field; an empty text is refused when required ("必須項目です").
class DialogItemText : public DialogItem {
 public:
  DialogItemText(const wchar_t* label, const std::wstring& text, bool required);

  void create(Platform::DialogWindow& dialog, int x, int y, int width, int height,
              Platform::WindowHandle* parent) override;
  bool submit() override;
  void update() override;

  std::wstring text;
  bool required;
};

}  // namespace Dialog
