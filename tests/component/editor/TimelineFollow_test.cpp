#include <gtest/gtest.h>

#include "component/editor/TimelineTest.h"
#include "edit/EditCommand.h"
#include "edit/Layer.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "platform/qt/VirtualKey.h"
#include "system/EventService.h"
#include "system/RenderTaskType.h"

namespace {

using kvtest::names::kImage;
using Input = Platform::WindowInput;

class TimelineFollowTest : public kvtest::TimelineFixture {
 protected:
  static Event::EventService& events() { return *System::Service<Event::EventService>::get(); }
  static bool hasLine(const std::vector<std::string>& menu, const std::string& line) {
    return std::find(menu.begin(), menu.end(), line) != menu.end();
  }
};

TEST_F(TimelineFollowTest, ACursorOutsideTheViewIsCentredAndPlaybackTurnsPages) {
  add(kImage, 0, 0, 20000);
  const int32_t visible = timeline->visibleFrameCount;
  ASSERT_GT(visible, 100);
  scene().cursorFrame = 5000;
  Event::EventService::fire(events().currentFrameListeners, 5000);
  EXPECT_EQ(scene().displayFrame, 5000 - visible / 2);
  // A cursor moving inside the view leaves it where it is.
  scene().cursorFrame = 5010;
  Event::EventService::fire(events().currentFrameListeners, 5010);
  EXPECT_EQ(scene().displayFrame, 5000 - visible / 2);

  // A played frame outside the view becomes the first visible one; inside, only the cursor overlay is drawn,
  // and stopping the player puts back the pixels under it.
  scene().playerFrame = 9000;
  Event::EventService::fire(events().renderFrameListeners, Render::RenderTaskType::Playback, 9000);
  EXPECT_EQ(scene().displayFrame, 9000);
  scene().playerFrame = 9010;
  Event::EventService::fire(events().renderFrameListeners, Render::RenderTaskType::Playback, 9010);
  EXPECT_EQ(scene().displayFrame, 9000);
  Event::EventService::fire(events().playStateListeners, false);
  EXPECT_FALSE(objects().restoreSavedImage());
  // Preview frames do not move the view.
  Event::EventService::fire(events().renderFrameListeners, Render::RenderTaskType::Preview, 100);
  EXPECT_EQ(scene().displayFrame, 9000);
}

TEST_F(TimelineFollowTest, ScrollRangesGrowByThemselvesAndShrinkOnlyWhenForced) {
  auto object = add(kImage, 0, 0, 20000);
  const int32_t grown = timeline->frameExtent;
  EXPECT_EQ(grown, Component::wantedExtent(timeline->visibleFrameCount, scene().length));
  {
    auto section = edit().beginUpdateSection();
    section.relayout = true;
    object->end = 100;
    scene().markRow(0, true, false, false);
  }
  timeline->setView(0, 0, 0);
  EXPECT_EQ(timeline->frameExtent, grown);
  timeline->refreshEdit(-1);
  EXPECT_EQ(timeline->frameExtent, timeline->visibleFrameCount);
}

TEST_F(TimelineFollowTest, ArrowKeysNudgeADragByOneFrame) {
  auto image = add(kImage, 0, 100, 199);
  auto other = add(kImage, 0, 300, 399);
  edit().layerObjectMoveSnap = 0;
  const int y = yAt(0);
  input->move(xAt(150), y);
  input->press(xAt(150), y);
  input->keyDown(Platform::VirtualKey::Right);
  input->keyDown(Platform::VirtualKey::Right);
  input->keyDown(Platform::VirtualKey::Left);
  input->release(xAt(150), y);
  EXPECT_EQ(image->start, 101);
  EXPECT_EQ(image->end, 200);
  // The right edge stops one frame before the next object, as a pointer step would.
  input->move(xAt(201) - 2, y);
  input->press(xAt(201) - 2, y);
  for (int i = 0; i < 120; ++i) input->keyDown(Platform::VirtualKey::Right);
  input->release(xAt(201) - 2, y);
  EXPECT_EQ(image->end, 299);
  EXPECT_EQ(other->start, 300);
}

TEST_F(TimelineFollowTest, ARightPressOnTheHeaderPansTheView) {
  add(kImage, 40, 0, 20000);
  const int hx = timeline->layerHeader->fullRect.left + 20, y = yAt(2);
  input->move(hx, y);
  input->press(hx, y, Input::Right);
  input->move(hx - 50, y - timeline->layerHeight * 2);
  input->move(hx - 100, y - timeline->layerHeight * 3 - 5);
  input->release(hx - 100, y - timeline->layerHeight * 3 - 5, Input::Right);
  EXPECT_EQ(scene().displayFrame, 100);
  EXPECT_EQ(scene().displayLayer, 3);
}

TEST_F(TimelineFollowTest, AnotherSceneForgetsTheObjectUnderThePointer) {
  auto image = add(kImage, 0, 100, 199);
  const int x = xAt(150), y = yAt(0);
  input->move(x, y);
  ASSERT_EQ(objects().hover.object, image);
  const Edit::Scene* first = &scene();
  edit().project.getScene(1);
  edit().updateScene(1);
  ASSERT_NE(&scene(), first);
  // A press without a pointer move in the new scene finds nothing there: it does not pick up the object of the
  // other scene (a drag would then move it while another scene is edited).
  input->press(x, y);
  EXPECT_FALSE(image->selected);
  EXPECT_TRUE(scene().selection.empty());
  input->release(x, y);
}

TEST_F(TimelineFollowTest, AutoScrollOfAMoveTellsTheViewRangeListeners) {
  auto image = add(kImage, 0, 100, 199);
  add(kImage, 5, 0, 20000);
  edit().layerObjectMoveSnap = 0;
  std::vector<int> lefts;
  events().timelineRangeListeners.push_back([&](int left, int) { lefts.push_back(left); });
  const int right = objects().fullRect.left + objects().fullRect.width;
  drag(xAt(150), yAt(0), right + 60, yAt(0));
  ASSERT_GT(scene().displayFrame, 0);
  ASSERT_GT(image->start, 100);
  ASSERT_FALSE(lefts.empty());
  EXPECT_EQ(lefts.back(), scene().displayFrame);
}

TEST_F(TimelineFollowTest, ContextMenusCarryTheWindowOptionsWithTheirChecks) {
  add(kImage, 0, 100, 199);
  edit().layerObjectMoveSnap = 0;
  timeline->displayLayerRange = 1;
  const int hx = timeline->layerHeader->fullRect.left + 20;
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) {
    return kvtest::menuItemId(menu, L"オプション/オブジェクトのスナップ(レイヤー)");
  };
  input->move(hx, yAt(0));
  input->click(hx, yAt(0), Input::Right);
  ASSERT_EQ(prompt.menus.size(), 1u);
  EXPECT_TRUE(hasLine(prompt.menus[0], "  オブジェクトのスナップ(レイヤー)"));
  EXPECT_TRUE(hasLine(prompt.menus[0], "  対象レイヤー範囲を表示 [checked]"));
  EXPECT_EQ(edit().layerObjectMoveSnap, 1);
  // The scene button lists the scenes with the current one checked; choosing one switches to it.
  edit().project.getScene(1);
  edit().updateScene(1);
  const int32_t second = scene().id;
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) {
    Platform::NativeMenu::Item item;
    menu.item(0, item);
    return item.id;
  };
  const Window::WindowControl& button = *timeline->sceneButton;
  input->move(button.fullRect.left + 5, button.fullRect.top + 5);
  input->click(button.fullRect.left + 5, button.fullRect.top + 5);
  ASSERT_EQ(prompt.menus.size(), 2u);
  EXPECT_EQ(prompt.menus[1].size(), 2u);
  EXPECT_NE(scene().id, second);
  EXPECT_EQ(timeline->sceneButton->caption, scene().name);
}

