/*
 * Tests the main menu bar's Settings and Other menus through MainMenuFixture. Items are chosen as
 * command messages; DialogInput::whenShown callbacks read or set the modal dialog's controls, then
 * close it or press OK so the choice returns. The results are then checked on the services, files
 * and menus the dialogs change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "component/editor/menu/MainMenuTest.h"
#include "edit/EditService.h"
#include "edit/history/BackupHistory.h"
#include "platform/qt/DialogListView.h"
#include "plugin/input/InputPluginList.h"
#include "plugin/input/InputService.h"
#include "window/dialog/InputPluginSource.h"
#include "plugin/output/OutputService.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ImageBuffer.h"
#include "render/cache/CacheService.h"
#include "support/MediaFixtures.h"
#include "support/TestEnv.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Logger.h"
#include "system/Text.h"
#include "system/TranslateService.h"
#include "window/WindowService.h"

namespace {

using Platform::DialogInput;
using Kind = Platform::DialogControl::Kind;
// Top-menu positions passed to choose; position 0 is the File menu opened in the backup case.
constexpr int kSetting = 3;
constexpr int kEtc = 4;

class SettingMenuTest : public kvtest::MainMenuFixture {
 protected:
  // Scans the shortcut registry by name; command names take the form "menu:caption", as built
  // below.
  static bool isCommand(const std::wstring& name) {
    for (const auto& entry : shortcuts().entries)
      if (entry.name == name) return true;
    return false;
  }
};

// Every settings item shows its dialog modally under the item's caption, and is a keyboard command; the Other
// menu's items are not.
TEST_F(SettingMenuTest, EachSettingsItemShowsItsDialogUnderItsCaption) {
  const wchar_t* const captions[] = {
      L"ショートカットキーの設定", L"オブジェクト追加メニューの設定", L"トラックバー移動メニューの設定",
      L"時間制御メニューの設定",   L"プリセット色メニューの設定",     L"フォントメニューの設定",
      L"入力プラグインの設定",     L"バックアップ履歴の設定",         L"キャッシュサイズの設定",
      L"画面・色の設定",           L"ログの設定",                     L"言語の設定",
  };
  // The services that three of the dialogs edit.
  System::Service<System::Log::Logger>::acquire();
  System::Service<Translate::TranslateService>::acquire();
  Plugin::InputPluginList inputPlugins(System::Service<Plugin::InputService>::acquire());
  // The source is uninstalled before inputPlugins goes out of scope at the end of the case.
  Dialog::InputPluginSource::install(&inputPlugins);
  for (const wchar_t* caption : captions) {
    std::wstring title;
    // Closing inside the callback ends the modal dialog so choose returns; the title is read
    // first.
    DialogInput::whenShown([&](Platform::DialogWindow& window) {
      title = window.title();
      DialogInput::close(window);
    });
    choose(kSetting, caption);
    EXPECT_EQ(title, caption);
    EXPECT_TRUE(isCommand(std::wstring(L"設定:") + caption)) << System::wideToUtf8(caption);
  }
  Dialog::InputPluginSource::install(nullptr);
  System::Service<Plugin::InputService>::release();
  System::Service<Translate::TranslateService>::release();
  System::Service<System::Log::Logger>::release();
  for (const wchar_t* caption : {L"プラグイン情報", L"スクリプト情報", L"バージョン情報"})
    EXPECT_FALSE(isCommand(std::wstring(L"その他:") + caption)) << System::wideToUtf8(caption);
}

// Lowering the backup maximum deletes the oldest backups at once and shortens the File menu's list; lowering the
// history maximum shortens the recent list and deletes nothing; switching the automatic backup off stops its
// timer. Cancel changes nothing.
TEST_F(SettingMenuTest, TheBackupDialogTrimsTheListsAndStopsTheTimer) {
  Edit::EditService& service = edit();
  std::vector<std::wstring> backups, recent;
  // Names carry increasing stamps; the backup list later reads newest first, so index 9 is the
  // newest.
  for (int i = 0; i < 10; ++i) {
    backups.push_back(System::FileName::getExpandedPath(L"%Backup%/AutoBackup_2026121500000" + std::to_wstring(i) +
                                                        L".kvp2"));
    kvtest::writeFile(System::wideToUtf8(backups.back()), "x");
  }
  for (int i = 0; i < 5; ++i) {
    recent.push_back(appData(L"recent" + std::to_wstring(i) + L".kvp2"));
    kvtest::writeFile(System::wideToUtf8(recent.back()), "x");
  }
  service.autoBackup = 1;
  service.autoBackupFileMax = 10;
  service.historyFileMax = 5;
  service.projectHistory->files = recent;
  // The settings are applied and the backups loaded, so the lists and the timer start from ten
  // backups, five recent files and automatic backup on.
  service.applyHistorySettings();
  service.backupHistory->load();
  auto* backupList = static_cast<Edit::BackupHistory*>(service.backupHistory.get());
  ASSERT_EQ(backupList->getFileList().size(), 10u);
  ASSERT_TRUE(backupList->isTimerRunning());

  // Closing without OK must leave the ten backups and the running timer as they were.
  DialogInput::whenShown([](Platform::DialogWindow& window) { DialogInput::close(window); });
  choose(kSetting, L"バックアップ履歴の設定");
  EXPECT_EQ(backupList->getFileList().size(), 10u);
  EXPECT_TRUE(backupList->isTimerRunning());

  std::vector<int> shownChoices;
  DialogInput::whenShown([&](Platform::DialogWindow& window) {
    const auto lists = controlsOf(window, Kind::ListBox);
    const auto edits = controlsOf(window, Kind::Edit);
    ASSERT_EQ(lists.size(), 2u);
    ASSERT_EQ(edits.size(), 3u);
    for (auto* list : lists) shownChoices.push_back(list->currentIndex());
    // The second list set to 0 switches automatic backup off. The edits set the backup maximum to
    // 3 and the history maximum to 2.
    lists[1]->setCurrentIndex(0);
    edits[1]->setText(L"3");
    edits[2]->setText(L"2");
    ok(window);
  });
  choose(kSetting, L"バックアップ履歴の設定");
  // The second list opens on 1, reflecting autoBackup = 1.
  EXPECT_EQ(shownChoices, (std::vector<int>{service.editResume, 1}));
  EXPECT_EQ(service.autoBackup, 0);
  EXPECT_FALSE(backupList->isTimerRunning());
  EXPECT_EQ(backupList->getFileList(), (std::vector<std::wstring>{backups[9], backups[8], backups[7]}));
  // Lowering the maximum from 10 to 3 deletes backups 0 to 6 on disk and keeps 7 to 9.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(System::File::exists(backups[i]), i >= 7) << i;
  EXPECT_EQ(service.projectHistory->getFileList(), (std::vector<std::wstring>{recent[0], recent[1]}));
  // Shortening the recent list to two entries deletes no file.
  for (const auto& path : recent) EXPECT_TRUE(System::File::exists(path));

  const Lines lines = open(0);
  const auto sub = std::find(lines.begin(), lines.end(), "バックアップしたプロジェクト >");
  ASSERT_NE(sub, lines.end());
  // The header is followed by three entries, so the fourth line after it is the separator.
  EXPECT_EQ(*(sub + 4), "-");  // three entries
}

// The plug-in list has one row per plug-in with an information text (the built-in writers have none); the
// version box names the product.
TEST_F(SettingMenuTest, TheOtherMenuListsPluginsAndTellsTheVersion) {
  // The one input plug-in that yields a row; the built-in output writers add none.
  ASSERT_TRUE(kvtest::installTestInputPlugin());
  System::Service<Plugin::InputService>::acquire();
  System::Service<Plugin::OutputService>::acquire();
  std::vector<std::wstring> title;
  std::vector<std::vector<std::wstring>> rows;
  DialogInput::whenShown([&](Platform::DialogWindow& window) {
    title.push_back(window.title());
    // Rows are read from any list view in the dialog, column 0 and column 1 by each row's
    // parameter.
    for (const auto& control : window.controls())
      if (auto* list = dynamic_cast<Platform::DialogListView*>(control.get()))
        for (int row = 0; row < list->rowCount(); ++row)
          rows.push_back({list->cellText(list->rowParam(row), 0), list->cellText(list->rowParam(row), 1)});
    DialogInput::close(window);
  });
  choose(kEtc, L"プラグイン情報");
  System::Service<Plugin::OutputService>::release();
  System::Service<Plugin::InputService>::release();
  EXPECT_EQ(title, std::vector<std::wstring>{L"プラグイン情報"});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_FALSE(rows[0][0].empty());
  EXPECT_EQ(rows[0][1], L"入力プラグイン");

  choose(kEtc, L"バージョン情報");
  // The version text is shown as a box the prompt records; boxes() also clears the record.
  const std::vector<std::wstring> shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find(Window::WindowService::kTitle), std::wstring::npos);
}

// A new YUV input conversion drops the pictures the image cache holds (a frame converted on the CPU keeps the
// matrix it was made with), so the preview shows every movie by the new one; choosing the same one keeps them.
TEST_F(SettingMenuTest, ANewInputConversionDropsTheConvertedPictures) {
  auto& caches = System::Service<Cache::CacheService>::acquire();
  Media::Direct3DSettings& settings = System::Service<Media::Direct3DService>::get()->settings;
  settings.inputYUVColorSpace = 0;
  auto picture = std::make_shared<Media::ImageBuffer>();
  const struct {
    int choice;
    size_t kept;
  } cases[] = {{0, 1}, {2, 0}, {1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    // The picture is stored again on every pass, so the count reflects that pass's choice alone.
    caches.imageCache->store().put(Cache::ImageCacheKey{{L"movie.mp4", 3}}, picture, 1);
    DialogInput::whenShown([&](Platform::DialogWindow& window) {
      const auto lists = controlsOf(window, Kind::ListBox);
      ASSERT_EQ(lists.size(), 3u);
      lists[1]->setCurrentIndex(c.choice);  // "YUV入力変換"
      ok(window);
    });
    choose(kSetting, L"画面・色の設定");
    EXPECT_EQ(settings.inputYUVColorSpace, c.choice);
    EXPECT_EQ(caches.imageCache->store().entryCount(), c.kept);
  }
  // The setting is restored for the cases that follow.
  settings.inputYUVColorSpace = 0;
  System::Service<Cache::CacheService>::release();
}

}  // namespace
