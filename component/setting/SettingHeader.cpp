/*
 * Lays out the header as the section gauge on the left and a button layout holding the add-filter
 * icon button on the right, both in the header's own control area. updateGauge passes the window's
 * target and the scene's cursor frame to the gauge, repaints it, and enables the button while
 * there is a target. The wheel and the context-menu commands act on the target through the edit
 * service and the edit commands. Painting fills the background, then paints each child of the
 * control area.
 */
#include "component/setting/SettingHeader.h"

#include <algorithm>
#include <vector>

#include "component/editor/menu/ListPopupMenu.h"
#include "component/setting/SettingComponent.h"
#include "component/setting/SettingHeaderGaugeControl.h"
#include "edit/EditCommand.h"
#include "edit/Object.h"
#include "effect/EffectBase.h"
#include "edit/Scene.h"
#include "window/StyleBrushSet.h"
#include "window/WindowMouseService.h"
#include "window/control/IconShape.h"
#include "window/control/PaintScope.h"
#include "window/menu/PopupMenu.h"

namespace Component {

SettingHeader::SettingHeader(Window::ControlArea& area, SettingComponent& window, int32_t width, int32_t height)
    : WindowControlRenderTarget(area, 0, 0, width, height),
      window(window),
      quarter(height / 4),
      controlArea(depth, &visibleRect, &fullRect) {
  wheelEnabled = true;
  contextMenuEnabled = true;
  // Worked numbers: a height of 40 gives quarter 10 and gaugeEnd 15 - 40 = -25. The gauge's width
  // and the button layout's x both take that value, so the gauge ends where the layout begins.
  const int32_t c = height, d = quarter;
  const int32_t gaugeEnd = d * 3 / 2 - c;
  gauge = std::make_unique<Control::SettingHeaderGaugeControl>(controlArea, window, 0, 0, gaugeEnd, 0);
  buttonLayout = std::make_unique<Control::LayoutControl>(controlArea, gaugeEnd, d, 0, -d);
  // The layout is taken out of the mouse service, so the layout itself is not a mouse target; its
  // button still is.
  mouseService.unregisterMouse(buttonLayout.get());
  addFilterButton =
      std::make_unique<Control::IconButtonControl>(*buttonLayout, 0, c - 2 * d, Control::IconPlusShape, true);
  addFilterButton->toolTip = L"フィルタ効果を追加";
  // The button starts disabled; updateGauge enables it once the window has a target.
  addFilterButton->enabled = false;
  addFilterButton->onClick = [this](Control::ButtonControl&) { showAddFilterMenu(); };
}

SettingHeader::~SettingHeader() = default;

void SettingHeader::updateGauge() {
  // The gauge and button repaints below run inside one draw scope that covers the whole header.
  DrawScope scope(*this, fullRect.left, fullRect.top, fullRect.left + fullRect.width, fullRect.top + fullRect.height,
                  true);
  gauge->setObject(window.target);
  // The cursor may have moved while another object was shown: the gauge's time and the add-point entry read it.
  if (const std::shared_ptr<Edit::Scene>& scene = window.editService().getCurrentScene()) {
    gauge->cursorFrame = scene->cursorFrame;
  }
  gauge->procPaint();
  const bool enabled = window.target != nullptr;
  // The button is repainted only when its enabled state actually flips.
  if (addFilterButton->enabled != enabled) {
    addFilterButton->enabled = enabled;
    addFilterButton->procPaint();
  }
}

void SettingHeader::procWheel(int, int, int delta) {
  const std::shared_ptr<Edit::Object> target = window.target;
  const std::shared_ptr<Edit::Scene>& scene = window.editService().getCurrentScene();
  if (!target || !scene) return;
  const int32_t current = scene->cursorFrame;
  // A positive delta steps one frame back and a negative one steps forward, clamped to the
  // target's start..end. With the cursor on start and a positive delta, the result equals current,
  // so nothing is set. With the cursor at 5 and a target spanning 10..20, the result is clamped to
  // 10, which pulls the cursor into the object.
  const int32_t next = std::clamp(current + (delta > 0 ? -1 : 1), target->start, target->end);
  if (next != current) window.editService().setCurrentFrame(next);
}

void SettingHeader::procContextMenu(int, int) {
  Window::PopupMenu menu;
  const std::shared_ptr<Edit::Object> target = window.target;
  if (!target) {
    window.showOptionMenu(menu);
    menu.show();
    return;
  }
  // The frame and the point are those of the moment the menu opens.
  const int32_t frame = gauge->cursorFrame;
  const int32_t point = window.shownPoint;
  // Adding is enabled only where the target accepts a new section at the captured frame.
  menu.enableItem(menu.insertItem(L"カーソル位置に中間点を追加",
                                  [target, frame] { Edit::EditCommand::createSection(target, frame); }),
                  target->canCreateSection(frame));
  menu.enableItem(menu.insertItem(L"中間点を削除", [target, point] { Edit::EditCommand::deleteSection(target, point); }),
                  point >= 1 && point <= target->getOffsetCount());
  menu.show();
}

void SettingHeader::showAddFilterMenu() {
  const std::shared_ptr<Edit::Object> target = window.target;
  // The menu's effect list is built from the type of the target's first effect, so a target with
  // no effects gets no menu.
  if (!target || target->effects.empty()) return;
  Window::PopupMenu menu;
  Menu::insertEffectMenu(menu, target, Menu::kFilterSelector, target->effects.front()->type, nullptr);
  menu.show();
}

void SettingHeader::procPaint() {
  Control::PaintScope scope(*this, *this);
  if (!scope) return;
  fillRectangle(0, 0, fullRect.width, fullRect.height, brushes.grouping.get());
  // The loop walks a copy of the children list, so a change to that list during a child's paint
  // does not disturb it.
  for (Window::WindowControl* child : std::vector<Window::WindowControl*>(controlArea.children)) child->procPaint();
}

void SettingHeader::procMove() { controlArea.updateLayout(); }

}  // namespace Component
