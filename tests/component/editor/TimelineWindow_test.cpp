#include <gtest/gtest.h>

#include "component/editor/TimelineTest.h"
#include "component/editor/TimeGaugeControl.h"
#include "edit/Layer.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "platform/qt/VirtualKey.h"

namespace {

using kvtest::names::kImage;
using kvtest::names::kSound;
using Input = Platform::WindowInput;

class TimelineWindowTest : public kvtest::TimelineFixture {};

TEST_F(TimelineWindowTest, APressFocusesAndSelectsForTheGestureOnly) {
  auto image = add(kImage, 0, 100, 199);
  const int x = xAt(150), y = yAt(0);
  input->move(x, y);
  input->press(x, y);
  EXPECT_EQ(scene().focusObject, image);
  EXPECT_TRUE(image->selected);
  input->release(x, y);
  // The selection lasts for the gesture; a click changes nothing and leaves no undo step.
  EXPECT_FALSE(image->selected);
  EXPECT_EQ(undo().history->getStepCount(), 1);
  EXPECT_EQ(image->start, 100);
  // A double click on the focused object clears the focus.
  input->press(x, y);
  input->release(x, y);
  input->press(x, y);
  input->release(x, y);
  EXPECT_EQ(scene().focusObject, nullptr);
}

TEST_F(TimelineWindowTest, ADragMovesBySnappedFramesAsOneUndoStep) {
  auto moved = add(kImage, 0, 100, 199);
  auto other = add(kImage, 1, 300, 399);
  ASSERT_EQ(undo().history->getStepCount(), 2);
  // Dropped 4 frames short of the other object's end + 1 (400) on layer 1: the start snaps onto it.
  drag(xAt(150), yAt(0), xAt(150 + 296), yAt(1));
  EXPECT_EQ(moved->layer, 1);
  EXPECT_EQ(moved->start, 400);
  EXPECT_EQ(moved->end, 499);
  EXPECT_EQ(other->start, 300);
  EXPECT_EQ(undo().history->getStepCount(), 3);
  undo().undo();
  EXPECT_EQ(moved->layer, 0);
  EXPECT_EQ(moved->start, 100);
  EXPECT_EQ(moved->end, 199);
  // Without snapping the move is by the pointer's frames; a landing place that overlaps is refused.
  edit().layerObjectMoveSnap = 0;
  drag(xAt(150), yAt(0), xAt(157), yAt(0));
  EXPECT_EQ(moved->start, 107);
  drag(xAt(150), yAt(0), xAt(150 + 250), yAt(1));
  EXPECT_EQ(moved->layer, 1);
  EXPECT_EQ(moved->start, 200);  // stopped one frame before the other object's start
  EXPECT_EQ(other->start, 300);
}

TEST_F(TimelineWindowTest, EdgeDragsResizeAndLeaveOneStep) {
  auto image = add(kImage, 0, 100, 199);
  edit().layerObjectMoveSnap = 0;
  drag(xAt(200) - 2, yAt(0), xAt(260) - 2, yAt(0));
  EXPECT_EQ(image->start, 100);
  EXPECT_EQ(image->end, 259);
  drag(xAt(100) + 2, yAt(0), xAt(40) + 2, yAt(0));
  EXPECT_EQ(image->start, 40);
  EXPECT_EQ(undo().history->getStepCount(), 3);
  undo().undo();
  EXPECT_EQ(image->start, 100);
  EXPECT_EQ(image->end, 259);
}

TEST_F(TimelineWindowTest, ACtrlRectangleSelectsWhatItTouches) {
  auto a = add(kImage, 0, 100, 199);
  auto b = add(kImage, 1, 300, 399);
  auto c = add(kImage, 3, 300, 399);
  drag(xAt(20), yAt(0), xAt(320), yAt(2), Input::Control);
  EXPECT_TRUE(a->selected);
  EXPECT_TRUE(b->selected);
  EXPECT_FALSE(c->selected);
  // The selection lasts while Ctrl is held and ends with its release.
  input->keyUp(Platform::VirtualKey::Control);
  EXPECT_FALSE(a->selected);
  EXPECT_TRUE(scene().selection.empty());
}

TEST_F(TimelineWindowTest, TheWheelScrollsAndCtrlWheelZoomsAroundThePointer) {
  add(kImage, 0, 0, 5000);
  const int x = xAt(300), y = yAt(0);
  input->wheel(x, y, -120);
  EXPECT_EQ(scene().displayFrame, 100);  // one notch: 100 pixels later
  input->wheel(x, y, 120);
  EXPECT_EQ(scene().displayFrame, 0);
  // The wheel with Ctrl is one zoom step; the frame under the pointer keeps its place.
  const int64_t under = timeline->view().frameAt(x - objects().fullRect.left);
  input->wheel(x, y, 120, Input::Control);
  EXPECT_EQ(scene().zoom.value, 15000);
  EXPECT_NEAR(static_cast<double>(timeline->view().frameAt(x - objects().fullRect.left)), static_cast<double>(under), 1.0);
}

TEST_F(TimelineWindowTest, TheHeaderHidesLocksAndMovesLayersAsUndoSteps) {
  auto image = add(kImage, 0, 100, 199);
  add(kImage, 2, 100, 199);
  Component::EditLayerHeaderControl& header = *timeline->layerHeader;
  const int hx = header.fullRect.left + 20;
  input->move(hx, yAt(0));
  input->click(hx, yAt(0));
  EXPECT_EQ(scene().getSceneLayer(0).layer->hide, 1);
  // The lock through the layer menu.
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, L"レイヤーをロック"); };
  input->move(hx, yAt(1));
  input->click(hx, yAt(1), Input::Right);
  EXPECT_EQ(scene().getSceneLayer(1).layer->lock, 1);
  // The locked layer's cell shows the padlock at its right end.
  input->move(objects().fullRect.left + 300, yAt(5));
  const int lh = timeline->layerHeight, w = header.fullRect.width;
  int iconPixels = 0;
  for (int x = w - lh / 2; x < w - 1; ++x) {
    for (int y = lh / 4 + 1; y < lh * 3 / 4; ++y) iconPixels += rgb(header.fullRect.left + x, yAt(1, y)) != 0x2e2e2e;
  }
  EXPECT_GT(iconPixels, 20);
  const int32_t steps = undo().history->getStepCount();
  // A drag three rows down moves the layer with its object: one step, undone as one.
  drag(hx, yAt(0), hx, yAt(3));
  EXPECT_EQ(image->layer, 3);
  EXPECT_EQ(undo().history->getStepCount(), steps + 1);
  undo().undo();
  EXPECT_EQ(image->layer, 0);
  undo().undo();
  EXPECT_EQ(scene().getSceneLayer(1).layer->lock, 0);
}

