#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "SettingTestSupport.h"
#include "component/setting/EffectSettingHeader.h"
#include "component/setting/SettingHeader.h"
#include "component/setting/SettingHeaderGaugeControl.h"
#include "component/setting/item/EffectItemNumberControl.h"
#include "edit/EditCommand.h"
#include "effects/anchor/AnchorEffectBase.h"
#include "window/StyleMetrics.h"
#include "component/setting/item/EffectItemControlTable.h"
#include "component/setting/item/EffectItemPlaceholderControl.h"
#include "system/Text.h"

namespace {

using kvtest::names::kPicture;
using kvtest::names::kShift;
using kvtest::names::kTone;

class SettingComponentTest : public kvtest::SettingFixture {
 protected:
  // Each block as its title and its controls' item labels, "(placeholder)" marking rows not editable yet.
  static std::vector<std::string> blockLines() {
    std::vector<std::string> lines;
    for (const auto& block : window().blocks) {
      std::string line = System::wideToUtf8(block->header->title->text) + ":";
      for (const auto& control : block->itemControls) {
        line += " " + System::wideToUtf8(control->getItem()->label);
        if (dynamic_cast<Component::EffectItemPlaceholderControl*>(control.get())) line += "(placeholder)";
      }
      lines.push_back(line);
    }
    return lines;
  }
};

}  // namespace

TEST_F(SettingComponentTest, FocusingAnObjectBuildsOneBlockPerEffectWithOneControlPerItem) {
  const auto object = add(kPicture, 0, 0, 99);
  addFilter(object, kShift);
  addFilter(object, kTone);
  edit().setFocusObject(object);

  ASSERT_EQ(window().target, object);
  // The input shares its block with its output, whose items come first; hidden items have no row; items whose
  // control is not built yet say so.
  const std::vector<std::string> expected = {
      "テスト画像 [標準描画]: X Y Z 中心X 中心Y 中心Z X軸回転 Y軸回転 Z軸回転 拡大率 縦横比 透明度 "
      "合成モード(placeholder) X Y 反転 左 右 押す 回数 色(placeholder) ファイル(placeholder)",
      "テストずらし: 強さ 有効",
      "テスト色調: 強さ 有効",
  };
  EXPECT_EQ(blockLines(), expected);

  // Blocks stack without gaps below the header; the window knows their total height.
  int32_t y = window().blocks.front()->fullRect.top;
  EXPECT_EQ(y, window().pixelRect.top + window().headerHeight);
  for (const auto& block : window().blocks) {
    EXPECT_EQ(block->fullRect.top, y);
    y += block->fullRect.height;
  }
  EXPECT_EQ(window().totalHeight, y - window().blocks.front()->fullRect.top);

  // Showing the shown object again keeps the blocks; no object empties the window.
  const auto* first = window().blocks.front().get();
  EXPECT_FALSE(window().setTargetObject(object));
  EXPECT_EQ(window().blocks.front().get(), first);
  edit().setFocusObject(nullptr);
  EXPECT_TRUE(window().blocks.empty());
  EXPECT_EQ(window().target, nullptr);
}

TEST_F(SettingComponentTest, AFocusedObjectTakenAwayByUndoEmptiesTheWindow) {
  const auto object = Edit::EditCommand::createObject(kPicture, 0, 0);
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(window().target, object);  // a new object is focused
  ASSERT_FALSE(window().blocks.empty());
  undo().undo();
  EXPECT_EQ(object->layer, -1);
  EXPECT_EQ(window().target, nullptr);
  EXPECT_TRUE(window().blocks.empty());
  EXPECT_EQ(window().header->gauge->gaugeObject, nullptr);
  // Redo brings it back into the scene, not into focus.
  undo().redo();
  EXPECT_EQ(window().target, nullptr);
  window().procPaint();
}

