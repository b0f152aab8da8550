/*
 * Builds and paints the header row of the time-control window. The constructor places a clock
 * bitmap button, a title text and a layout holding the preset and close buttons, all in the
 * header's own control area. The buttons forward to the owning window: the preset button opens its
 * preset menu, the close button closes it, and a press on the header itself opens the target menu.
 * On paint the header fills itself with a brush that depends on hover, hands that brush to both
 * icon buttons, and then paints each child. A move relays out the children.
 */
#include "component/setting/time/EffectTimeSettingHeader.h"

#include "component/setting/time/EffectTimeSettingComponent.h"
#include "window/IconBitmapSet.h"
#include "window/StyleBrushSet.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/control/IconShape.h"
#include "window/control/PaintScope.h"

namespace Component {

EffectTimeSettingHeader::EffectTimeSettingHeader(Window::ControlArea& area, EffectTimeSettingComponent& window,
                                                 int32_t height)
    : WindowControlRenderTarget(area, 0, 0, 0, height), window(window), controlArea(depth, &visibleRect, &fullRect) {
  const int32_t h = height;
  // Square icon with a 2-pixel inset on every side of the header's height, e.g. height 24 gives a
  // 20 by 20 button at (2, 2).
  clockButton = std::make_unique<Control::BitmapButtonControl>(controlArea, 2, 2, h - 4, h - 4);
  clockButton->bitmap = windowService.icons.get(Window::IconBitmapSet::Clock);
  title = std::make_unique<Control::TextControl>(controlArea, h + 2, 0, -2 * h, 0, L"", 2);
  buttonLayout = std::make_unique<Control::LayoutControl>(controlArea, -2 * h, 2, 0, -2);
  mouseService.unregisterMouse(buttonLayout.get());
  // The preset and close buttons sit side by side in the layout, at offsets 0 and h, each h - 4
  // high.
  presetButton = std::make_unique<Control::IconButtonControl>(*buttonLayout, 0, h - 4, Control::IconListShape, false);
  presetButton->toolTip = L"制御点のプリセットを読込";
  presetButton->onClick = [this](Control::ButtonControl&) { this->window.showPresetMenu(); };
  closeButton = std::make_unique<Control::IconButtonControl>(*buttonLayout, h, h - 4, Control::IconCloseShape, false);
  closeButton->onClick = [this](Control::ButtonControl&) { this->window.close(); };
}

EffectTimeSettingHeader::~EffectTimeSettingHeader() = default;

void EffectTimeSettingHeader::procLeftDown(int, int) { window.showTargetMenu(); }

void EffectTimeSettingHeader::procPaint() {
  Control::PaintScope scope(*this, *this);
  if (!scope) return;
  Platform::DrawBrush* back = hovered ? brushes.groupingSelect.get() : brushes.grouping.get();
  fillRectangle(0, 0, fullRect.width, fullRect.height, back);
  // Set before the buttons paint, so their background matches the header's current hovered or
  // plain fill.
  presetButton->backgroundBrush = back;
  closeButton->backgroundBrush = back;
  clockButton->procPaint();
  title->procPaint();
  presetButton->procPaint();
  closeButton->procPaint();
}

// The children are placed in the header's own control area, so they are laid out again whenever
// the header moves or resizes.
void EffectTimeSettingHeader::procMove() { controlArea.updateLayout(); }

}  // namespace Component