TEST_F(TimelineWindowTest, LayerInsertDeleteAndShowOthersAreEachOneUndoStep) {
  auto a = add(kImage, 0, 0, 99);
  auto b = add(kImage, 1, 0, 99);
  auto c = add(kImage, 2, 0, 99);
  Component::EditLayerHeaderControl& header = *timeline->layerHeader;
  header.insertLayer(1);
  EXPECT_EQ(a->layer, 0);
  EXPECT_EQ(b->layer, 2);
  EXPECT_EQ(c->layer, 3);
  EXPECT_TRUE(scene().getSceneLayer(1).objects.empty());
  undo().undo();
  EXPECT_EQ(b->layer, 1);
  EXPECT_EQ(c->layer, 2);
  header.deleteLayer(1);
  EXPECT_EQ(b->layer, -1);
  EXPECT_EQ(c->layer, 1);
  undo().undo();
  EXPECT_EQ(b->layer, 1);
  EXPECT_EQ(c->layer, 2);
  // With every layer visible the others are hidden; a second time every layer is shown again.
  header.toggleOtherLayers(1);
  for (int32_t layer : {0, 2}) EXPECT_EQ(scene().getSceneLayer(layer).layer->hide, 1) << layer;
  EXPECT_EQ(scene().getSceneLayer(1).layer->hide, 0);
  header.toggleOtherLayers(1);
  for (int32_t layer : {0, 1, 2}) EXPECT_EQ(scene().getSceneLayer(layer).layer->hide, 0) << layer;
  // Each edit drops the undone step before it: the three objects and the two toggles remain.
  EXPECT_EQ(undo().history->getStepCount(), 5);
}

