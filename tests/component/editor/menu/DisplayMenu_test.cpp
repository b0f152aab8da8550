#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "component/editor/menu/MainMenuTest.h"
#include "component/editor/PreviewEditComponent.h"
#include "edit/EditCommand.h"
#include "edit/ModelSnapshot.h"
#include "media/audio/XAudio2Service.h"
#include "render/player/PlayerService.h"
#include "system/SettingService.h"
#include "render/RenderService.h"
#include "support/TestEnv.h"
#include "system/Text.h"

namespace {

constexpr int kDisplay = 2;

class DisplayMenuTest : public kvtest::MainMenuFixture {
 protected:
  static bool shows(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  static Render::RenderVideoWorker& video() { return Render::RenderService::Get().videoWorker; }
  void press(int key) {
    input->keyDown(key);
    input->keyUp(key);
  }
};

// The windows are listed with a check while visible; choosing one hides or shows it. The explorer sub-menu is
// there even without explorers.
TEST_F(DisplayMenuTest, WindowItemsToggleTheirWindowsAndFollowTheirVisibility) {
  Lines lines = open(kDisplay);
  ASSERT_TRUE(shows(lines, "レイヤー編集 [checked]"));
  const auto sub = std::find(lines.begin(), lines.end(), "メディアエクスプローラー >");
  ASSERT_NE(sub, lines.end());
  EXPECT_EQ(*(sub + 1), "-");  // empty: the separator after it follows at once

  choose(kDisplay, L"レイヤー編集");
  EXPECT_TRUE(timeline->isHidden());
  EXPECT_TRUE(shows(open(kDisplay), "レイヤー編集"));
  choose(kDisplay, L"レイヤー編集");
  EXPECT_FALSE(timeline->isHidden());
  EXPECT_TRUE(shows(open(kDisplay), "レイヤー編集 [checked]"));
}

// The timeline zoom steps through the zoom table from the mouse and from the default keys, stays at the table's
// ends, and a value outside the table zooms out to the first entry.
TEST_F(DisplayMenuTest, TimelineZoomStepsThroughTheTable) {
  struct Case {
    int32_t from;
    const wchar_t* item;  // or the key when null
    int key;
    int32_t to;
  };
  const Case cases[] = {
      {10000, L"レイヤー編集の拡大表示/ズームイン", 0, 15000},
      {10000, L"レイヤー編集の拡大表示/ズームアウト", 0, 7500},
      {10000, nullptr, 0xDE, 15000},
      {10000, nullptr, 0xDC, 7500},
      {100000, L"レイヤー編集の拡大表示/ズームイン", 0, 100000},
      {20, L"レイヤー編集の拡大表示/ズームアウト", 0, 20},
      {12345, L"レイヤー編集の拡大表示/ズームアウト", 0, 20},
  };
  for (const Case& c : cases) {
    scene().zoom.value = c.from;  // past the validation, as a hand-edited project may hold
    if (c.item) {
      choose(kDisplay, c.item);
    } else {
      press(c.key);
    }
    EXPECT_EQ(scene().zoom.value, c.to) << c.from << " " << c.key;
  }
}

// Each view switch flips its setting and its check mark; none touches the project or its undo.
TEST_F(DisplayMenuTest, ViewSwitchesFlipTheirSettingsAndCheckMarks) {
  struct Case {
    const char* item;
    std::function<bool()> on;
  };
  const Case cases[] = {
      {"グリッド(BPM)の表示", [this] { return timeline->tempoGridShown != 0; }},
      {"グリッド(カメラ制御)の表示", [] { return video().cameraGrid != 0; }},
      {"編集視点(カメラ制御)表示", [] { return video().cameraFreeView != 0; }},
      {"クリッピングオブジェクトの視覚化", [] { return video().visibleClippingObject != 0; }},
  };
  const std::string before = kvtest::snapshot(scene());
  for (const Case& c : cases) {
    for (int round = 0; round < 2; ++round) {
      const bool was = c.on();
      choose(kDisplay, System::utf8ToWide(c.item));
      EXPECT_NE(c.on(), was) << c.item;
      EXPECT_TRUE(shows(open(kDisplay), std::string(c.item) + (c.on() ? " [checked]" : ""))) << c.item;
    }
  }
  EXPECT_EQ(kvtest::snapshot(scene()), before);
  EXPECT_EQ(scene().undoHistory.getStepCount(), 0);
}

// A key stored in keyboard.ini runs its command, and its name shows in the caption; an entry naming no command
// is passed over, and the project stays as it was.
TEST_F(DisplayMenuTest, AKeyFromKeyboardIniRunsItsCommand) {
  kvtest::writeFile(System::wideToUtf8(appData(L"keyboard.ini")),
                    "[shortcut.0]\r\nname=表示:この名前の項目はない\r\ncode=72\r\n"
                    "[shortcut.1]\r\nname=表示:グリッド(カメラ制御)の表示\r\ncode=71\r\n");
  const std::string before = kvtest::snapshot(scene());
  shortcuts().load();
  windows().rebuildMenus();
  EXPECT_TRUE(shows(open(kDisplay), "グリッド(カメラ制御)の表示 | G [checked]"));
  const int grid = video().cameraGrid;
  press('G');
  EXPECT_NE(video().cameraGrid, grid);
  press('H');
  EXPECT_EQ(kvtest::snapshot(scene()), before);
}

// With the preview window and the player, made before the menus as the program makes them, and a zoom list
// holding an empty and a negative entry.
class DisplayPreviewTest : public DisplayMenuTest {
 protected:
  void beforeMenus() override {
    System::Service<Setting::SettingService>::get()->getSystemStore().getValue("Config", "PreviewZoom").text =
        "0,50,100,,-5,200";
    System::Service<Media::XAudio2Service>::acquire();
    player = &System::Service<Render::PlayerService>::acquire();
    preview = &System::Service<Component::PreviewEditComponent>::acquire();
  }
  void TearDown() override {
    player->stop();
    Platform::WindowInput::processEvents();
    System::Service<Menu::MenuSet>::release();  // before the windows its items point at
    menus = nullptr;
    System::Service<Component::PreviewEditComponent>::release();
    System::Service<Render::PlayerService>::release();
    System::Service<Media::XAudio2Service>::release();
    DisplayMenuTest::TearDown();
  }
  static int commandsNamed(const std::wstring& name) {
    return static_cast<int>(std::count_if(shortcuts().entries.begin(), shortcuts().entries.end(),
                                          [&](const auto& entry) { return entry.name == name; }));
  }

