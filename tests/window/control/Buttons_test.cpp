/*
 * Tests the button controls by building each one over the fixture's control area. Each test drives
 * a control either with real window input (move, press, release, click, wheel, leave) or by
 * calling procPaint directly. It then checks callbacks, capture and hover flags and back-buffer
 * pixels against the style colours below. The repeat button's timer runs on the fixture's
 * ManualClock, so advance() alone decides when its ticks fire. The tooltip test is the only one
 * that waits on real time, polling events for up to two seconds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "window/ToolTips.h"
#include "window/control/BitmapButtonControl.h"
#include "window/control/CheckButtonControl.h"
#include "window/control/ControlTest.h"
#include "window/control/IconButtonControl.h"
#include "window/control/RepeatClickButtonControl.h"
#include "window/control/TextButtonControl.h"
#include "window/control/TextButtonWheelControl.h"
#include "window/control/TextIconButtonControl.h"

namespace {

// Adds nothing to ControlFixture: each test gets the shown main window, a control area of 800 x
// 560 over the client rectangle, a manual clock and a test clipboard.
class ButtonsTest : public kvtest::ControlFixture {};

// Style colours of the installed style file.
constexpr uint32_t kButtonBody = 0x383838;
// The hover and press looks of the button body; pixels are compared after rgb() drops the alpha
// byte.
constexpr uint32_t kButtonBodyHover = 0x444444;
constexpr uint32_t kButtonBodyPress = 0x2c2c2c;
constexpr uint32_t kGrouping = 0x303030;
constexpr uint32_t kText = 0xe6e6e6;

}  // namespace

TEST_F(ButtonsTest, TheClickFiresOnThePressWithThePressedLookAlreadyPainted) {
  Control::TextButtonControl button(*area, 100, 100, 80, 24, 0);
  std::vector<std::string> events;
  uint32_t colourDuringClick = 0;
  button.onClick = [&](Control::ButtonControl&) {
    events.push_back("click");
    // (103, 103) lies three pixels inside the button placed at (100, 100), so sampling here,
    // inside onClick, shows what was already painted when the click fired.
    colourDuringClick = rgb(pixel(103, 103));
  };
  // The pointer is moved onto the button before the press, as the press alone would come without a
  // preceding move.
  input->move(140, 110);
  input->press(140, 110);
  EXPECT_EQ(events, std::vector<std::string>{"click"});
  EXPECT_EQ(colourDuringClick, kButtonBodyPress);
  EXPECT_TRUE(button.captured);
  // Releasing outside does not take the click back; the end of the press repaints the idle look.
  input->move(400, 400);
  input->release(400, 400);
  EXPECT_EQ(events.size(), 1u);
  EXPECT_FALSE(button.captured);
  // The idle colour is checked only after a further move outside the button.
  input->move(401, 401);
  EXPECT_EQ(rgb(pixel(103, 103)), kButtonBody);
}

TEST_F(ButtonsTest, AHeldRepeatButtonClicksAtThePressAfterTheDelayAndThenEveryInterval) {
  Control::RepeatClickButtonControl button(*area, Control::IconPlusShape);
  // Placement goes through the spec fields and updateRect() turns them into the hit rectangle:
  // (10, 10) at 20 x 20, so (20, 20) is its centre.
  button.specX = 10, button.specY = 10, button.specW = 20, button.specH = 20;
  button.updateRect();
  std::vector<std::string> events;
  button.onPress = [&](Control::RepeatClickButtonControl&) { events.push_back("press"); };
  button.onClick = [&](Control::ButtonControl&) { events.push_back("click"); };
  button.onRelease = [&](Control::RepeatClickButtonControl&) { events.push_back("release"); };
  // Delay and interval come from the settings service, so the timing steps below hold whatever
  // values are configured.
  const Setting::InputMetrics metrics = System::Service<Setting::SettingService>::get()->metrics();

  input->move(20, 20);
  input->press(20, 20);
  EXPECT_EQ(events, (std::vector<std::string>{"press", "click"}));
  // Worked through: at delay - 1 ms still two events, at the delay the first repeat (three), then
  // three intervals add one click each (six).
  clock.advance(metrics.keyRepeatDelay - 1);
  EXPECT_EQ(events.size(), 2u);
  clock.advance(1);
  EXPECT_EQ(events.size(), 3u);
  clock.advance(metrics.keyRepeatInterval * 3);
  EXPECT_EQ(events.size(), 6u);
  // Release appends "release" as the seventh event and stops the repeat timer, so 1000 more
  // milliseconds add nothing.
  input->release(20, 20);
  EXPECT_EQ(events.back(), "release");
  EXPECT_FALSE(clock.running(button.repeatTimer));
  clock.advance(1000);
  EXPECT_EQ(events.size(), 7u);
}

TEST_F(ButtonsTest, IconButtonsShowTheirStateThroughBodyOrGlyph) {
  // A backdrop the button may or may not paint over.
  {
    // The scope spans the whole control area; the fill covers 200 x 100 from the origin and the
    // scope ends at the closing brace.
    Media::RenderTarget::DrawScope scope(windows(), 0, 0, 800, 560, true);
    windows().fillRectangle(0, 0, 200, 100, windows().brushes.anchorIn.get());
  }
  // The backdrop is sampled before any button paints, at the point later checked for being left
  // untouched.
  const uint32_t backdrop = rgb(pixel(41, 1));
  Control::IconButtonControl unframed(*area, 40, 40, Control::IconPlusShape, false);
  unframed.specH = 40;
  unframed.updateRect();
  unframed.procPaint();
  EXPECT_EQ(rgb(pixel(41, 1)), backdrop);       // no background of its own
  EXPECT_EQ(rgb(pixel(60, 20)), kButtonBody);  // the glyph in the state colour
  unframed.hovered = true;
  unframed.procPaint();
  EXPECT_EQ(rgb(pixel(60, 20)), kButtonBodyHover);

  // With both brushes the background brush shows until the pointer comes.
  Control::IconButtonControl coloured(*area, 100, 40, Control::IconPlusShape, false);
  coloured.specH = 40;
  coloured.updateRect();
  // Both brushes set: background from the layer brush, glyph from the text brush.
  coloured.backgroundBrush = windows().brushes.layer.get();
  coloured.glyphBrush = windows().brushes.text.get();
  coloured.procPaint();
  EXPECT_EQ(rgb(pixel(101, 1)), 0x262626u);  // Layer
  EXPECT_EQ(rgb(pixel(120, 20)), kText);
  coloured.hovered = true;
  coloured.procPaint();
  EXPECT_EQ(rgb(pixel(101, 1)), kButtonBodyHover);
}

TEST_F(ButtonsTest, CheckButtonsFlipOnClickAndPickTheirBackground) {
  Control::CheckButtonControl check(*area, 10, 200, 60, 20);
  int checks = 0;
  check.setOnCheck([&](Control::CheckButtonControl& c) {
    ++checks;
    EXPECT_TRUE(c.checked);
  });
  input->move(20, 210);
  // The click flips checked from false to true and the callback sees the new value.
  input->click(20, 210);
  EXPECT_TRUE(check.checked);
  EXPECT_EQ(checks, 1);
  // The pointer leaves so that hover does not colour the paint cases below.
  input->move(500, 500);

  struct Case {
    bool framed, checked, provider;
    uint32_t expected;
  };
  const Case cases[] = {
      {true, true, false, kButtonBody},  // framed and checked: the state brush
      {true, false, false, kGrouping},   // the idle brush
      {true, false, true, 0x262626},     // the provider's brush (Layer)
  };
  // The provider is cleared on every pass so that one case's provider never reaches the next.
  for (const Case& c : cases) {
    check.framed = c.framed;
    check.checked = c.checked;
    check.backgroundProvider = nullptr;
    if (c.provider) check.backgroundProvider = [&] { return windows().brushes.layer.get(); };
    check.procPaint();
    // The streamed flags name the failing case in the assertion message.
    EXPECT_EQ(rgb(pixel(60, 210)), c.expected) << c.framed << c.checked << c.provider;
  }
  // The check mark sits in the square at the left of a wide button: nothing of it right of that square.
  check.checked = true;
  check.framed = false;
  check.hovered = true;
  check.procPaint();
  bool markInSquare = false, markBeyond = false;
  // Scans the whole 60 x 20 button; the square is taken as x below 30, as wide as the button is
  // high.
  for (int x = 10; x < 70; ++x)
    for (int y = 200; y < 220; ++y)
      if (rgb(pixel(x, y)) == kText) (x < 30 ? markInSquare : markBeyond) = true;
  EXPECT_TRUE(markInSquare);
  EXPECT_FALSE(markBeyond);
}

TEST_F(ButtonsTest, TheIconPartOfATextIconButtonExistsOnlyWithABitmapAndTakesItsOwnClick) {
  // With no bitmap the icon part does not exist, so a click near the right end, at (110, 310),
  // still counts as a plain click.
  Control::TextIconButtonControl button(*area, 120, L"scene");
  button.specY = 300, button.specH = 24;
  button.updateRect();
  button.procMove();
  int clicks = 0, iconClicks = 0;
  button.onClick = [&](Control::ButtonControl&) { ++clicks; };
  button.onIconClick = [&](Control::TextIconButtonControl&) { ++iconClicks; };
  input->move(110, 310);
  input->click(110, 310);
  EXPECT_EQ(clicks, 1);  // no bitmap: the whole button clicks
  input->move(500, 500);

  button.iconBitmap = windows().icons.get(Window::IconBitmapSet::Gear);
  // procMove is called again after the bitmap is set, before the same point is clicked.
  button.procMove();
  input->move(110, 310);
  // Now the same point lands on the icon part: only onIconClick fires, while x = 20 stays on the
  // text part.
  input->click(110, 310);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(iconClicks, 1);
  input->move(20, 310);
  input->click(20, 310);
  EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonsTest, AButtonsTooltipShowsWhenThePointerRestsAndGoesWhenItLeavesTheWindow) {
  Control::TextButtonControl button(*area, 100, 100, 80, 24, 0);
  button.toolTip = L"再生";
  input->move(140, 110);
  // The window system's hover time passes.
  for (int i = 0; i < 400 && !Window::ToolTips::isActive(); ++i) {
    Platform::WindowInput::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(Window::ToolTips::isActive());
  EXPECT_EQ(Window::ToolTips::text(), L"再生");
  // Straight onto the menu bar: the client area sees the pointer leave, and no move after it.
  input->leave();
  EXPECT_FALSE(Window::ToolTips::isActive());

  // A tooltip that its control hides itself (no delay) is left to that control.
  input->move(140, 111);
  // The tooltip is shown directly with a delay of 0, as a control that manages its own tooltip
  // does.
  Window::ToolTips::show(10, 10, L"値", 0);
  input->leave();
  EXPECT_TRUE(Window::ToolTips::isActive());
  // Hidden here so that the tooltip does not outlive the test.
  Window::ToolTips::hide();
}

TEST_F(ButtonsTest, AWheelButtonTakesTheWheelOnlyWhileHoveredWithACallback) {
  Control::TextButtonWheelControl button(*area, 10, 400, 100, 24, 0);
  std::vector<int> deltas;
  // With no callback yet, the wheel is refused even before hovering.
  EXPECT_FALSE(button.acceptWheel());
  input->move(50, 410);
  input->wheel(50, 410, -120);
  EXPECT_TRUE(deltas.empty());  // no callback: not taken
  input->move(500, 500);
  button.onWheel = [&](Control::TextButtonWheelControl&, int delta) { deltas.push_back(delta); };
  // The callback alone is not enough while the pointer is away.
  EXPECT_FALSE(button.acceptWheel());  // not hovered
  input->move(50, 410);
  input->wheel(50, 410, -120);
  EXPECT_EQ(deltas, std::vector<int>{-120});
  // A filter that returns false refuses the wheel even while the button is hovered, as it still is
  // at (50, 410).
  button.wheelFilter = [](Control::TextButtonWheelControl&, int) { return false; };
  EXPECT_FALSE(button.acceptWheel());
}

TEST_F(ButtonsTest, ABitmapButtonWithoutBackgroundGivesNoHoverFeedback) {
  Control::BitmapButtonControl button(*area, 300, 10, 32, 32);
  button.bitmap = windows().icons.get(Window::IconBitmapSet::Gear);
  button.procPaint();
  std::vector<uint32_t> idle;
  // Samples a 32-pixel row at y = 11 as full ARGB values, so hovering must leave every byte
  // unchanged.
  for (int x = 300; x < 332; ++x) idle.push_back(pixel(x, 11));
  button.hovered = true;
  button.procPaint();
  for (int x = 300; x < 332; ++x) EXPECT_EQ(pixel(x, 11), idle[static_cast<size_t>(x - 300)]);
  button.backgroundBrush = windows().brushes.layer.get();
  button.procPaint();
  bool hoverShows = false;
  // Once a background brush is set, the hover colour appears somewhere on the same row.
  for (int x = 300; x < 332; ++x) hoverShows = hoverShows || rgb(pixel(x, 11)) == kButtonBodyHover;
  EXPECT_TRUE(hoverShows);
}
