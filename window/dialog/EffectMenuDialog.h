#pragma once

#include "effect/EffectMenuDefine.h"
#include "window/dialog/MenuDefineDialog.h"

namespace Dialog {

// The add-object menu's entries: every effect and alias of the effect registry, in menu order.
class EffectMenuDialog : public MenuDefineDialog<Effect::EffectMenuDefine> {
 public:
  EffectMenuDialog() : MenuDefineDialog(L"オブジェクト追加メニューの設定") {}

 protected:
  void loadItems(ListView& listView) override;
};

}  // namespace Dialog
