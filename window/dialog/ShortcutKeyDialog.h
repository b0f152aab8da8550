#pragma once

#include <string>

#include "window/dialog/DialogItemListViewBase.h"
#include "window/dialog/DialogTemplate.h"
#include "window/menu/Shortcut.h"

namespace Dialog {

// The keys of the keyboard commands: a row per command with its key, edited by capturing a key in the cell.
// Confirming gives the changed commands their keys (shown in their menu items) and saves keyboard.ini.
class ShortcutKeyDialog : public DialogTemplate {
 public:
  class ShortcutItem : public DialogItemListViewBase::Item {
   public:
    explicit ShortcutItem(Window::Shortcut::Entry& entry);
    std::wstring getText(int column) override;
    void loadEditor(int column, DialogItem& editor) override;
    void storeEditor(int column, DialogItem& editor) override;
    void setCode(int32_t value);

    Window::Shortcut::Entry* entry;
    std::wstring keyText;
    int32_t code;
  };

  ShortcutKeyDialog() : DialogTemplate(L"ショートカットキーの設定") {}
  bool show();
};

}  // namespace Dialog