  Render::PlayerService* player = nullptr;
  Component::PreviewEditComponent* preview = nullptr;
};

// The zoom list gives one item per usable entry; each sets the preview's zoom. The zoom pair steps along the list
// from the mouse and from the numeric keypad, under names of its own; the timeline's pair keeps the plain names.
TEST_F(DisplayPreviewTest, PreviewZoomItemsZoomThePreview) {
  const Lines lines = open(kDisplay);
  const auto sub = std::find(lines.begin(), lines.end(), "プレビュー編集の拡大表示 >");
  ASSERT_NE(sub, lines.end());
  EXPECT_EQ(Lines(sub + 1, sub + 8), (Lines{"  WindowSize", "  50%", "  100%", "  200%", "  -",
                                            "  ズームイン | + (NumPad)", "  ズームアウト | - (NumPad)"}));
  choose(kDisplay, L"プレビュー編集の拡大表示/50%");
  EXPECT_EQ(preview->displayZoom, 50);
  choose(kDisplay, L"プレビュー編集の拡大表示/ズームイン");
  EXPECT_EQ(preview->displayZoom, 100);
  press(0x6B);  // + on the numeric keypad
  EXPECT_EQ(preview->displayZoom, 200);
  press(0x6D);  // - on the numeric keypad
  EXPECT_EQ(preview->displayZoom, 100);
  choose(kDisplay, L"プレビュー編集の拡大表示/WindowSize");
  EXPECT_EQ(preview->displayZoom, 0);

  EXPECT_EQ(commandsNamed(L"表示:プレビュー編集のズームイン"), 1);
  EXPECT_EQ(commandsNamed(L"表示:プレビュー編集のズームアウト"), 1);
  EXPECT_EQ(commandsNamed(L"表示:ズームイン"), 1);
  EXPECT_EQ(commandsNamed(L"表示:ズームアウト"), 1);
}

// Space plays the scene from the cursor and stops it while it plays.
TEST_F(DisplayPreviewTest, SpacePlaysAndStops) {
  Edit::EditCommand::createObject(L"図形", 0, 0);
  press(0x20);
  EXPECT_TRUE(player->isPlaying());
  press(0x20);
  EXPECT_FALSE(player->isPlaying());
}

}  // namespace
