/*
 * Drives the timeline's object area through right-clicks and file drops, and checks the menus it
 * builds and the edits they make. The fixture's rightClick moves, presses and releases the right
 * button while prompt.chooseMenuItem answers the menu with the entry whose path is given. It then
 * returns the last menu that prompt recorded, without the lines of its sub-menus. Undo steps are
 * counted as the history's steps less the undone ones. Error boxes reach a static list through an
 * ErrorReport hook that SetUp installs on an empty list and TearDown removes.
 */
#include "component/editor/EditLayerObjectMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "component/editor/TimelineTest.h"
#include "edit/Layer.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "platform/qt/VirtualKey.h"
#include "support/TestEnv.h"
#include "edit/EditCommand.h"
#include "system/ErrorReport.h"
#include "system/File.h"
#include "window/ToolTips.h"

namespace {

using kvtest::names::kFigure;
using kvtest::names::kImage;
using Input = Platform::WindowInput;
using Lines = std::vector<std::string>;

class ObjectAreaMenuTest : public kvtest::TimelineFixture {
 protected:
  // Right-clicks a point of the object area and chooses an entry (none: the menu closes); the menu's items
  // without those of its sub-menus.
  Lines rightClick(int x, int y, const std::wstring& choice = L"", int modifiers = Input::None) {
    // Moving before the press puts the pointer at the point first, as a real click would; the
    // modifiers go with every event so that a Control-click reaches the area as one.
    input->move(x, y, modifiers);
    // The chooser runs while the menu is open, inside the press or the release. It is cleared
    // right after, so a later menu in the same test is not answered with this choice.
    prompt.chooseMenuItem = [choice](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, choice); };
    input->press(x, y, Input::Right, modifiers);
    input->release(x, y, Input::Right, modifiers);
    prompt.chooseMenuItem = nullptr;
    Lines top;
    // With no menu recorded, the result is an empty list.
    if (prompt.menus.empty()) return top;
    for (const std::string& line : prompt.menus.back()) {
      // rfind from position 0 can only match at the start, so this keeps every line that does not
      // begin with two blanks; the indented lines are the sub-menus' items.
      if (line.rfind("  ", 0) != 0) top.push_back(line);
    }
    return top;
  }
  // At most n lines from the start. A shorter list comes back whole, so a comparison with a
  // six-line expectation fails instead of reading past the end.
  static Lines head(const Lines& lines, size_t n) { return Lines(lines.begin(), lines.begin() + std::min(n, lines.size())); }
  // Only the steps still in effect count: 5 recorded with 2 undone gives 3.
  int32_t steps() { return undo().history->getStepCount() - undo().history->undoneCount; }
  // An object alias of a figure, 20 frames long.
  std::wstring alias(const std::string& name) {
    // The alias lives in the test's temporary folder and is rewritten on each call.
    const std::string path = dir.file(name);
    // frame=0,19 is an inclusive range of 20 frames, so an alias dropped at frame 40 spans 40 to
    // 59, as checked below.
    kvtest::writeFile(path, "[Object]\r\nframe=0,19\r\n[Object.0]\r\neffect.name=図形\r\n[Object.1]\r\neffect.name=標準描画\r\n");
    return System::utf8ToWide(path);
  }
  // The error boxes shown since the last call, once the posted ones have run.
  static std::vector<std::wstring> shownTexts() {
    // Processing events first lets the error boxes that were posted, rather than shown at once,
    // reach the hook.
    Input::processEvents();
    // std::exchange hands back the collected texts and leaves the list empty, so each call sees
    // only the texts shown since the last one.
    return std::exchange(errors(), {});
  }
  static std::vector<std::wstring>& errors() {
    // A function-local static, because the hook installed in SetUp is a lambda that captures
    // nothing and still has to reach the list.
    static std::vector<std::wstring> shown;
    return shown;
  }
  void SetUp() override {
    TimelineFixture::SetUp();
    // Emptied before the hook goes in, so no text from an earlier case is seen.
    errors().clear();
    // The second argument receives every error text; the first is passed as null.
    System::ErrorReport::install(nullptr, [](const std::wstring& text) { errors().push_back(text); });
  }
  void TearDown() override {
    // Both callbacks null remove the hook before the base fixture takes the services down.
    System::ErrorReport::install(nullptr, nullptr);
    TimelineFixture::TearDown();
  }

  // Each case's files are made here with dir.file.
  kvtest::TempDir dir;
};

// The first six lines of the menu when no object is taken by the click, with the paste entry
// greyed.
const Lines kShortMenu{"オブジェクトを追加 >", "フィルタ効果を追加 >", "-", "貼り付け [grey]", "空のフレームを挿入", "-"};

// Three clicks that take no object: a point past its end, a Control-click on it, and a click on it
// once its layer is locked; none of them selects it.
TEST_F(ObjectAreaMenuTest, EmptySpaceCtrlAndLockedLayersGiveTheShortMenu) {
  auto object = add(kImage, 0, 100, 199);
  EXPECT_EQ(head(rightClick(xAt(400), yAt(0)), 6), kShortMenu);
  EXPECT_EQ(head(rightClick(xAt(150), yAt(0), L"", Input::Control), 6), kShortMenu);
  scene().getSceneLayer(0).layer->lock = 1;
  EXPECT_EQ(head(rightClick(xAt(150), yAt(0)), 6), kShortMenu);
  EXPECT_FALSE(object->selected);
  // The window's own menu follows.
  const Lines lines = rightClick(xAt(400), yAt(0));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "ウィンドウ配置 >"), lines.end());
}

