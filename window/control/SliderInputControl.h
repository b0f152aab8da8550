#pragma once

#include <functional>
#include <memory>
#include <string>

#include "window/ControlArea.h"
#include "window/WindowControlRenderTarget.h"
#include "window/control/ButtonControl.h"
#include "window/control/ControlResource.h"
#include "window/control/EditControl.h"
#include "window/control/RepeatClickButtonControl.h"

namespace Control {

// The numeric slider: a value between a decrement and an increment button. Dragging across the value changes it
// in snapped steps (finer with Shift), a click without drag turns it into an edit box, the buttons step it and
// repeat while held. Values are integers in step units (1 / step per unit of the shown number). Changes reach
// the owner through onChange; a change group (from the first change to the end of the gesture) is bracketed by
// onChangeBegin and onChangeEnd.
class SliderInputControl : public Window::WindowControlRenderTarget {
 public:
  class SliderButton : public ButtonControl {
   public:
    explicit SliderButton(SliderInputControl& owner);
    void procMouseMove(int x, int y) override;
    void procLeftDown(int x, int y) override;
    void procMouseDrag(int dx, int dy) override;
    // The arrows step the value; Escape puts back the value of the press and ends the drag.
    bool procCaptureKey(int key) override;
    void procLeftUp(int x, int y) override;
    // Also when a keyboard command takes the drag away (a button's cancel ends as its release).
    void procCaptureRelease() override;
    void procPaint() override;

    SliderInputControl& owner;
    int dragStartValue = 0;
    int dragStartX = 0;
    bool fine = false;

   private:
    // The drag distance at the last restart (Shift pressed or released during a drag).
    int dragBase_ = 0;
    // The value when the press began.
    int pressValue_ = 0;
  };

  class SliderEdit : public EditControl {
   public:
    explicit SliderEdit(SliderInputControl& owner);
    bool procKeyDown(int key) override;
    void procWheel(int x, int y, int delta) override;
    void procKillFocus(Window::WindowMouse* next) override;
    void setFocus(bool on) override;
    bool canFocus() override { return owner.visible && owner.enabled; }

    SliderInputControl& owner;
  };

  // Layout x, y, 0, height: stretching to the right edge.
  SliderInputControl(Window::ControlArea& area, int x, int y, int height);
  SliderInputControl(Window::WindowControl& parent, int x, int y, int height);
  ~SliderInputControl() override;

  // Values in the shown unit; step is the smallest change (0.01 shows two decimals).
  void setRange(double defaultValue, double minimum, double maximum, double step);
  // The value in the shown unit, rounded to steps and clamped; no callback runs.
  void setValue(double value);
  void updateText();
  // The edit's text (delta 0) or its wheel (delta +1 / -1) as a new value.
  void setValueFromText(const std::wstring& text, int delta);
  void setEditing(bool editing);
  bool isEditing() const { return edit->visible; }

  void procMove() override;
  void procPaint() override;

  ControlResource::Ref fontResource;
  int minimumWidth = 0;
  int value;
  int defaultValue = 0;
  int minimum = 0;
  int maximum = 0;
  int scale = 1;
  int decimals = 0;
  float unitsPerPixel = 1.0f;
  int dragStep = 1;
  int fineDragStep = 1;
  bool hideMouseWhileDragging = false;
  bool hideButtons = false;
  bool alwaysShowButtons = false;
  std::wstring valueText;
  std::wstring placeholderText;
  Resource::TextFormat* textFormat;
  bool leftGrip = false;
  bool rightGrip = false;
  bool showMarker = true;
  bool changing = false;
  std::function<void(SliderInputControl&)> onChange;
  std::function<void(SliderInputControl&)> onChangeBegin;
  std::function<void(SliderInputControl&)> onChangeEnd;
  Window::ControlArea controlArea;
  std::unique_ptr<RepeatClickButtonControl> decrementButton;
  std::unique_ptr<RepeatClickButtonControl> incrementButton;
  std::unique_ptr<SliderButton> valueButton;
  std::unique_ptr<SliderEdit> edit;

 private:
  void build();
  void beginChange();
  void endChange();
  // Applies a user change: clamps, and when it changed the value updates the texts, repaints and notifies.
  void applyChange(int64_t next);
  void copyTextToEdit();
  void updateDragSpeeds();
};

}  // namespace Control
