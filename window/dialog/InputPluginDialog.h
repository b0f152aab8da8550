#pragma once

#include <string>

#include "window/dialog/DialogItemListViewBase.h"
#include "window/dialog/DialogTemplate.h"
#include "window/dialog/InputPluginSource.h"
#include "window/menu/BaseMenu.h"

namespace Dialog {

// Orders the input plug-ins by priority (drag the rows, or move them with the context menu) and edits the file
// extensions each serves. Nothing changes until the dialog is confirmed.
class InputPluginDialog : public DialogTemplate {
 public:
  class InputPluginItem : public DialogItemListViewBase::Item {
   public:
    explicit InputPluginItem(InputPluginSource::Plugin& plugin);
    std::wstring getText(int column) override;
    void loadEditor(int column, DialogItem& editor) override;
    void storeEditor(int column, DialogItem& editor) override;
    // The filter's own extensions.
    void resetExtensions();

    std::wstring name;
    std::wstring extensions;
    InputPluginSource::Plugin* plugin;
  };

  // Keeps only letters, digits, ',', '_' and '-'.
  static std::wstring reduce(const std::wstring& text);

  InputPluginDialog() : DialogTemplate(L"入力プラグインの設定") {}
  bool show();

  // The context menu's "プラグインの設定", enabled for a plug-in with a configuration dialog.
  Window::MenuItem settingsEntry;
};

}  // namespace Dialog