TEST_F(TimelineFollowTest, ABoundaryDragStaysBetweenItsNeighbours) {
  auto image = add(kImage, 0, 100, 299);
  Edit::EditCommand::createSection(image, 150);
  Edit::EditCommand::createSection(image, 200);
  ASSERT_EQ(image->getOffsetCount(), 2);
  edit().layerObjectMoveSnap = 0;
  const auto boundary = [&](int i) { return image->start + image->sectionOffsets[static_cast<size_t>(i)]; };
  const int32_t steps = undo().history->getStepCount();
  // Left past the boundary before it: it stops one frame after it; the object keeps its frames.
  drag(xAt(200), yAt(0), xAt(120), yAt(0));
  EXPECT_EQ(boundary(1), 151);
  EXPECT_EQ(boundary(0), 150);
  EXPECT_EQ(image->start, 100);
  EXPECT_EQ(image->end, 299);
  EXPECT_EQ(undo().history->getStepCount(), steps + 1);
  undo().undo();
  EXPECT_EQ(boundary(1), 200);
  // The last boundary stops one frame before the end: the last section keeps two frames.
  drag(xAt(200), yAt(0), xAt(400), yAt(0));
  EXPECT_EQ(boundary(1), 298);
}

TEST_F(TimelineFollowTest, ACtrlClickOnALayerCellSelectsItsObjectsWhileCtrlIsHeld) {
  auto a = add(kImage, 0, 0, 99);
  auto b = add(kImage, 0, 200, 299);
  auto locked = add(kImage, 1, 0, 99);
  scene().getSceneLayer(1).layer->lock = 1;
  const int hx = timeline->layerHeader->fullRect.left + 20;
  for (int32_t layer : {0, 1}) {
    input->move(hx, yAt(layer), Input::Control);
    input->press(hx, yAt(layer), Input::Left, Input::Control);
    input->release(hx, yAt(layer), Input::Left, Input::Control);
  }
  EXPECT_TRUE(a->selected);
  EXPECT_TRUE(b->selected);
  EXPECT_FALSE(locked->selected);
  EXPECT_EQ(scene().getSceneLayer(0).layer->hide, 0);  // not the plain click's visibility toggle
  input->keyUp(Platform::VirtualKey::Control);
  EXPECT_TRUE(scene().selection.empty());
}

}  // namespace
