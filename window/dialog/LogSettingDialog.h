#pragma once

#include "window/dialog/DialogTemplate.h"

namespace Dialog {

// The log's thresholds and limits (group "Logger"): they take effect at once and are written back with the group.
class LogSettingDialog : public DialogTemplate {
 public:
  LogSettingDialog() : DialogTemplate(L"ログの設定") {}
  bool show();
};

}  // namespace Dialog