TEST_F(ObjectAreaMenuTest, TheObjectMenuGreysWhatCannotRunAtThePointer) {
  auto object = add(kImage, 0, 100, 199);
  {
    // The update section ends when section goes out of scope at the closing brace, after the split
    // at 150 is in.
    auto section = edit().beginUpdateSection();
    object->addSection(150, nullptr);
  }
  // Frame 120 lies inside the first section, not on its boundary, so deleting a point is greyed;
  // nothing has been copied, so paste is greyed too.
  const Lines lines = rightClick(xAt(120), yAt(0));
  EXPECT_EQ(head(lines, 13), (Lines{"切り取り", "コピー", "貼り付け [grey]", "削除", "-", "分割", "長さを変更",
                                    "対象レイヤー範囲を調整 [grey]", "-", "中間点を追加", "中間点を削除 [grey]", "-",
                                    "エイリアスを作成"}));
  // On a section boundary, the point can be deleted.
  EXPECT_EQ(rightClick(xAt(150), yAt(0))[10], "中間点を削除");
  // Choosing the entry on the boundary removes the object's only section offset.
  rightClick(xAt(150), yAt(0), L"中間点を削除");
  EXPECT_TRUE(object->sectionOffsets.empty());
}

TEST_F(ObjectAreaMenuTest, AddingAnObjectPlacesItAtTheSnappedFrameAndTheLayer) {
  add(kImage, 0, 0, 99);
  const int32_t before = steps();
  // Three frames past the object's end + 1 (100): the marker and the new object snap onto it.
  rightClick(xAt(103), yAt(2), L"オブジェクトを追加/図形");
  EXPECT_EQ(steps(), before + 1);
  ASSERT_EQ(scene().getSceneLayer(2).objects.size(), 1u);
  const auto& made = *scene().getSceneLayer(2).objects[0];
  // The object was asked for at 103 and lands at 100, the first object's end + 1.
  EXPECT_EQ(made.start, 100);
  EXPECT_EQ(std::wstring(made.effects[0]->name), kFigure);
}

// The object starts at frame 0, so its section offsets equal frames here.
TEST_F(ObjectAreaMenuTest, SplittingAndAddingPointsFollowTheCursorWhenAsked) {
  auto object = add(kImage, 0, 0, 99);
  edit().setCurrentFrame(30);
  // While set, the point goes at the current frame, 30, not at the clicked 70; once cleared, it
  // goes at the click, and the offsets stay sorted: 30, 70.
  edit().addSectionSplitByCursorFrame = 1;
  rightClick(xAt(70), yAt(0), L"中間点を追加");
  EXPECT_EQ(object->sectionOffsets, (std::vector<int32_t>{30}));
  edit().addSectionSplitByCursorFrame = 0;
  rightClick(xAt(70), yAt(0), L"中間点を追加");
  EXPECT_EQ(object->sectionOffsets, (std::vector<int32_t>{30, 70}));
}

TEST_F(ObjectAreaMenuTest, TheClickSelectsForTheMenuOnlyAndTheFrameMarkerGoesWithIt) {
  auto object = add(kImage, 0, 100, 199);
  // The marker line stands in the middle of the aimed frame's cell while the menu is open.
  const int x = xAt(150) + static_cast<int>(timeline->view().cellCentre(150) - timeline->view().xOf(150));
  // A point on layer 4, away from the object on layer 0, so only the marker changes its colour.
  const uint32_t idle = rgb(x, yAt(4, 3));
  uint32_t shown = idle;
  size_t selectedInMenu = 0;
  // Reads the pixel and the selection while the menu is up, then answers 0 so the menu closes
  // without a choice.
  prompt.chooseMenuItem = [&](Platform::NativeMenu&) {
    shown = rgb(x, yAt(4, 3));
    selectedInMenu = scene().selection.objects.size();
    return 0;
  };
  input->move(xAt(150), yAt(0));
  input->press(xAt(150), yAt(0), Input::Right);
  input->release(xAt(150), yAt(0), Input::Right);
  prompt.chooseMenuItem = nullptr;
  EXPECT_NE(shown, idle);
  // Once the menu has closed the pixel is back to idle and the selection is empty again.
  EXPECT_EQ(rgb(x, yAt(4, 3)), idle);
  EXPECT_EQ(selectedInMenu, 1u);
  EXPECT_FALSE(object->selected);
  EXPECT_TRUE(scene().selection.empty());
}

