#pragma once

#include "window/dialog/DialogItem.h"

namespace Dialog {

// A width and a height side by side, each a whole number in one range [minimum, maximum].
class DialogItemImageSize : public DialogItem {
 public:
  DialogItemImageSize(const wchar_t* label, int32_t width, int32_t height, int32_t minimum, int32_t maximum);

  void create(Platform::DialogWindow& dialog, int x, int y, int width, int height,
              Platform::WindowHandle* parent) override;
  bool submit() override;
  void destroyed() override;

  int32_t width;
  int32_t height;
  int32_t minimum;
  int32_t maximum;
  Platform::DialogControl* widthControl = nullptr;
  Platform::DialogControl* heightControl = nullptr;
};

}  // namespace Dialog
