/*
 * Implements a numeric slider whose value is an integer count of steps. value is the number times
 * scale, clamped to [minimum, maximum], and valueText shows it with decimals digits after the
 * point. A centre button drags the value, two repeating buttons step it by one, and a hidden edit
 * box takes the centre button's place for typing; setEditing switches between them. Changes from
 * the user go through applyChange or setValueFromText. beginChange and endChange frame them, so
 * onChangeBegin and onChangeEnd run once per gesture.
 */
#include "window/control/SliderInputControl.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/qt/NativeWindow.h"
#include "platform/qt/VirtualKey.h"
#include "window/StyleBrushSet.h"
#include "window/WindowMouseService.h"
#include "window/control/ControlText.h"
#include "window/control/IconShape.h"
#include "window/control/NumberText.h"
#include "window/control/PaintScope.h"

namespace Control {
namespace {

using Key = Platform::VirtualKey;
using Cursor = Window::WindowMouseService::Cursor;

void setLayout(Window::WindowControl& control, int x, int y, int w, int h) {
  control.specX = x;
  control.specY = y;
  control.specW = w;
  control.specH = h;
}

}  // namespace

// The value button ------------------------------------------------------------------------------------------

SliderInputControl::SliderButton::SliderButton(SliderInputControl& owner)
    : ButtonControl(owner.controlArea, 0, 0, 0, 0), owner(owner) {}

// While hovering, the cursor shows that the button drags sideways.
void SliderInputControl::SliderButton::procMouseMove(int, int) { mouseService.setCursor(Cursor::ArrowsHorizontal); }

void SliderInputControl::SliderButton::procLeftDown(int x, int y) {
  owner.beginChange();
  // The press opens a change gesture that procCaptureRelease closes.
  mouseService.startCapture(x, y, owner.hideMouseWhileDragging ? Cursor::Hidden : Cursor::Pick);
  // pressValue_ keeps the value Escape restores; dragStartValue is the base the drag counts from.
  dragStartValue = pressValue_ = owner.value;
  dragStartX = x;
  dragBase_ = 0;
  // Fine mode is read at the press; a change of Shift during the drag restarts the count.
  fine = Key::isDown(Key::Shift);
  procPaint();
}

void SliderInputControl::SliderButton::procMouseDrag(int dx, int) {
  const bool shift = Key::isDown(Key::Shift);
  if (shift != fine) {
    // Start again from here, so the value does not jump when the speed changes.
    dragBase_ = dx;
    fine = shift;
    dragStartValue = owner.value;
    dragStartX += dx;
  }
  // Pixels dragged since the last restart.
  const int64_t distance = static_cast<int64_t>(dx) - dragBase_;
  int64_t next = 0;
  if (shift) {
    // In fine mode each pixel moves fineDragStep units.
    next = dragStartValue + distance * owner.fineDragStep;
  } else {
    const int64_t r = std::llround(static_cast<double>(distance) * owner.unitsPerPixel);
    // The rounded distance is trimmed toward zero to a multiple of dragStep: with step 5, 37 gives
    // 35 and -37 gives -35.
    next = dragStartValue + r - r % owner.dragStep;
  }
  // applyChange clamps and ignores an unchanged value.
  owner.applyChange(next);
}

bool SliderInputControl::SliderButton::procCaptureKey(int key) {
  if (key == Key::Escape) {
    // Escape restores the value at the press, then ends the capture.
    owner.applyChange(pressValue_);
    mouseService.cancelCapture();
    return true;
  }
  if (key != Key::Left && key != Key::Right) return false;
  const int step = key == Key::Left ? -1 : 1;
  // The base moves with the key step, so further dragging keeps the step.
  dragStartValue += step;
  owner.applyChange(static_cast<int64_t>(owner.value) + step);
  return true;
}

void SliderInputControl::SliderButton::procLeftUp(int, int) {
  // A press released without a drag opens the edit box.
  if (!mouseService.dragStarted()) owner.setEditing(true);
}

void SliderInputControl::SliderButton::procCaptureRelease() {
  owner.endChange();
  procPaint();
}

void SliderInputControl::SliderButton::procPaint() {
  PaintScope scope(*this, *this);
  if (!scope) return;
  const int w = fullRect.width, h = fullRect.height;
  // A disabled slider shows only a fill, with no text.
  if (!enabled || !owner.enabled) {
    fillRectangle(0, 0, w, h, brushes.grouping.get());
    return;
  }
  // At zero with a placeholder, valueText is empty and the placeholder is shown instead.
  const std::wstring& shown =
      owner.value == 0 && !owner.placeholderText.empty() ? owner.placeholderText : owner.valueText;
  if (captured || hovered) {
    fillRectangle(0, 0, w, h, captured ? brushes.buttonBodySelect.get() : brushes.buttonBodyHover.get());
    if (owner.showMarker && owner.minimum < owner.maximum && w > 8) {
      // The marker's left edge spans w - 4 pixels: range 0..100, value 50, width 104 gives 50, a
      // marker from 50 to 54.
      const int m = static_cast<int>(std::lround(static_cast<double>(owner.value - owner.minimum) * (w - 4) /
                                                 (owner.maximum - owner.minimum)));
      fillRectangle(m, 0, m + 4, h, brushes.sliderCursor.get());
    }
  } else {
    fillRectangle(0, 0, w, h, brushes.buttonBody.get());
    if (w > 8) {
      // Grips are two border strips at each edge, drawn only when idle and wider than 8 pixels.
      if (owner.leftGrip) {
        fillRectangle(0, 0, 2, h, brushes.border.get());
        fillRectangle(3, 0, 4, h, brushes.border.get());
      }
      if (owner.rightGrip) {
        fillRectangle(w - 4, 0, w - 3, h, brushes.border.get());
        fillRectangle(w - 2, 0, w, h, brushes.border.get());
      }
    }
  }
  const ControlText text(*owner.textFormat->get(), shown);
  text.draw(*this, (w - text.width) / 2, (h - text.height) / 2, brushes.text.get());
}

// The edit box -----------------------------------------------------------------------------------------------

SliderInputControl::SliderEdit::SliderEdit(SliderInputControl& owner) : EditControl(owner.controlArea), owner(owner) {}

bool SliderInputControl::SliderEdit::procKeyDown(int key) {
  // Return and Escape both drop the focus, which leaves edit mode through procKillFocus; Escape
  // does not restore the value.
  if (key == Key::Return || key == Key::Escape) {
    if (focused) mouseService.changeFocus(nullptr);
    return true;
  }
  return EditControl::procKeyDown(key);
}

void SliderInputControl::SliderEdit::procWheel(int, int, int delta) {
  // The typed text is parsed and stepped by one, with a wheel delta of zero or below stepping up.
  // The box then shows the clamped value's text.
  owner.setValueFromText(text, delta <= 0 ? 1 : -1);
  text = owner.valueText;
  updateTextLayout();
  updateScroll();
  procPaint();
}

void SliderInputControl::SliderEdit::procKillFocus(Window::WindowMouse* next) {
  EditControl::procKillFocus(next);
  // Losing the focus leaves edit mode, ends the change and resets the cursor.
  owner.setEditing(false);
  mouseService.setCursor(Cursor::Arrow);
  mouseService.updateWindowCursor();
}

void SliderInputControl::SliderEdit::setFocus(bool on) {
  // Gaining focus opens edit mode; losing it goes through the same path as a real focus loss.
  if (on) owner.setEditing(true);
  else procKillFocus(nullptr);
}

// The slider -------------------------------------------------------------------------------------------------

SliderInputControl::SliderInputControl(Window::ControlArea& area, int x, int y, int height)
    : WindowControlRenderTarget(area, x, y, 0, height),
      value(INT_MAX),
      textFormat(&fontResource->editControl),
      controlArea(depth, &visibleRect, &fullRect) {
  // value starts at INT_MAX, so a first setValue to any lower value differs and writes valueText.
  build();
}

SliderInputControl::SliderInputControl(Window::WindowControl& parent, int x, int y, int height)
    : WindowControlRenderTarget(parent, x, y, 0, height),
      value(INT_MAX),
      textFormat(&fontResource->editControl),
      controlArea(depth, &visibleRect, &fullRect) {
  build();
}

SliderInputControl::~SliderInputControl() = default;

void SliderInputControl::build() {
  // minimumWidth is the width of a wide sample number; procMove shows the step buttons only when
  // this fits beside them.
  minimumWidth = ControlText(*textFormat->get(), L"-999999.000").width;
  decrementButton = std::make_unique<RepeatClickButtonControl>(controlArea, IconSliderMinusShape);
  incrementButton = std::make_unique<RepeatClickButtonControl>(controlArea, IconSliderPlusShape);
  valueButton = std::make_unique<SliderButton>(*this);
  edit = std::make_unique<SliderEdit>(*this);
  for (RepeatClickButtonControl* button : {decrementButton.get(), incrementButton.get()}) {
    const int step = button == decrementButton.get() ? -1 : 1;
    // Each step button opens the change at its press, steps by one on each repeat and closes the
    // change at its release.
    button->onPress = [this](RepeatClickButtonControl&) { beginChange(); };
    button->onClick = [this, step](ButtonControl&) { applyChange(static_cast<int64_t>(value) + step); };
    button->onRelease = [this](RepeatClickButtonControl&) { endChange(); };
  }
  edit->textFormat = textFormat;
  edit->centerHorizontally = true;
  edit->centerVertically = true;
  edit->wheelEnabled = true;
  edit->inputPattern = std::wregex(L"[0-9+-.]");
  edit->visible = false;
  // The value follows the text at each edit, without a step.
  edit->onChange = [this](EditControl& box) { setValueFromText(box.text, 0); };
  procMove();
}

void SliderInputControl::beginChange() {
  // A second begin within a gesture is ignored, so onChangeBegin runs once.
  if (changing) return;
  changing = true;
  if (onChangeBegin) onChangeBegin(*this);
}

void SliderInputControl::endChange() {
  if (!changing) return;
  changing = false;
  if (onChangeEnd) onChangeEnd(*this);
}

void SliderInputControl::copyTextToEdit() {
  edit->text = valueText;
  edit->updateTextLayout();
  edit->updateScroll();
}

void SliderInputControl::applyChange(int64_t next) {
  // The maximum is taken as at least the minimum, so an inverted range collapses to its minimum;
  // an unchanged result sends no onChange.
  const int v = static_cast<int>(std::clamp<int64_t>(next, minimum, std::max(minimum, maximum)));
  if (v == value) return;
  value = v;
  updateText();
  copyTextToEdit();
  // Both children are repainted, since either may be showing.
  edit->procPaint();
  valueButton->procPaint();
  if (onChange) onChange(*this);
}

void SliderInputControl::setRange(double defaultNumber, double low, double high, double step) {
  // All bounds count steps: step 0.01 gives scale 100, decimals 2, and low -1 and high 1 become
  // -100 and 100.
  defaultValue = static_cast<int>(std::lround(defaultNumber / step));
  minimum = static_cast<int>(std::lround(low / step));
  maximum = static_cast<int>(std::lround(high / step));
  scale = static_cast<int>(std::lround(1.0 / step));
  decimals = scale > 0 ? static_cast<int>(std::floor(std::log10(static_cast<double>(scale)))) : 0;
  setValue(defaultNumber);
  updateDragSpeeds();
}

void SliderInputControl::setValue(double number) {
  // Set from code: this changes value and text but neither repaints nor calls onChange.
  const int64_t scaled = std::llround(static_cast<double>(scale) * number);
  const int v = static_cast<int>(std::clamp<int64_t>(scaled, minimum, std::max(minimum, maximum)));
  if (v == value) return;
  value = v;
  updateText();
  copyTextToEdit();
}

void SliderInputControl::updateText() {
  if (value == 0 && !placeholderText.empty()) {
    valueText.clear();
    return;
  }
  // The magnitude is taken in 64 bits, so the lowest int's absolute value fits.
  const int64_t magnitude = std::llabs(static_cast<int64_t>(value));
  std::wstring digits = std::to_wstring(magnitude);
  if (decimals > 0) {
    // The digits are padded to one more than the decimals before the point goes in: -5 with 2
    // decimals gives "5", "005", "0.05", then "-0.05".
    if (static_cast<int>(digits.size()) < decimals + 1)
      digits.insert(0, static_cast<size_t>(decimals + 1) - digits.size(), L'0');
    digits.insert(digits.size() - static_cast<size_t>(decimals), 1, L'.');
  }
  valueText = value < 0 ? L"-" + digits : digits;
}

void SliderInputControl::setValueFromText(const std::wstring& text, int delta) {
  beginChange();
  double parsed = 0.0;
  if (NumberText::toDouble(text, parsed)) {
    // The scaled number is clamped to the int range first, so the rounding and the added delta
    // cannot overflow.
    const double c = std::clamp(static_cast<double>(scale) * parsed, -2147483648.0, 2147483647.0);
    const int64_t v =
        std::clamp<int64_t>(std::llround(c) + delta, minimum, std::max(minimum, maximum));
    // The edit text is left as typed; only valueText and the listener follow.
    if (v != value) {
      value = static_cast<int>(v);
      updateText();
      if (onChange) onChange(*this);
    }
    return;
  }
  // Text that is not a number leaves the value alone; empty text resets it to the default.
  if (!text.empty()) return;
  const int v = std::clamp(defaultValue, minimum, std::max(minimum, maximum));
  if (v != value) {
    value = v;
    updateText();
    if (onChange) onChange(*this);
  }
}

void SliderInputControl::setEditing(bool editing) {
  // Switching modes ends any open change gesture first.
  endChange();
  if (editing) {
    valueButton->visible = false;
    edit->visible = true;
    copyTextToEdit();
    // The whole text is selected with the caret at the end, so typing replaces the value.
    edit->selectionStart = 0;
    edit->selectionEnd = edit->textLength;
    edit->caret = edit->textLength;
    edit->anchor = 0;
    edit->updateScroll();
    edit->caretVisible = true;
    edit->takeFocus();
    // Numbers need no input method.
    if (mouseService.imeAssociated())
      if (Platform::NativeWindow* window = mouseService.window()) window->setInputMethodEnabled(false);
  } else {
    valueButton->visible = true;
    edit->visible = false;
    // Leaving edit mode also drops the focus if the box still has it.
    if (edit->focused) mouseService.changeFocus(nullptr);
  }
  edit->procPaint();
  valueButton->procPaint();
}

void SliderInputControl::updateDragSpeeds() {
  int w = visibleRect.width;
  // Widths below 2 count as 1, so the division never is by zero.
  if (w < 2) w = 1;
  // Units per pixel is the range spread over the width, capped at ten whole units per pixel.
  unitsPerPixel = std::min(10.0f * static_cast<float>(scale),
                           static_cast<float>(maximum - minimum) / static_cast<float>(w));
  dragStep = 1;
  fineDragStep = 1;
  bool stepFound = false, fineFound = false;
  // Candidate steps go from scale down through halves and two-fifths: scale 100 tries 100, 50, 25,
  // 10, 5, 2, 1. The largest candidate within unitsPerPixel becomes dragStep, and the largest
  // within a tenth of it becomes fineDragStep; both stay 1 when none fits.
  for (int d = std::max(scale, 1);; d = d % 2 == 0 ? d / 2 : 2 * d / 5) {
    if (!stepFound && static_cast<float>(d) <= unitsPerPixel) {
      dragStep = d;
      stepFound = true;
    }
    if (!fineFound && static_cast<float>(d) * 10.0f <= unitsPerPixel) {
      fineDragStep = d;
      fineFound = true;
    }
    if (d <= 1) break;
  }
}

void SliderInputControl::procMove() {
  const int w = visibleRect.width, b = visibleRect.height / 2;
  // With height 20, each step button is 10 wide; unless forced, they show only when the sample
  // number and both buttons fit.
  const bool buttons = !hideButtons && (alwaysShowButtons || w >= minimumWidth + 2 * b);
  decrementButton->visible = incrementButton->visible = buttons;
  if (buttons) {
    // The decrement button takes the left b pixels and the increment button the right b; the value
    // button and edit box share the span between.
    setLayout(*decrementButton, 0, 0, b, 0);
    setLayout(*incrementButton, -b, 0, 0, 0);
    setLayout(*valueButton, b, 0, -b, 0);
    setLayout(*edit, b, 0, -b, 0);
  } else {
    setLayout(*valueButton, 0, 0, 0, 0);
    setLayout(*edit, 0, 0, 0, 0);
  }
  controlArea.updateLayout();
  // The drag speeds depend on the width, so they are recomputed after each layout.
  updateDragSpeeds();
}

void SliderInputControl::procPaint() {
  if (!visible) return;
  // Children are painted from a copy of the list, so a paint that changes the list does not
  // disturb the loop.
  for (Window::WindowControl* child : std::vector<Window::WindowControl*>(controlArea.children)) child->procPaint();
}

}  // namespace Control
