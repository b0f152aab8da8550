/*
 * Fills the settings top menu with one item per settings dialog; each command builds its dialog on
 * the stack and shows it. The backup item goes through showBackupDialog instead. It loads the edit
 * service's backup and history values into a dialog and writes them back only when the dialog is
 * confirmed.
 */
#include "component/editor/menu/SettingMenu.h"

#include "edit/EditService.h"
#include "system/Service.h"
#include "window/dialog/BackupDialog.h"
#include "window/dialog/CacheSizeDialog.h"
#include "window/dialog/DialogItemInteger.h"
#include "window/dialog/DialogItemListBox.h"
#include "window/dialog/DislpayColorSettingDialog.h"
#include "window/dialog/EffectMenuDialog.h"
#include "window/dialog/FontMenuDialog.h"
#include "window/dialog/InputPluginDialog.h"
#include "window/dialog/LanguageDialog.h"
#include "window/dialog/LogSettingDialog.h"
#include "window/dialog/MovementMenuDialog.h"
#include "window/dialog/MovementParamsMenuDialog.h"
#include "window/dialog/PresetColorMenuDialog.h"
#include "window/dialog/ShortcutKeyDialog.h"
#include "window/menu/WindowMenu.h"

namespace Menu {
namespace {

// Each dialog is made on the command's stack and gone when it returns.
template <class T>
void show() {
  T dialog;
  dialog.show();
}

// Entries are added in this order so that list index 0 is 無効 and index 1 is 有効; the caller stores
// the chosen index back as the setting's value.
Dialog::DialogItemListBox* addSwitch(Dialog::DialogTemplate& dialog, const wchar_t* label, int value) {
  Dialog::DialogItemListBox* list = dialog.addItemListBox(label, value);
  list->addItem(L"無効");
  list->addItem(L"有効");
  return list;
}

}  // namespace

void SettingMenu::initialize() {
  insertItem(menu, L"ショートカットキーの設定", &show<Dialog::ShortcutKeyDialog>);
  insertItem(menu, L"オブジェクト追加メニューの設定", &show<Dialog::EffectMenuDialog>);
  insertItem(menu, L"トラックバー移動メニューの設定", &show<Dialog::MovementMenuDialog>);
  insertItem(menu, L"時間制御メニューの設定", &show<Dialog::MovementParamsMenuDialog>);
  insertItem(menu, L"プリセット色メニューの設定", &show<Dialog::PresetColorMenuDialog>);
  insertItem(menu, L"フォントメニューの設定", &show<Dialog::FontMenuDialog>);
  insertItem(menu, L"入力プラグインの設定", &show<Dialog::InputPluginDialog>);
  insertItem(menu, L"バックアップ履歴の設定", &showBackupDialog);
  insertItem(menu, L"キャッシュサイズの設定", &show<Dialog::CacheSizeDialog>);
  insertItem(menu, L"画面・色の設定", &show<Dialog::DislpayColorSettingDialog>);
  insertItem(menu, L"ログの設定", &show<Dialog::LogSettingDialog>);
  insertItem(menu, L"言語の設定", &show<Dialog::LanguageDialog>);
}

void SettingMenu::showBackupDialog() {
  // Without an edit service there is nothing to read or store, so the command does nothing.
  Edit::EditService* edit = System::Service<Edit::EditService>::get();
  if (!edit) return;
  Dialog::BackupDialog dialog(L"バックアップ履歴の設定");
  Dialog::DialogItemListBox* resume = addSwitch(dialog, L"編集レジューム", edit->editResume);
  Dialog::DialogItemListBox* backup = addSwitch(dialog, L"自動バックアップ", edit->autoBackup);
  // The last two arguments bound each value: 1 to 1000 minutes for the interval, and 1 to 50 for
  // both maximum counts.
  Dialog::DialogItemInteger* interval = dialog.addInteger(L"バックアップの間隔(分)", edit->autoBackupInterval, 1, 1000);
  Dialog::DialogItemInteger* backups = dialog.addInteger(L"バックアップファイルの最大数", edit->autoBackupFileMax, 1, 50);
  Dialog::DialogItemInteger* history = dialog.addInteger(L"ファイル履歴の最大数", edit->historyFileMax, 1, 50);
  // When create returns false, every setting is left untouched; the five values are only ever
  // stored together.
  if (!dialog.create(0)) return;
  edit->editResume = resume->index;
  edit->autoBackup = backup->index;
  edit->autoBackupInterval = interval->value;
  edit->autoBackupFileMax = backups->value;
  edit->historyFileMax = history->value;
  // This runs after all five fields are stored, so the service applies the new limits and interval
  // together.
  edit->applyHistorySettings();
}

}  // namespace Menu
