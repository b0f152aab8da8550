#pragma once

#include "window/dialog/DialogTemplate.h"

namespace Dialog {

// Chooses the language of the user interface ("Default" is the built-in texts) and reloads every text.
class LanguageDialog : public DialogTemplate {
 public:
  LanguageDialog() : DialogTemplate(L"言語の設定") {}
  bool show();
};

}  // namespace Dialog
