#pragma once

#include "window/dialog/DialogItem.h"

namespace Dialog {

// A line of text (looked up in the "Dialog" table).
class DialogItemStatic : public DialogItem {
 public:
  DialogItemStatic(const wchar_t* label, const std::wstring& text);

  void create(Platform::DialogWindow& dialog, int x, int y, int width, int height,
              Platform::WindowHandle* parent) override;
  bool submit() override { return true; }
  void update() override {}

  std::wstring text;
};

}  // namespace Dialog
