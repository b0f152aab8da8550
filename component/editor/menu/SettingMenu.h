#pragma once

#include "component/editor/menu/MenuBase.h"

namespace Menu {

// "設定": one modal settings dialog per item, each a keyboard command without a default key.
class SettingMenu : public MenuBase {
 public:
  using MenuBase::MenuBase;
  void initialize() override;

  // The backup and history settings of the edit service; confirmed values are stored and applied at once (the
  // lists trimmed, dropped backups deleted, the backup timer restarted or stopped).
  static void showBackupDialog();
};

}  // namespace Menu
