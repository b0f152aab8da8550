#pragma once

#include "window/dialog/DialogTemplate.h"

namespace Dialog {

// The high-DPI mode (from the next start) and the YUV conversions of input and output (at once: the preview is
// rendered again) of the "Direct3D" group.
class DislpayColorSettingDialog : public DialogTemplate {
 public:
  DislpayColorSettingDialog() : DialogTemplate(L"画面・色の設定") {}
  bool show();
};

}  // namespace Dialog
