#pragma once

#include "effect/preset/PresetColorDefine.h"
#include "window/dialog/MenuDefineDialog.h"

namespace Dialog {

// The preset-colour menu's entries, in menu order.
class PresetColorMenuDialog : public MenuDefineDialog<Effect::PresetColorDefine> {
 public:
  PresetColorMenuDialog() : MenuDefineDialog(L"プリセット色メニューの設定") {}

 protected:
  void loadItems(ListView& listView) override;
};

}  // namespace Dialog
