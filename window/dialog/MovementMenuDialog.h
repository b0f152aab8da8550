#pragma once

#include "effect/MovementDefine.h"
#include "window/dialog/MenuDefineDialog.h"

namespace Dialog {

// The track-bar movement menu's entries, in menu order.
class MovementMenuDialog : public MenuDefineDialog<Effect::MovementDefine> {
 public:
  MovementMenuDialog() : MenuDefineDialog(L"トラックバー移動メニューの設定") {}

 protected:
  void loadItems(ListView& listView) override;
};

}  // namespace Dialog
