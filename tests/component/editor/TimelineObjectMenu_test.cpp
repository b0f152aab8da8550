#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "component/editor/TimelineTest.h"
#include "edit/EditCommand.h"
#include "edit/Layer.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "platform/qt/VirtualKey.h"

namespace {

using kvtest::names::kImage;
using kvtest::names::kText;
using Input = Platform::WindowInput;
using Lines = std::vector<std::string>;

class TimelineObjectMenuTest : public kvtest::TimelineFixture {
 protected:
  // A right click at a point (Ctrl held when asked) that chooses the item at a path of captions (none: the menu
  // closes without a choice); returns the menu's top-level lines up to its window part.
  Lines rightClick(int x, int y, const std::wstring& choice = {}, int modifiers = Input::None) {
    prompt.chooseMenuItem = [&](Platform::NativeMenu& menu) {
      selectedInMenu = scene().selection.objects.size();
      return choice.empty() ? 0 : kvtest::menuItemId(menu, choice);
    };
    input->move(x, y, modifiers);
    input->press(x, y, Input::Right, modifiers);
    input->release(x, y, Input::Right, modifiers);
    prompt.chooseMenuItem = nullptr;
    Lines top;
    if (prompt.menus.empty()) return top;
    for (const std::string& line : prompt.menus.back()) {
      if (line.rfind("  ", 0) == 0) continue;
      top.push_back(line);
    }
    // The window's own part starts at its option items; what comes before ends with a separator.
    const auto window = std::find_if(top.begin(), top.end(), [](const std::string& line) {
      return line.rfind("グリッド", 0) == 0 || line.rfind("ウィンドウ配置", 0) == 0;
    });
    top.erase(window, top.end());
    return top;
  }
  size_t selectedInMenu = 0;
};

const Lines kShortMenu = {"オブジェクトを追加 >", "フィルタ効果を追加 >", "-", "貼り付け [grey]", "空のフレームを挿入", "-"};

TEST_F(TimelineObjectMenuTest, OnEmptySpaceTheChosenObjectIsAddedAtTheSnappedFrameOfTheLayer) {
  add(kImage, 0, 100, 199);
  // 5 frames short of the image's end + 1, within the 8-pixel snap: the frame is 200 whatever the move snap.
  edit().layerObjectMoveSnap = 0;
  EXPECT_EQ(rightClick(xAt(195), yAt(2), L"オブジェクトを追加/テキスト"), kShortMenu);
  ASSERT_EQ(scene().getSceneLayer(2).objects.size(), 1u);
  const std::shared_ptr<Edit::Object> made = scene().getSceneLayer(2).objects[0];
  EXPECT_EQ(made->effects.front()->name, std::wstring(kText));
  EXPECT_EQ(made->start, 200);
  EXPECT_EQ(undo().history->getStepCount(), 2);

  // The frame marker shows in the middle of the frame's cell while the menu is open, and is gone after it.
  const int x = xAt(150) + static_cast<int>(timeline->view().cellCentre(150) - timeline->view().xOf(150));
  const uint32_t idle = rgb(x, yAt(4, 3));
  uint32_t shown = idle;
  prompt.chooseMenuItem = [&](Platform::NativeMenu&) {
    shown = rgb(x, yAt(4, 3));
    return 0;
  };
  input->move(xAt(150), yAt(4));
  input->press(xAt(150), yAt(4), Input::Right);
  input->release(xAt(150), yAt(4), Input::Right);
  prompt.chooseMenuItem = nullptr;
  EXPECT_NE(shown, idle);
  EXPECT_EQ(rgb(x, yAt(4, 3)), idle);
}

TEST_F(TimelineObjectMenuTest, OnAnObjectTheMenuActsOnItAndItsSelectionLastsForTheMenu) {
  auto image = add(kImage, 0, 100, 199);
  image->sectionOffsets = {50};  // a boundary at frame 150
  auto locked = add(kImage, 3, 100, 199);
  scene().getSceneLayer(3).layer->lock = 1;
  edit().layerObjectMoveSnap = 0;

  // Away from the boundary: its items greyed as they apply; nothing is chosen, the selection ends with the menu.
  Lines lines = rightClick(xAt(120), yAt(0));
  EXPECT_EQ(lines, (Lines{"切り取り", "コピー", "貼り付け [grey]", "削除", "-", "分割", "長さを変更",
                          "対象レイヤー範囲を調整 [grey]", "-", "中間点を追加", "中間点を削除 [grey]", "-",
                          "グループ化 [grey]", "グループ解除 [grey]", "-"}));
  EXPECT_EQ(selectedInMenu, 1u);
  EXPECT_TRUE(scene().selection.empty());

  // On the boundary its deletion is offered and removes it as one step.
  const int boundaryX = objects().fullRect.left + static_cast<int>(timeline->view().cellCentre(150));
  lines = rightClick(boundaryX, yAt(0), L"中間点を削除");
  EXPECT_EQ(lines.at(10), "中間点を削除");
  EXPECT_TRUE(image->sectionOffsets.empty());
  EXPECT_EQ(undo().history->getStepCount(), 3);

  // With the cursor as the split frame, a point is added at the cursor, not where the pointer is.
  edit().addSectionSplitByCursorFrame = 1;
  scene().cursorFrame = 130;
  rightClick(xAt(180), yAt(0), L"中間点を追加");
  EXPECT_EQ(image->sectionOffsets, std::vector<int32_t>{30});
  edit().addSectionSplitByCursorFrame = 0;

  // An object on a locked layer is not selected, and with Ctrl held there is no object: the short menu.
  EXPECT_EQ(rightClick(xAt(150), yAt(3)), kShortMenu);
  EXPECT_EQ(rightClick(xAt(150), yAt(0), {}, Input::Control), kShortMenu);
  input->keyUp(Platform::VirtualKey::Control);
  (void)locked;
}

TEST_F(TimelineObjectMenuTest, PasteGoesToThePointAndSplitIsGreyedWhereNothingCanBeSplit) {
  auto image = add(kImage, 0, 100, 199);
  add(kImage, 1, 100, 100);
  edit().layerObjectMoveSnap = 0;
  // One frame cannot be cut.
  Lines lines = rightClick(xAt(100), yAt(1));
  EXPECT_EQ(lines.at(5), "分割 [grey]");
  // Copy, then paste on empty space two layers lower at frame 300.
  rightClick(xAt(150), yAt(0), L"コピー");
  lines = rightClick(xAt(300), yAt(2), L"貼り付け");
  EXPECT_EQ(lines.at(3), "貼り付け");
  ASSERT_EQ(scene().getSceneLayer(2).objects.size(), 1u);
  EXPECT_EQ(scene().getSceneLayer(2).objects[0]->start, 300);
  // Cut takes the object away as one step.
  const int32_t steps = undo().history->getStepCount();
  rightClick(xAt(150), yAt(0), L"切り取り");
  EXPECT_EQ(image->layer, -1);
  EXPECT_EQ(undo().history->getStepCount(), steps + 1);
}

}  // namespace
