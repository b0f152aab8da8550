/*
 * Checks the settings dialogs end to end. Each test sets the service or stored value the dialog
 * reads, scripts the shown window through DialogInput::whenShown, and runs show or create. It then
 * checks what was written back. Services acquired in a test are released at its end, so the next
 * test starts with fresh ones.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/qt/DialogInput.h"
#include "platform/qt/DialogListView.h"
#include "platform/qt/DialogWindow.h"
#include "platform/qt/NativeMenu.h"
#include "platform/qt/VirtualKey.h"
#include "support/DialogDriver.h"
#include "support/TestEnv.h"
#include "system/Config.h"
#include "system/FileName.h"
#include "system/Logger.h"
#include "system/Service.h"
#include "system/Text.h"
#include "system/TranslateService.h"
#include "window/ToolTips.h"
#include "window/WindowTest.h"
#include "window/dialog/CacheSizeDialog.h"
#include "window/dialog/DialogItemInteger.h"
#include "window/dialog/DialogItemKeyCode.h"
#include "window/dialog/DialogItemListBox.h"
#include "window/dialog/DialogItemNumber.h"
#include "window/dialog/FrameLengthDialog.h"
#include "window/dialog/LanguageDialog.h"
#include "window/dialog/LogSettingDialog.h"
#include "window/dialog/SceneDialog.h"
#include "window/dialog/ShortcutKeyDialog.h"
#include "window/menu/Shortcut.h"

using Platform::DialogInput;
using Key = Platform::VirtualKey;
using Kind = Platform::DialogControl::Kind;

namespace {

class SettingsDialogsTest : public kvtest::WindowFixture {
 protected:
  // Returns the controls of one kind in the window's order, which the tests index as fields 0, 1,
  // 2.
  static std::vector<Platform::DialogControl*> controls(Platform::DialogWindow& window, Kind kind) {
    return kvtest::dialogControls(window, kind);
  }
  static void ok(Platform::DialogWindow& window) { kvtest::clickDialogOk(window); }
};

}  // namespace

TEST_F(SettingsDialogsTest, TheLogDialogShowsAndStoresLevels) {
  auto& logger = System::Service<System::Log::Logger>::acquire();
  logger.viewLogLevel = 0;
  // 9 matches no entry of the level list, so that list shows index -1.
  logger.fileLogLevel = 9;  // outside the list
  logger.debuggerLogLevel = 2;
  std::vector<int> shown;
  DialogInput::whenShown([&](Platform::DialogWindow& window) {
    auto lists = controls(window, Kind::ListBox);
    ASSERT_EQ(lists.size(), 3u);
    for (auto* list : lists) shown.push_back(list->currentIndex());
    EXPECT_EQ(lists[0]->stringAt(0), L"NONE");
    // Only the third list changes. The file level has no selection, so OK leaves it at 9.
    lists[2]->setCurrentIndex(0);
    controls(window, Kind::Edit)[0]->setText(L"300");
    ok(window);
  });
  ASSERT_TRUE(Dialog::LogSettingDialog().show());
  EXPECT_EQ(shown, (std::vector<int>{0, -1, 2}));
  EXPECT_EQ(logger.viewLogLevel, 0);
  EXPECT_EQ(logger.fileLogLevel, 9);  // no entry picked: unchanged
  EXPECT_EQ(logger.debuggerLogLevel, 0);
  EXPECT_EQ(logger.maxViewLine, 300);
  System::Service<System::Log::Logger>::release();
}

TEST_F(SettingsDialogsTest, ChoosingDefaultStoresAnEmptyLanguage) {
  // A language file with just a [Dialog] section makes English a listed language.
  kvtest::writeFile(System::wideToUtf8(System::FileName::getExpandedPath(L"%Language%/English.kvl2")),
                    "[Dialog]\r\n");
  auto& translate = System::Service<Translate::TranslateService>::acquire();
  translate.language = L"English";
  bool hadOk = false;
  int selected = -1;
  DialogInput::whenShown([&](Platform::DialogWindow& window) {
    auto lists = controls(window, Kind::ListBox);
    // English is at index 1; index 0 is the default entry, which stores an empty language.
    selected = lists[0]->currentIndex();
    hadOk = !controls(window, Kind::Button).empty();
    lists[0]->setCurrentIndex(0);
    ok(window);
  });
  ASSERT_TRUE(Dialog::LanguageDialog().show());
  EXPECT_TRUE(hadOk);  // one item, yet "OK" shows
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(translate.language, L"");
  System::Service<Translate::TranslateService>::release();
}

TEST_F(SettingsDialogsTest, CacheSizesAreCheckedAgainstTheInstalledMemoryAndStored) {
  // The upper bound of the cache checks is the installed memory, or 16384 when that is not
  // positive, as the expected tip shows.
  const int memory = System::Service<Setting::SettingService>::get()->metrics().installedMemory;
  std::wstring tip;
  DialogInput::whenShown([&](Platform::DialogWindow& window) {
    auto edits = controls(window, Kind::Edit);
    ASSERT_EQ(edits.size(), 4u);
    EXPECT_EQ(edits[0]->text(), L"768");
    // 99 is below the minimum of 100, so OK is refused with the range tip and the dialog stays
    // open.
    edits[0]->setText(L"99");
    ok(window);
    tip = Window::ToolTips::text();
    edits[0]->setText(L"1024");
    edits[3]->setText(L"250");
    ok(window);
  });
  ASSERT_TRUE(Dialog::CacheSizeDialog().show());
  EXPECT_EQ(tip, L"値が不正です (100 - " + std::to_wstring(memory > 0 ? memory : 16384) + L")");
  System::IniFile& store = *System::Config::mainStore();
  EXPECT_EQ(store.getValue("Cache", "ImageCacheSize").toInt(), 1024);
  EXPECT_EQ(store.getValue("Player", "BufferTime").toInt(), 250);
  // Fields that were not edited keep their values: FileHandleMax stays 20.
  EXPECT_EQ(store.getValue("Input", "FileHandleMax").toInt(), 20);
}

TEST_F(SettingsDialogsTest, TheFrameLengthFieldsFollowEachOther) {
  // A rate of 30000 / 1001, about 29.97 frames a second.
  Dialog::FrameLengthDialog dialog(L"指定時間に移動", 30000, 1001);
  dialog.addItems(0);
  std::vector<std::wstring> seen;
  DialogInput::whenShown([&](Platform::DialogWindow& window) {
    EXPECT_TRUE(controls(window, Kind::Button).empty());  // no "OK": Enter confirms
    dialog.framesItem->control->setText(L"30");
    // 30 frames × 1001 / 30000 = 1.001 seconds.
    seen.push_back(dialog.secondsItem->control->text());
    dialog.secondsItem->control->setText(L"2");
    // 2 seconds × 30000 / 1001 ≈ 59.94, shown as 60 frames.
    seen.push_back(dialog.framesItem->control->text());
    dialog.secondsItem->control->setText(L"x");
    // A seconds value that cannot be read empties the frames field.
    seen.push_back(dialog.framesItem->control->text());
    dialog.framesItem->control->setText(L"45");
    // Enter confirms the 45 typed last into the frames field.
    DialogInput::key(window, Key::Return);
  });
  int32_t frames = 0;
  ASSERT_TRUE(dialog.show(frames));
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"1.001", L"60", L""}));
  EXPECT_EQ(frames, 45);
}

TEST_F(SettingsDialogsTest, ASceneDialogForANewProjectHasNoNameRow) {
  Dialog::SceneDialog dialog(L"プロジェクトを作成");
  int32_t width = 1280, height = 720, sampling = 44100;
  Edit::FrameRate::Ratio rate{30000, 1001};
  size_t rows = 0;
  DialogInput::whenShown([&](Platform::DialogWindow& window) {
    // With nullptr as its first argument the dialog has three items and no name row.
    rows = dialog.items.size();
    auto edits = controls(window, Kind::Edit);
    ASSERT_EQ(edits.size(), 4u);  // width, height, rate, sampling
    edits[1]->setText(L"1080");
    // A whole rate of 25 is stored as 25 / 1.
    edits[2]->setText(L"25");
    ok(window);
  });
  ASSERT_TRUE(dialog.show(nullptr, &width, &height, &rate, &sampling));
  EXPECT_EQ(rows, 3u);
  EXPECT_EQ(height, 1080);
  EXPECT_EQ(rate.rate, 25);
  EXPECT_EQ(rate.scale, 1);
}

TEST_F(SettingsDialogsTest, TheKeyFieldCapturesKeysWithModifiers) {
  Dialog::DialogTemplate dialog(L"Key");
  auto* key = dialog.addItem(std::make_unique<Dialog::DialogItemKeyCode>(L"キー", 0));
  // A second item makes the dialog show OK, which ok() clicks at the end.
  dialog.addItemText(L"", false);
  std::wstring cue, afterFocus, named;
  int32_t unnamed = -1;
  DialogInput::whenShown([&](Platform::DialogWindow& window) {
    cue = key->control->placeholder();
    // Ctrl+Shift+A is named "Ctrl+Shift+A" and stored as 0x6041.
    DialogInput::key(*key->control, 'A', L"\x01", DialogInput::Control | DialogInput::Shift);
    named = key->control->text();
    DialogInput::key(*key->control, Key::Shift, L"", DialogInput::Shift);  // a modifier alone changes nothing
    EXPECT_EQ(key->code, 0x6041);
    DialogInput::key(*key->control, 0x14);  // Caps Lock: a key without a name
    // A key without a name stores 0.
    unnamed = key->code;
    DialogInput::key(*key->control, Key::Tab, L"\t");  // Tab is captured, not a focus move
    EXPECT_TRUE(key->control->hasFocus());
    DialogInput::key(*key->control, Key::Return, L"\r");  // Enter too: it never reaches the dialog
    ok(window);
  });
  ASSERT_TRUE(dialog.create(0));
  EXPECT_EQ(cue, L"キーを入力してください");
  EXPECT_EQ(named, L"Ctrl+Shift+A");
  EXPECT_EQ(unnamed, 0);
  // The captured Return is the last key, so the code ends at 13.
  EXPECT_EQ(key->code, 13);
}

TEST_F(SettingsDialogsTest, ResettingAShortcutThenCancellingChangesNothing) {
  auto& shortcuts = System::Service<Window::Shortcut>::acquire();
  std::unique_ptr<Platform::NativeMenu> menu = Platform::NativeMenu::createPopup();
  menu->insertItem(-1, 40000, L"Save");
  shortcuts.registerCommand(L"File:Save", 0x4053, menu.get(), 40000);
  // The entry now differs from its default 0x4053 before the dialog opens.
  shortcuts.entries.back().code = 0x4054;  // the user changed it
  prompt.chooseMenuItem = [](Platform::NativeMenu& m) { return kvtest::menuItemId(m, L"ショートカットキーを標準に戻す"); };
  auto rightClickFirstRow = [&](Platform::DialogWindow& window, bool confirm) {
    for (const auto& control : window.controls()) {
      if (auto* list = dynamic_cast<Platform::DialogListView*>(control.get())) {
        int x = 0, y = 0;
        DialogInput::cellCentre(*list, 0, 0, x, y);
        DialogInput::mouse(*list, DialogInput::Mouse::RightDown, x, y);
        DialogInput::mouse(*list, DialogInput::Mouse::RightUp, x, y);
        // After the reset, the row shows the default Ctrl+S, even in the run that is then
        // cancelled.
        EXPECT_EQ(list->cellText(list->rowParam(0), 1), L"Ctrl+S");
      }
    }
    if (confirm) ok(window);
    else DialogInput::key(window, Key::Escape);
  };
  DialogInput::whenShown([&](Platform::DialogWindow& window) { rightClickFirstRow(window, false); });
  EXPECT_FALSE(Dialog::ShortcutKeyDialog().show());
  // Cancelling keeps the user's 0x4054.
  EXPECT_EQ(shortcuts.entries.back().code, 0x4054);
  DialogInput::whenShown([&](Platform::DialogWindow& window) { rightClickFirstRow(window, true); });
  ASSERT_TRUE(Dialog::ShortcutKeyDialog().show());
  EXPECT_EQ(shortcuts.entries.back().code, 0x4053);
  std::wstring caption;
  menu->itemText(40000, caption);
  // Confirming also rewrites the menu item's caption, with the shortcut after a tab.
  EXPECT_EQ(caption, L"Save\tCtrl+S");
  System::Service<Window::Shortcut>::release();
}
