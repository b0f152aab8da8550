/*
 * Builds three label-and-slider rows in its own control area and routes each slider's begin,
 * change and end into the colour window. Begin and end bracket one edit, and every change passes
 * the row and its shown value to the derived class's changed. show pushes values back to the
 * sliders and applies the slider options of the object setting window.
 */
#include "component/setting/color/EffectColorInputBase.h"

#include "component/setting/SettingComponent.h"
#include "component/setting/color/EffectColorSettingComponent.h"
#include "window/StyleBrushSet.h"
#include "window/WindowMouseService.h"
#include "window/control/EditFocusGroup.h"
#include "window/control/LayoutControl.h"
#include "window/control/PaintScope.h"
#include "window/control/SliderInputControl.h"
#include "window/control/TextControl.h"

namespace Component {

EffectColorInputBase::EffectColorInputBase(Window::ControlArea& area, EffectColorSettingComponent& window,
                                           const std::array<Row, 3>& rows)
    : WindowControlRenderTarget(area, 0, 0, 1, 1),
      window(window),
      rowHeight(window.itemHeight),
      controlArea(depth, &visibleRect, &fullRect) {
  inner = std::make_unique<Control::LayoutControl>(controlArea, 0, 2, 0, 0);
  mouseService.unregisterMouse(inner.get());
  // One focus list shared by the three edits, so Tab moves among them.
  auto group = std::make_shared<Control::EditFocusGroup::List>();
  const int h = rowHeight;
  for (int i = 0; i < 3; ++i) {
    // Rows are stacked with a 2-pixel gap: a height of 20 puts row 2 at y = 44.
    const int y = i * (h + 2);
    labels[i] = std::make_unique<Control::TextControl>(*inner, 0, y, h, h, rows[i].label, 1);
    auto& slider = sliders[i] = std::make_unique<Control::SliderInputControl>(*inner, h, y, h);
    slider->setRange(0.0, 0.0, rows[i].maximum, rows[i].step);
    slider->edit->setGroup(group);
    slider->onChangeBegin = [this](Control::SliderInputControl&) { this->window.beginEdit(); };
    slider->onChangeEnd = [this](Control::SliderInputControl&) { this->window.endEdit(); };
    slider->onChange = [this, i](Control::SliderInputControl& s) {
      // The slider's raw value divided by its scale gives the number in the shown unit.
      changed(i, static_cast<double>(s.value) / static_cast<double>(s.scale));
    };
  }
  controlArea.updateLayout();
}

EffectColorInputBase::~EffectColorInputBase() = default;

void EffectColorInputBase::show(const std::array<double, 3>& values) {
  const SettingComponent* options = SettingComponent::instance();
  for (int i = 0; i < 3; ++i) {
    sliders[i]->setValue(values[i]);
    // Without the setting component the pointer stays visible while dragging and the marker is
    // shown.
    sliders[i]->hideMouseWhileDragging = options && options->slideMouseHidden != 0;
    sliders[i]->showMarker = !options || options->sliderCursorHidden == 0;
  }
}

void EffectColorInputBase::procMove() { controlArea.updateLayout(); }

void EffectColorInputBase::procPaint() {
  Control::PaintScope scope(*this, *this);
  if (!scope) return;
  fillRectangle(0, 0, fullRect.width, fullRect.height, brushes.grouping.get());
  // Iterates over a copy, so a child that changes the list while painting does not break the loop.
  for (Window::WindowControl* child : std::vector<Window::WindowControl*>(controlArea.children)) child->procPaint();
}

}  // namespace Component
