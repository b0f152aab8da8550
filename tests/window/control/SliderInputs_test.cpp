/*
 * Tests the slider input, the pattern-checked button input and a slider button, driven by the
 * fixture's simulated mouse, keyboard and clock. makeSlider builds a slider and records each
 * begin, change and end callback as text in events. Tests can then check the bracket a user action
 * should produce: one "begin", any number of "change N" where N is the scaled integer value, and
 * one "end". The slider keeps its value as an integer scaled by the step: with step 0.1, 12.5 is
 * stored as 125. setRange derives that scale, the decimals and the integer limits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/qt/VirtualKey.h"
#include "window/control/ButtonInputControl.h"
#include "window/control/ControlTest.h"
#include "window/control/SliderButtonControl.h"
#include "window/control/SliderInputControl.h"

using Key = Platform::VirtualKey;
using Input = Platform::WindowInput;

namespace {

class SliderInputsTest : public kvtest::ControlFixture {
 protected:
  // A slider at (100, 100) of the given width and 24 pixels high that records its callbacks.
  std::unique_ptr<Control::SliderInputControl> makeSlider(int width) {
    // updateRect and procMove run before any pointer event so that the value and step buttons are
    // placed where the test's coordinates expect them.
    auto slider = std::make_unique<Control::SliderInputControl>(*area, 100, 100, 24);
    slider->specW = width;
    slider->updateRect();
    slider->procMove();
    slider->onChange = [this](Control::SliderInputControl& s) { events.push_back("change " + std::to_string(s.value)); };
    slider->onChangeBegin = [this](Control::SliderInputControl&) { events.push_back("begin"); };
    slider->onChangeEnd = [this](Control::SliderInputControl&) { events.push_back("end"); };
    return slider;
  }
  std::vector<std::string> events;
};

}  // namespace

TEST_F(SliderInputsTest, TheRangeSetsScaleDecimalsAndText) {
  auto slider = makeSlider(300);
  // The arguments are value, minimum, maximum and step. A step of 0.01 gives scale 100 and 2
  // decimals, so the maximum 100 becomes 10000 and 0.5 is shown as "0.50".
  slider->setRange(0.5, 0, 100, 0.01);
  EXPECT_EQ(slider->scale, 100);
  EXPECT_EQ(slider->decimals, 2);
  EXPECT_EQ(slider->minimum, 0);
  EXPECT_EQ(slider->maximum, 10000);
  EXPECT_EQ(slider->valueText, L"0.50");
  struct Case {
    double value;
    std::wstring text;
  };
  slider->setRange(0, -100, 100, 0.01);
  // A value of 500 is clamped to the maximum and shown as "100.00". Negative values keep their
  // sign and two decimals.
  for (const Case& c : {Case{0.05, L"0.05"}, Case{-12.34, L"-12.34"}, Case{100, L"100.00"}, Case{500, L"100.00"}}) {
    slider->setValue(c.value);
    EXPECT_EQ(slider->valueText, c.text);
  }
  EXPECT_TRUE(events.empty());  // setters call no callback
}

TEST_F(SliderInputsTest, DragsSnapToStepsAndShiftDragsFinelyWithoutAJump) {
  auto slider = makeSlider(100);
  slider->alwaysShowButtons = false;
  slider->hideButtons = true;
  slider->procMove();
  // With the buttons hidden the whole 100 pixels is track. The range 0 to 1000 units over 100
  // pixels gives 10 units per pixel. Plain drags snap to 10 units (1.0) and fine drags to 1 unit
  // (0.1).
  slider->setRange(0, 0, 100, 0.1);
  EXPECT_FLOAT_EQ(slider->unitsPerPixel, 10.0f);
  EXPECT_EQ(slider->dragStep, 10);
  EXPECT_EQ(slider->fineDragStep, 1);

  input->move(120, 110);
  input->press(120, 110);
  // Dragging is relative to the press at 120, not to the slider's left edge. 30 pixels times 10
  // units gives 300.
  input->move(150, 110);  // past the desktop's drag distance
  EXPECT_EQ(slider->value, 300);
  input->move(127, 110);
  EXPECT_EQ(slider->value, 70);  // 7.0
  // Shift pressed mid-drag: the drag restarts from here, so the value stays and then moves finely.
  input->move(127, 111, Input::Shift);
  EXPECT_EQ(slider->value, 70);
  // Under Shift each pixel moves 1 unit, so the 3 pixels from 127 to 130 raise 70 to 73.
  input->move(130, 111, Input::Shift);
  EXPECT_EQ(slider->value, 73);
  input->release(130, 111, Input::Left, Input::Shift);
  EXPECT_EQ(events.front(), "begin");
  EXPECT_EQ(events.back(), "end");
  EXPECT_FALSE(slider->isEditing());  // a drag opens no edit
}

TEST_F(SliderInputsTest, AClickWithoutDragOpensTheEditWithTheWholeTextSelected) {
  auto slider = makeSlider(300);
  slider->setRange(12.5, 0, 100, 0.1);
  // A click, that is a press and release without movement, inside the value button opens the edit
  // instead of dragging.
  const int x = slider->valueButton->fullRect.left + 50;
  input->move(x, 110);
  input->click(x, 110);
  ASSERT_TRUE(slider->isEditing());
  EXPECT_TRUE(slider->edit->focused);
  EXPECT_EQ(slider->edit->text, L"12.5");
  EXPECT_EQ(slider->edit->selectionStart, 0);
  EXPECT_EQ(slider->edit->selectionEnd, 4);

  // Typed texts: a lone minus is ignored, an empty text takes the default, a number past the range is clamped
  // while the edit keeps what was typed; letters never arrive.
  events.clear();
  // The lone "-" replaces the selected "12.5". It is not a number, so the value stays 125.
  input->keyDown(0, L"-");
  EXPECT_EQ(slider->value, 125);
  input->keyDown(Key::Back, L"\b");
  EXPECT_EQ(slider->value, 125);  // empty: the default, which it already is
  input->keyDown(0, L"2");
  input->keyDown(0, L"5");
  input->keyDown(0, L"0");
  // 250 is past the maximum 100, so the value is clamped to 1000 units, which is 100.0.
  EXPECT_EQ(slider->value, 1000);
  EXPECT_EQ(slider->edit->text, L"250");
  input->keyDown(0, L"x");
  EXPECT_EQ(slider->edit->text, L"250");
  EXPECT_EQ(events.front(), "begin");
  input->keyDown(Key::Return, L"\r");
  EXPECT_FALSE(slider->isEditing());
  EXPECT_EQ(events.back(), "end");
  // Return closes the edit and shows the clamped value with the step's one decimal.
  EXPECT_EQ(slider->valueText, L"100.0");
}

TEST_F(SliderInputsTest, AnArrowKeyDuringThePressStepsAndKeepsTheEditClosed) {
  auto slider = makeSlider(300);
  slider->setRange(5, 0, 10, 1);
  const int x = slider->valueButton->fullRect.left + 50;
  input->move(x, 110);
  input->press(x, 110);
  input->keyDown(Key::Right);
  input->keyDown(Key::Right);
  input->keyDown(Key::Left);
  input->release(x, 110);
  // The steps are +1, +1 and -1 from 5, giving 6. The release after the key steps does not open
  // the edit.
  EXPECT_EQ(slider->value, 6);
  EXPECT_FALSE(slider->isEditing());
}

TEST_F(SliderInputsTest, APressTakenAwayOrEscapedStillEndsItsChange) {
  // A keyboard command takes the capture away (the mouse service's cancel), Escape puts the press's value back:
  // either way the change that began ends, so its owner never keeps an interaction open.
  auto slider = makeSlider(300);
  slider->setRange(50, 0, 100, 1);
  const int x = slider->valueButton->fullRect.left + 50;
  // The loop runs once with the capture cancelled and once with Escape. Both must send exactly one
  // "end".
  for (const bool escape : {false, true}) {
    events.clear();
    input->move(x, 110);
    input->press(x, 110);
    input->move(x + 30, 110);
    const int dragged = slider->value;
    ASSERT_NE(dragged, 50);
    if (escape) input->keyDown(Key::Escape);
    else mouse().cancelCapture();
    EXPECT_EQ(events.back(), "end") << escape;
    EXPECT_EQ(slider->value, escape ? 50 : dragged) << escape;
    input->release(x + 30, 110);
    // The later release must not send a second "end".
    EXPECT_EQ(std::count(events.begin(), events.end(), "end"), 1) << escape;
    EXPECT_FALSE(slider->isEditing());
    // setValue calls no callback, so this resets the slider for the next round without adding
    // events.
    slider->setValue(50);
  }

  // A step button held when its press is taken away stops repeating at its next tick.
  events.clear();
  const Window::Rect& r = slider->incrementButton->fullRect;
  input->move(r.left + 3, r.top + 3);
  input->press(r.left + 3, r.top + 3);
  // The capture is cancelled right after the press, so advancing the clock by 2000 ms adds no
  // repeats. Only the press's own step to 51 is reported.
  mouse().cancelCapture();
  clock.advance(2000);
  input->release(r.left + 3, r.top + 3);
  EXPECT_EQ(events, (std::vector<std::string>{"begin", "change 51", "end"}));
}

TEST_F(SliderInputsTest, HoldingIncrementAtTheMaximumNotifiesNothingButStillBrackets) {
  auto slider = makeSlider(300);
  slider->setRange(9, 0, 10, 1);
  ASSERT_TRUE(slider->incrementButton->visible);
  const Window::Rect& r = slider->incrementButton->fullRect;
  input->move(r.left + 3, r.top + 3);
  input->press(r.left + 3, r.top + 3);
  clock.advance(2000);
  input->release(r.left + 3, r.top + 3);
  // The press steps 9 to 10 and reports it. Repeats at the maximum change nothing and report
  // nothing, yet "end" still closes the bracket.
  EXPECT_EQ(events, (std::vector<std::string>{"begin", "change 10", "end"}));
}

TEST_F(SliderInputsTest, NarrowSlidersHideTheirButtonsUnlessAskedToShowThem) {
  auto slider = makeSlider(60);
  EXPECT_FALSE(slider->incrementButton->visible);
  // At 60 pixels wide the buttons hide and the value button takes the whole width.
  EXPECT_EQ(slider->valueButton->fullRect.width, 60);
  slider->alwaysShowButtons = true;
  slider->procMove();
  EXPECT_TRUE(slider->incrementButton->visible);
  // Two 12-pixel step buttons leave 60 - 24 = 36 for the value.
  EXPECT_EQ(slider->valueButton->fullRect.width, 60 - 2 * 12);
}

TEST_F(SliderInputsTest, AButtonInputAcceptsOnlyTextsOfItsPattern) {
  Control::ButtonInputControl input_(*area, 100, 120);
  input_.specY = 200;
  input_.specH = 24;
  input_.updateRect();
  input_.procMove();
  // valuePattern checks the whole value: six letters or digits, or empty. inputPattern checks each
  // typed character, so "x" and other symbols never arrive.
  input_.valuePattern = std::wregex(L"^([0-9a-zA-Z]{6}|)$");
  input_.edit->inputPattern = std::wregex(L"[0-9a-zA-Z]");
  input_.placeholderText = L"未指定";
  input_.setText(L"ff0000", true, false);
  std::vector<std::wstring> values;
  input_.onChange = [&](Control::ButtonInputControl& b) { values.push_back(b.valueText); };
  input->move(150, 210);
  input->click(150, 210);
  ASSERT_TRUE(input_.isEditing());
  input->keyDown(Key::Back, L"\b");  // the whole text was selected: now empty, which the pattern allows
  EXPECT_EQ(input_.valueText, L"");
  for (wchar_t c : std::wstring(L"00ff0")) input->keyDown(0, std::wstring(1, c));
  // Partial texts do not match valuePattern, so valueText keeps the last matching text, which is
  // the empty one.
  EXPECT_EQ(input_.valueText, L"");  // five characters match nothing: the value stays
  input->keyDown(0, L"0");
  EXPECT_EQ(input_.valueText, L"00ff00");
  input->keyDown(Key::Escape);
  EXPECT_FALSE(input_.isEditing());
  // Escape closes the edit, and the last reported value is still "00ff00".
  EXPECT_EQ(values.back(), L"00ff00");
}

TEST_F(SliderInputsTest, ASliderButtonRaisesItsValueByOnePerTwoPixelsUp) {
  class Volume final : public Component::SliderButtonControl {
   public:
    using SliderButtonControl::SliderButtonControl;
    int getValue() override { return value; }
    std::wstring getText() override { return std::to_wstring(value); }
    // The control passes the value at the press and a delta. Moving 10 pixels up gives +5, so 55.
    // Moving to 20 pixels below the press gives -10, so 40.
    void setValue(int start, int delta) override { value = start + delta; }
    int value = 50;
  };
  Volume button(*area, 10, 300, 24, 24);
  input->move(20, 310);
  input->press(20, 310);
  input->move(20, 300);
  EXPECT_EQ(button.value, 55);
  input->move(20, 330);
  EXPECT_EQ(button.value, 40);
  input->release(20, 330);
}
