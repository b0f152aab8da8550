#pragma once

#include "window/dialog/DialogItem.h"

namespace Dialog {

// A whole number in [minimum, maximum], typed as digits; anything else is refused with "値が不正です" and the range.
class DialogItemInteger : public DialogItem {
 public:
  DialogItemInteger(const wchar_t* label, int32_t value, int32_t minimum, int32_t maximum);

  void create(Platform::DialogWindow& dialog, int x, int y, int width, int height,
              Platform::WindowHandle* parent) override;
  bool submit() override;
  void update() override;

  int32_t value;
  int32_t minimum;
  int32_t maximum;
};

}  // namespace Dialog
