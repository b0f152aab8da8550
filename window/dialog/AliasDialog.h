#pragma once

#include "window/dialog/InputNameLabelDialog.h"

namespace Dialog {

// The name ("エイリアス名") and menu label of a new alias.
class AliasDialog : public InputNameLabelDialog {
 public:
  AliasDialog(const wchar_t* title, std::vector<std::wstring> labels)
      : InputNameLabelDialog(title, L"エイリアス名", std::move(labels)) {}
};

}  // namespace Dialog
