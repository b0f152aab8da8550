/*
 * Tests for the player bar (PlayerNavigateControl) on a preview fixture. They cover the frame and
 * section step buttons, the seek bar and time counter, playback started from the play button or
 * the counter's menu, the zoom and volume drag buttons, and the play button's glyph. SetUp adds
 * one square object spanning frames 10 to 20 and clears the focus. click hits a control's visible
 * centre and then settles. Tests that play pump events until the player stops, for at most 20
 * seconds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "component/editor/PreviewTest.h"
#include "component/editor/TimeCounterControl.h"
#include "component/editor/VolulmeButtonControl.h"
#include "component/editor/ZoomButtonControl.h"
#include "component/editor/menu/DisplayMenu.h"
#include "window/ToolTips.h"
#include "window/control/IconButtonControl.h"
#include "window/control/LayoutControl.h"
#include "window/control/RepeatClickButtonControl.h"
#include "window/control/TrackBarControl.h"

namespace {

using kvtest::PreviewFixture;

class PlayerBar : public PreviewFixture {
 protected:
  void SetUp() override {
    PreviewFixture::SetUp();
    object = square(0, 0, 0, 255, 0, 0);
    // change applies the new range through the fixture, so the scene is updated before the tests
    // read its length.
    change(object, [&] {
      object->start = 10;
      object->end = 20;
    });
    // With no focused object, the section buttons stay disabled until the test sets the focus.
    edit().setFocusObject(nullptr);
  }
  static int centreX(const Window::WindowControl& c) { return c.visibleRect.left + c.visibleRect.width / 2; }
  static int centreY(const Window::WindowControl& c) { return c.visibleRect.top + c.visibleRect.height / 2; }
  void click(const Window::WindowControl& c) {
    input->click(centreX(c), centreY(c));
    settle();
  }
  // What the step buttons allow: previous frame, next frame, previous section, next section.
  std::vector<bool> enabled() const {
    // The order matches the comment above: previous, next, previous section, next section.
    const Component::PlayerNavigateControl& b = bar();
    return {b.previousButton->enabled, b.nextButton->enabled, b.previousSectionButton->enabled,
            b.nextSectionButton->enabled};
  }
  std::shared_ptr<Edit::Object> object;
};

TEST_F(PlayerBar, StepButtonsMoveTheCursorAndAreOffWhereTheyCannot) {
  const int32_t last = scene().length;
  showFrame(0);
  // At frame 0 only next is enabled, and at the scene's last frame only previous is.
  EXPECT_EQ(enabled(), (std::vector<bool>{false, true, false, false}));
  click(*bar().nextButton);
  EXPECT_EQ(scene().cursorFrame, 1);
  click(*bar().previousButton);
  EXPECT_EQ(scene().cursorFrame, 0);
  showFrame(last);
  EXPECT_EQ(enabled(), (std::vector<bool>{true, false, false, false}));
  click(*bar().nextButton);  // disabled: nothing happens
  EXPECT_EQ(scene().cursorFrame, last);

  // With the focused object starting at the cursor only the next section is reachable.
  edit().setFocusObject(object);
  showFrame(10);
  // At frame 10, the focused object's first frame, there is no earlier section but there is a
  // later one. Jumping to 20 reverses that.
  EXPECT_EQ(enabled(), (std::vector<bool>{true, true, false, true}));
  click(*bar().nextSectionButton);
  EXPECT_EQ(scene().cursorFrame, 20);  // the object's last frame, which is the scene's
  EXPECT_EQ(enabled(), (std::vector<bool>{true, false, true, false}));
}

TEST_F(PlayerBar, TheSeekBarSeeksMarksTheTimelineRangeAndTheCounterFollows) {
  Control::TrackBarControl& seek = *bar().seekBar;
  showFrame(0);
  const int32_t last = scene().length;
  EXPECT_EQ(seek.maximum, last);
  // Clicking the horizontal middle of the track lands within one frame of length / 2, and the seek
  // bar's position follows the cursor.
  input->click(seek.visibleRect.left + seek.visibleRect.width / 2, centreY(seek));
  settle();
  EXPECT_NEAR(scene().cursorFrame, last / 2, 1);
  EXPECT_EQ(seek.position, scene().cursorFrame);

  // The second argument is a length: start 5 with 10 gives rangeEnd 15.
  Event::EventService::fire(System::Service<Event::EventService>::get()->timelineRangeListeners, 5, 10);
  EXPECT_EQ(seek.rangeStart, 5);
  EXPECT_EQ(seek.rangeEnd, 15);

  struct Case {
    int32_t frame, rate, scale;
    const wchar_t* text;
  } texts[] = {{90, 30000, 1001, L"00:00:03.00"}, {0, 30, 1, L"00:00:00.00"}, {108000, 30, 1, L"01:00:00.00"},
               {45, 30, 1, L"00:00:01.50"}, {10, 0, 1, L"00:00:00.00"}};
  // 90 frames at 30000/1001 (about 29.97 fps) is about 3.003 s, shown as 03.00. 108000 frames at
  // 30 fps is 3600 s, one hour. 45 frames is 1.50 s. A zero rate yields zero time.
  for (const Case& c : texts) EXPECT_EQ(Component::TimeCounterControl::timeText(c.frame, c.rate, c.scale), c.text);
}

TEST_F(PlayerBar, PlayFollowsThePresentedFramesAndStopReturnsTheCursor) {
  showFrame(3);
  struct Seen {
    int frame, position, rangeStart, rangeEnd, counter;
  };
  std::vector<Seen> seen;
  Component::PlayerNavigateControl& b = bar();
  // Records what the bar shows each time a playback frame is rendered. During playback the seek
  // range stays cleared and the counter matches the frame.
  System::Service<Event::EventService>::get()->renderFrameListeners.push_back([&](Render::RenderTaskType type, int frame) {
    if (type != Render::RenderTaskType::Playback) return;
    seen.push_back({frame, b.seekBar->position, b.seekBar->rangeStart, b.seekBar->rangeEnd,
                    Component::TimeCounterControl::shownFrame(scene())});
  });
  click(*b.playButton);
  ASSERT_TRUE(player().isPlaying());
  EXPECT_TRUE(b.playButton->icon.rectangle);  // the stop glyph
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (player().isPlaying() && std::chrono::steady_clock::now() < until) {
    Platform::WindowInput::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_FALSE(player().isPlaying());
  ASSERT_FALSE(seen.empty());
  for (const Seen& s : seen) {
    EXPECT_EQ(s.position, s.frame);
    EXPECT_EQ(s.rangeStart, 0);
    EXPECT_EQ(s.rangeEnd, 0);
    EXPECT_EQ(s.counter, s.frame);
  }
  // A loaded machine skips late frames, the last one too: frames only go forward and stay within the scene.
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i].frame, seen[i - 1].frame);
  EXPECT_LE(seen.back().frame, scene().length);
  EXPECT_FALSE(b.playButton->icon.rectangle);
  // After playback ends by itself, the cursor is back at the starting frame. The seek bar catches
  // up only after a settle.
  EXPECT_EQ(scene().cursorFrame, 3);  // "ReturnCursorPosition"
  settle();
  EXPECT_EQ(b.seekBar->position, 3);
  EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(PlayerBar, TheBarsMenuPlaysOnlyWhenStoppedAndTogglesTheReturnToTheCursor) {
  // Lengthens the object, and the scene with it, so playback is still running when the menu's stop
  // item is chosen.
  change(object, [&] { object->end = 3000; });  // long enough to be still playing when the menu stops it
  showFrame(3);
  Component::PlayerNavigateControl& b = bar();
  Render::PlayerService& service = player();
  const int returning = service.returnCursorPosition;
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, L"停止時にカーソル位置へ戻る"); };
  // A right click on the counter opens the bar's menu. The chosen item flips returnCursorPosition,
  // which is restored afterwards so the rest of the test and the fixture see the original value.
  input->click(centreX(*b.counter), centreY(*b.counter), Platform::WindowInput::Right);
  settle();
  ASSERT_EQ(prompt.menus.size(), 1u);
  const std::vector<std::string>& stopped = prompt.menus[0];
  ASSERT_EQ(stopped.size(), 5u);
  EXPECT_EQ(stopped[0], "再生");
  EXPECT_EQ(stopped[1], "停止 [grey]");
  EXPECT_EQ(stopped[2], "指定時間に移動");
  EXPECT_EQ(stopped[4], returning ? "停止時にカーソル位置へ戻る [checked]" : "停止時にカーソル位置へ戻る");
  EXPECT_EQ(service.returnCursorPosition, returning ? 0 : 1);
  service.returnCursorPosition = returning;

  // "再生" starts the player; while it plays only "停止" is offered, and it stops it.
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, L"再生"); };
  input->click(centreX(*b.counter), centreY(*b.counter), Platform::WindowInput::Right);
  settle();
  ASSERT_TRUE(service.isPlaying());
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, L"停止"); };
  input->click(centreX(*b.counter), centreY(*b.counter), Platform::WindowInput::Right);
  settle();
  // Three menus in all: play, and stop while playing, where play is greyed and stop is enabled.
  ASSERT_EQ(prompt.menus.size(), 3u);
  EXPECT_EQ(prompt.menus[2][0], "再生 [grey]");
  EXPECT_EQ(prompt.menus[2][1], "停止");
  EXPECT_FALSE(service.isPlaying());
  EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(PlayerBar, TheZoomAndVolumeButtonsDragWithinTheirLimits) {
  showFrame(0);
  Component::ZoomButtonControl& zoom = *bar().zoomButton;
  Component::PreviewControl& area = *preview->preview;
  struct Case {
    int32_t start;
    int dy;
    int32_t expected;
  } zooms[] = {{100, -20, 110}, {100, -1, 100}, {3000, -400, 4000}, {15, 100, 10}};
  // A drag upward (negative dy) zooms in: 100 with -20 gives 110, and a one-pixel drag leaves 100.
  // The last two cases end at 4000 and 10.
  for (const Case& c : zooms) {
    preview->displayZoom = c.start;
    zoom.procLeftDown(0, 0);
    zoom.procMouseDrag(0, c.dy);
    zoom.procCaptureRelease();
    EXPECT_EQ(preview->displayZoom, c.expected) << c.start << " " << c.dy;
  }
  // From the fitted size.
  preview->displayZoom = 0;
  zoom.procLeftDown(0, 0);
  zoom.procMouseDrag(0, -2);
  EXPECT_EQ(preview->displayZoom,
            Component::PreviewView::dragZoom(Component::PreviewView::fitPercent(area.layout->fullRect.width,
                                                                                area.layout->fullRect.height, 640, 360),
                                             -2));
  EXPECT_EQ(Window::ToolTips::text(), std::to_wstring(preview->displayZoom) + L"%");
  zoom.procCaptureRelease();

  Component::VolulmeButtonControl& volume = *bar().volumeButton;
  player().volume = 50;
  volume.procLeftDown(0, 0);
  // Ten pixels up raises the volume by 5, from 50 to 55. Large drags clamp at 100 and 0, and the
  // context menu's item sets 70 directly.
  volume.procMouseDrag(0, -10);
  EXPECT_EQ(player().volume, 55);
  volume.procMouseDrag(0, -500);
  EXPECT_EQ(player().volume, 100);
  volume.procMouseDrag(0, 500);
  EXPECT_EQ(player().volume, 0);
  volume.procCaptureRelease();
  prompt.chooseMenuItem = [](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, L"70%"); };
  volume.procContextMenu(0, 0);
  EXPECT_EQ(player().volume, 70);
}

// Each way playback stops leaves the play glyph alone on the button: the stop glyph it replaces is cleared,
// whichever way stopped it (the button itself, the Display menu's key, the scene's end).
TEST_F(PlayerBar, EveryWayOfStoppingLeavesThePlayGlyph) {
  Component::PlayerNavigateControl& b = bar();
  Control::IconButtonControl& button = *b.playButton;
  // Inside the stop square, outside the play triangle; and the bar's own background left of its controls.
  const auto glyphPixel = [&] {
    const Window::Rect& r = button.fullRect;
    return rgb(r.left + r.width * 65 / 100, r.top + r.height * 3 / 10);
  };
  const auto background = [&] { return rgb(b.fullRect.left + 2, b.fullRect.top + b.fullRect.height / 2); };
  const auto waitForEnd = [&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (player().isPlaying() && std::chrono::steady_clock::now() < until) {
      Platform::WindowInput::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  };
  struct Way {
    const char* name;
    int32_t end;
    std::function<void()> stop;
  } ways[] = {
      {"the play button", 3000, [&] { click(button); }},
      {"the Display menu's key", 3000, [] { Menu::DisplayMenu::togglePlayback(); }},
      {"the scene's end", 20, waitForEnd},
  };
  // The first two ways stop a 3000-frame scene mid-play. The third uses end 20, so playback from
  // frame 3 reaches the end by itself.
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    change(object, [&] { object->end = way.end; });
    showFrame(3);
    click(button);
    ASSERT_TRUE(player().isPlaying());
    EXPECT_TRUE(button.icon.rectangle);
    EXPECT_NE(glyphPixel(), background());  // the stop square covers the point
    way.stop();
    settle();
    ASSERT_FALSE(player().isPlaying());
    EXPECT_TRUE(button.icon.triangle && !button.icon.rectangle);
    EXPECT_EQ(glyphPixel(), background());
    // Moves the pointer off the button so any hover drawing does not change the sampled pixel in
    // the next round.
    input->move(b.fullRect.left + 2, b.fullRect.top + 2);  // off the button, for the next round's hover
    settle();
  }
}

}  // namespace
