#pragma once

#include "effect/preset/MovementParamsDefine.h"
#include "window/dialog/MenuDefineDialog.h"

namespace Dialog {

// The time-control preset menu's entries, in menu order.
class MovementParamsMenuDialog : public MenuDefineDialog<Effect::MovementParamsDefine> {
 public:
  MovementParamsMenuDialog() : MenuDefineDialog(L"時間制御メニューの設定") {}

 protected:
  void loadItems(ListView& listView) override;
};

}  // namespace Dialog
