#pragma once

#include <array>
#include <memory>

#include "edit/EditService.h"
#include "window/ControlArea.h"
#include "window/WindowControlRenderTarget.h"

namespace Control {
class LayoutControl;
class SliderInputControl;
class TextControl;
}  // namespace Control

namespace Component {

class EffectColorSettingComponent;

// Three rows of a one-letter label and a numeric slider that show the colour window's colour as numbers. A drag
// or a typed number writes through the window at every change and is one undo step from begin to end. Tab moves
// between the three numbers. The derived inputs say what the rows show and how a row's number changes the colour.
class EffectColorInputBase : public Window::WindowControlRenderTarget, public Edit::EditInstance {
 public:
  struct Row {
    const wchar_t* label;
    double maximum;
    double step;
  };

  EffectColorInputBase(Window::ControlArea& area, EffectColorSettingComponent& window, const std::array<Row, 3>& rows);
  ~EffectColorInputBase() override;

  // Sets the three numbers from the window.
  virtual void refresh() = 0;
  // A row's number changed to value (in the shown unit).
  virtual void changed(int row, double value) = 0;

  void procMove() override;
  void procPaint() override;

  EffectColorSettingComponent& window;
  int rowHeight;
  Window::ControlArea controlArea;
  std::unique_ptr<Control::LayoutControl> inner;
  std::array<std::unique_ptr<Control::TextControl>, 3> labels;
  std::array<std::unique_ptr<Control::SliderInputControl>, 3> sliders;

 protected:
  // Sets the sliders without callbacks and applies the object setting window's slider options.
  void show(const std::array<double, 3>& values);
};

}  // namespace Component