TEST_F(ObjectAreaMenuTest, CopyPastesAtThePointerAndCutIsOneStep) {
  auto object = add(kImage, 0, 100, 199);
  add(kImage, 1, 100, 100);
  // With snapping off the paste lands exactly at frame 300.
  edit().layerObjectMoveSnap = 0;
  // One frame cannot be cut.
  EXPECT_EQ(rightClick(xAt(100), yAt(1))[5], "分割 [grey]");
  rightClick(xAt(150), yAt(0), L"コピー");
  // The fourth line is the paste entry, no longer greyed now that something has been copied.
  EXPECT_EQ(rightClick(xAt(300), yAt(2), L"貼り付け")[3], "貼り付け");
  ASSERT_EQ(scene().getSceneLayer(2).objects.size(), 1u);
  EXPECT_EQ(scene().getSceneLayer(2).objects[0]->start, 300);
  const int32_t before = steps();
  rightClick(xAt(150), yAt(0), L"切り取り");
  // A layer of -1 means the cut has taken the object off the scene.
  EXPECT_EQ(object->layer, -1);
  EXPECT_EQ(steps(), before + 1);
}

TEST_F(ObjectAreaMenuTest, DragsAreOfferedByTheirFirstFileAndDropsAddOneStep) {
  const std::wstring figure = alias("fig.object");
  const std::wstring unknown = System::utf8ToWide(dir.file("notes.xyz"));
  kvtest::writeFile(System::wideToUtf8(unknown), "?");
  // Only the first file decides the offer: the unknown file first refuses the drag, while the
  // alias first accepts it although the unknown file follows.
  EXPECT_FALSE(input->dragFiles({unknown, figure}, xAt(50), yAt(1)));
  EXPECT_TRUE(input->dragFiles({figure, unknown}, xAt(50), yAt(1)));
  EXPECT_EQ(Window::ToolTips::text(), L"レイヤーに追加");
  input->dragLeave();

  // Two aliases, a damaged one and another: three objects on successive layers at one frame, in one step; the
  // damaged one is said and takes its layer.
  const std::wstring damaged = System::utf8ToWide(dir.file("broken.object"));
  // frame=x is not a readable frame range, which makes the alias damaged.
  kvtest::writeFile(System::wideToUtf8(damaged), "[Object]\r\nframe=x\r\n");
  const int32_t before = steps();
  input->dropFiles({figure, figure, damaged, figure}, xAt(40), yAt(1));
  EXPECT_EQ(steps(), before + 1);
  // Layers 1, 2 and 4 hold the figures; the damaged alias leaves layer 3 empty.
  for (int32_t layer : {1, 2, 4}) {
    ASSERT_EQ(scene().getSceneLayer(layer).objects.size(), 1u) << layer;
    EXPECT_EQ(scene().getSceneLayer(layer).objects[0]->start, 40);
    EXPECT_EQ(scene().getSceneLayer(layer).objects[0]->end, 59);
  }
  EXPECT_TRUE(scene().getSceneLayer(3).objects.empty());
  EXPECT_EQ(shownTexts(), std::vector<std::wstring>{L"エイリアスの読み込みに失敗しました"});
  undo().undo();
  // After the undo, lastLayer is back to 0.
  EXPECT_EQ(scene().lastLayer, 0);

  // A file deleted since the drag began is left out (logged); the others take successive layers.
  const int32_t undone = steps();
  // gone.mp4 is never written, so it is missing at the time of the drop.
  input->dropFiles({figure, System::utf8ToWide(dir.file("gone.mp4")), figure}, xAt(40), yAt(6));
  EXPECT_EQ(steps(), undone + 1);
  EXPECT_EQ(scene().getSceneLayer(6).objects.size(), 1u);
  EXPECT_EQ(scene().getSceneLayer(7).objects.size(), 1u);
  // A missing file is only logged: no error box appears.
  EXPECT_TRUE(shownTexts().empty());
  undo().undo();

  // A file no source serves, or a folder, ends the drop there: what came before it stays, as one step.
  const std::string folder = dir.file("folder.object");
  System::File::createDirectory(System::utf8ToWide(folder));
  // An unknown file and a folder both stop the drop after the first figure.
  for (const std::wstring& stop : {unknown, System::utf8ToWide(folder)}) {
    input->dropFiles({figure, stop, figure}, xAt(40), yAt(6));
    EXPECT_EQ(scene().getSceneLayer(6).objects.size(), 1u);
    // Layer 8 stays empty: the figure after the stop is not added.
    EXPECT_TRUE(scene().getSceneLayer(8).objects.empty());
    EXPECT_EQ(shownTexts(), std::vector<std::wstring>{L"このファイルには対応していません"});
    undo().undo();
  }
}

TEST_F(ObjectAreaMenuTest, ADropOfManyFilesStopsAtTheLastLayer) {
  const std::vector<std::wstring> files(1000, alias("fig.object"));
  const int32_t before = steps();
  // 1000 files from layer 9995 fit on only five layers, 9995 to 9999, so five objects are made and
  // the rest are dropped without an error box, still as one step.
  EXPECT_EQ(Edit::EditCommand::createObjectsFromFiles(files, 9995, 0), 5);
  EXPECT_EQ(steps(), before + 1);
  EXPECT_EQ(scene().getSceneLayer(9999).objects.size(), 1u);
  EXPECT_TRUE(shownTexts().empty());
}

}  // namespace
