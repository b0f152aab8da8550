#pragma once

#include "media/draw/FontDefine.h"
#include "window/dialog/MenuDefineDialog.h"

namespace Dialog {

// The font menu's entries of the font manager, in menu order.
class FontMenuDialog : public MenuDefineDialog<Media::FontDefine> {
 public:
  FontMenuDialog() : MenuDefineDialog(L"フォントメニューの設定") {}

 protected:
  void loadItems(ListView& listView) override;
};

}  // namespace Dialog