TEST_F(TimelineWindowTest, TheObjectAreaShowsEachBarAtItsFrames) {
  auto video = add(kImage, 0, 100, 199);
  auto sound = add(kSound, 1, 300, 449);
  timeline->procPaint();
  const int row0 = yAt(0, 24), row1 = yAt(1, 24);
  const uint32_t layer = 0x262626, audioSelect = 0xdc967f;
  // Bars fill their frames from 6 pixels below the row's top; outside them the row's colour shows.
  EXPECT_EQ(rgb(xAt(99), row0), layer);
  EXPECT_NE(rgb(xAt(100), row0), layer);
  EXPECT_NE(rgb(xAt(199), row0), layer);
  EXPECT_EQ(rgb(xAt(201), row0), layer);
  EXPECT_EQ(rgb(xAt(150), yAt(0, 3)), layer);
  // The video bar's gradient runs from its first colour at the left to its last at the right.
  const uint32_t left = rgb(xAt(100), row0), right = rgb(xAt(198), row0);
  EXPECT_GT(left & 0xFF, right & 0xFF);
  EXPECT_EQ(rgb(xAt(299), row1), layer);
  EXPECT_NE(rgb(xAt(300), row1), layer);
  EXPECT_NE(rgb(xAt(449), row1), layer);
  // A selected bar is solid.
  edit().addSelectObject(sound, true);
  EXPECT_EQ(rgb(xAt(420), row1), audioSelect);  // right of the label
  EXPECT_EQ(rgb(xAt(440), row1), audioSelect);
  // Past the scene's end every row is shaded.
  EXPECT_EQ(rgb(xAt(600), yAt(3, 24)), 0x1c1c1c);
  EXPECT_EQ(rgb(xAt(400), yAt(3, 24)), layer);
  (void)video;
}

TEST_F(TimelineWindowTest, APressOnTheRulerSeeksAndItsWheelScrolls) {
  add(kImage, 0, 0, 3000);
  Control::TimeGaugeControl& ruler = *timeline->timeGauge;
  const int y = ruler.fullRect.top + ruler.fullRect.height / 2;
  input->move(xAt(250), y);
  input->press(xAt(250), y);
  EXPECT_EQ(scene().cursorFrame, 250);
  input->move(xAt(260), y);
  input->move(xAt(280), y);
  input->release(xAt(280), y);
  EXPECT_EQ(scene().cursorFrame, 280);
  input->wheel(xAt(280), y, -120);
  EXPECT_EQ(scene().displayFrame, 100);
}

TEST_F(TimelineWindowTest, BadProjectValuesNeitherCrashNorHang) {
  // Objects at the largest frame and on the last layer, and a zoom not in the table.
  auto late = add(kImage, 9999, INT32_MAX - 100, INT32_MAX - 1);
  scene().zoom.set(12345);
  EXPECT_EQ(scene().zoom.value, 10000);
  timeline->setView(9990, INT32_MAX - 600, INT32_MAX - 50);
  timeline->procPaint();
  ASSERT_LE(scene().displayLayer, 9999);
  ASSERT_GT(scene().displayLayer + timeline->visibleLayerCount, 9999);
  // A drag of the object further right and down stops at the last frame and the last layer.
  edit().layerObjectMoveSnap = 0;
  drag(xAt(INT32_MAX - 50), yAt(9999), xAt(INT32_MAX - 50) + 200, yAt(9999) + 40);
  EXPECT_EQ(late->layer, 9999);
  EXPECT_EQ(late->start, INT32_MAX - 99);
  EXPECT_EQ(late->end, INT32_MAX);
}

}  // namespace
