#pragma once

#include "window/dialog/DialogItem.h"

namespace Dialog {

// A field that captures a key: pressing a key with its modifiers stores its code (the virtual key plus 0x4000
// for Ctrl, 0x2000 for Shift, 0x1000 for Alt; 0 when the key has no name) and shows its name. Every key reaches
// it, Tab, Enter and Escape included; typed characters never show. While it is empty a cue text asks for a key.
class DialogItemKeyCode : public DialogItem {
 public:
  DialogItemKeyCode(const wchar_t* label, int32_t code);

  void create(Platform::DialogWindow& dialog, int x, int y, int width, int height,
              Platform::WindowHandle* parent) override;
  bool submit() override { return true; }
  // Shows the name of the code (empty for 0, so the cue shows).
  void update() override;

  int32_t code;

 private:
  bool capture(Platform::DialogControl::Event& event);
};

}  // namespace Dialog