TEST_F(SettingComponentTest, TheOptionsRebuildTheControlsAndTheModeIsAnnounced) {
  const auto object = add(kPicture, 0, 0, 99);
  {
    Edit::UpdateSection section = edit().beginUpdateSection();
    object->addSection(50, nullptr);
  }
  edit().setFocusObject(object);
  auto& x = dynamic_cast<kvtest::Picture&>(*object->effects.front()).x;
  int announced = 0;
  edit().getEventService().objectUpdateListeners.push_back(
      [&](std::shared_ptr<Edit::Object>& changed) { announced += changed ? 0 : 1; });
  const auto choose = [&](const std::wstring& path) {
    prompt.chooseMenuItem = [path](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, path); };
    const auto [cx, cy] = centre(*window().header);
    input->move(cx, cy);
    edit().setFocusObject(nullptr);
    input->click(cx, cy, Platform::WindowInput::Right);  // the header's menu without a target: the options
    edit().setFocusObject(object);
  };
  choose(L"オプション/区間表示/区間表示しない");
  EXPECT_EQ(window().sectionViewMode, 0);
  EXPECT_EQ(announced, 1);
  EXPECT_FALSE(control<Component::EffectItemNumberControl>(x)->secondSlider->visible);
  choose(L"オプション/スライダーの増減ボタンを表示");
  EXPECT_EQ(window().sliderButtonHidden, 1);
  EXPECT_TRUE(control<Component::EffectItemNumberControl>(x)->firstSlider->hideButtons);
  choose(L"オプション/スライド時にマウスを移動しない");
  EXPECT_EQ(window().slideMouseHidden, 1);
  EXPECT_TRUE(control<Component::EffectItemNumberControl>(x)->firstSlider->hideMouseWhileDragging);
  EXPECT_EQ(announced, 1);  // only the mode is announced
}

TEST_F(SettingComponentTest, TheWheelAndARightDragScrollTheBlocks) {
  const auto object = add(kPicture, 0, 0, 99);
  for (int i = 0; i < 12; ++i) addFilter(object, i % 2 ? kShift : kTone);
  edit().setFocusObject(object);
  ASSERT_GT(window().totalHeight, window().pixelRect.height);
  const int32_t top = window().blocks.front()->fullRect.top;
  const auto [x, y] = centre(*window().blocks.front());
  input->move(x, y);
  input->wheel(x, y, -120);
  const int32_t step = 2 * Window::StyleMetrics::settingItemRowHeight;
  EXPECT_EQ(window().blockArea->scrollY, step);
  EXPECT_EQ(window().blocks.front()->fullRect.top, top - step);
  // The content follows a right-button drag.
  input->press(x, y, Platform::WindowInput::Right);
  for (int d = 10; d <= 100; d += 10) input->move(x, y - d);
  input->release(x, y - 100, Platform::WindowInput::Right);
  EXPECT_EQ(window().blockArea->scrollY, step + 100);
  EXPECT_TRUE(prompt.menus.empty());  // a drag opens no context menu
  // The scroll stops a margin below the last block.
  window().scrollTo(1000000);
  const auto& last = *window().blocks.back();
  EXPECT_LT(last.fullRect.top + last.fullRect.height, window().pixelRect.top + window().pixelRect.height);
  // A new target starts at the top.
  edit().setFocusObject(nullptr);
  edit().setFocusObject(object);
  EXPECT_EQ(window().blockArea->scrollY, 0);
}

TEST_F(SettingComponentTest, RefreshingAtAFrameShowsItsPointAndAnnouncesANewNearestPoint) {
  const auto object = add(kPicture, 0, 0, 99);
  {
    Edit::UpdateSection section = edit().beginUpdateSection();
    object->addSection(50, nullptr);
  }
  edit().setCurrentFrame(10);
  edit().setFocusObject(object);
  std::vector<int> sections;
  edit().getEventService().settingSectionListeners.push_back([&](int point) { sections.push_back(point); });
  // A point picked in the preview is shown through the anchors' hook; other objects' points are not.
  const auto& anchors = Effect::AnchorEffectBase::hooks();
  anchors.showSettingFrame(object, 60);
  anchors.showSettingFrame(add(kPicture, 1, 0, 99), 99);
  window().refresh(62);
  window().refresh(90);
  EXPECT_EQ(sections, (std::vector<int>{1, 2}));
  EXPECT_EQ(window().shownPoint, 1);  // both ends of the second section are shown
  EXPECT_EQ(scene().cursorFrame, 10);  // the cursor does not move
  EXPECT_EQ(window().header->gauge->cursorFrame, 10);
  // The anchors of the shown object mark the point the window edits.
  EXPECT_EQ(anchors.settingPoint(*object), 1);
  EXPECT_EQ(anchors.settingPoint(*scene().getSceneLayer(1).objects.front()), -1);
}
