#pragma once

#include "window/dialog/DialogItem.h"

namespace Dialog {

// A decimal number in [minimum, maximum]; blanks around it are allowed.
class DialogItemNumber : public DialogItem {
 public:
  DialogItemNumber(const wchar_t* label, double value, double minimum, double maximum);

  void create(Platform::DialogWindow& dialog, int x, int y, int width, int height,
              Platform::WindowHandle* parent) override;
  bool submit() override;

  double value;
  double minimum;
  double maximum;
};

}  // namespace Dialog
