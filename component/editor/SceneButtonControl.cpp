/*
 * One scene-list row drawn as a button: a landscape icon, the trimmed scene name and a grouping
 * strip under it. A press captures the mouse. Each drag event then asks dragStep whether the row
 * has passed half of a neighbour and, if so, swaps it one place. A release with no drag makes the
 * row's scene the one edited. pressed and menuOpen hold the row's state between these handlers,
 * and procPaint reads them to pick the body brush.
 */
#include "component/editor/SceneButtonControl.h"

#include <algorithm>

#include "component/editor/SceneListComponent.h"
#include "edit/EditService.h"
#include "edit/Scene.h"
#include "system/Service.h"
#include "window/StyleBrushSet.h"
#include "window/StyleMetrics.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/control/ControlText.h"
#include "window/control/ListItemControl.h"
#include "window/control/PaintScope.h"
#include "window/menu/PopupMenu.h"

namespace Component {
namespace {

int itemHeight() { return Window::StyleMetrics::listItemHeight; }

Edit::EditService& edit() { return *System::Service<Edit::EditService>::get(); }

}  // namespace

SceneButtonControl::SceneButtonControl(Control::ListItemControl& list, const std::shared_ptr<Edit::Scene>& scene)
    : ButtonControl(list.itemArea, 0, 0, 0, itemHeight() + 2), ListItemBase(list, *this), scene(scene) {
  contextMenuEnabled = true;
}

int SceneButtonControl::dragStep(int d, int index, int count, int height, int previousHeight, int nextHeight) {
  if (count <= 1) return 0;
  // Moving up needs a margin of 4 pixels past the threshold. Height 22 with a previous row of 22
  // gives min(0, 0) - 4 = -4; a previous row of 30 gives -4 - 4 = -8.
  if (d < 0) return index > 0 && d < std::min((height - previousHeight) / 2, 0) - 4 ? -1 : 0;
  // Moving down with height 22 and a next row of 22 needs d > 26. A next row of 10 gives min(10,
  // 16) + 4 = 14.
  return index < count - 1 && d > std::min(nextHeight, (height + nextHeight) / 2) + 4 ? 1 : 0;
}

int SceneButtonControl::getOrder() { return scene->displayOrder; }

void SceneButtonControl::setOrder(int order) { edit().project.setDisplayOrder(*scene, order); }

// Scene 0 stays fixed at its place.
bool SceneButtonControl::canMove() { return scene->id != 0; }

void SceneButtonControl::procLeftDown(int, int) {
  pressed = true;
  // The row's own corner is the drag origin; the cursor says whether the row can move at all.
  mouseService.startCapture(0, 0, canMove() ? Window::WindowMouseService::Cursor::SwapVertical
                                            : Window::WindowMouseService::Cursor::No);
  procPaint();
}

void SceneButtonControl::procMouseDrag(int, int) {
  if (!pressed || !canMove()) return;
  const int index = list.findItem(this);
  const int count = static_cast<int>(list.items.size());
  // The row may not be in the list's items, and then nothing moves.
  if (index < 0) return;
  // Gives height 0 past either end of the list. For the first and last rows, dragStep's own index
  // checks already refuse the move.
  const auto heightOf = [&](int i) { return i >= 0 && i < count ? list.items[i]->control.fullRect.height : 0; };
  const int d = mouseService.lastMoveY() - fullRect.top;
  const int step = dragStep(d, index, count, fullRect.height, heightOf(index - 1), heightOf(index + 1));
  // At most one swap per drag event; a long drag moves the row one neighbour at a time over later
  // events.
  if (step != 0) swapItems(*list.items[index + step]);
}

void SceneButtonControl::procLeftUp(int, int) {
  pressed = false;
  procPaint();
  // Switching rebuilds the list, this row with it: nothing may follow.
  if (!mouseService.dragStarted()) edit().updateScene(scene->id);
}

void SceneButtonControl::procCaptureRelease() {
  pressed = false;
  procPaint();
}

void SceneButtonControl::procMouseHover() { showToolTipBelowCursor(scene->getInfoText()); }

void SceneButtonControl::procContextMenu(int, int) {
  Window::PopupMenu menu;
  edit().addSceneMenuItem(*scene, ComponentWindow::menuInserter(menu));
  menu.insertSeparator();
  if (auto* window = System::Service<SceneListComponent>::get()) window->appendWindowMenu(menu);
  menuOpen = true;
  procPaint();
  // The chosen command may rebuild the list: the row is repainted before it runs, never after.
  menu.show([this] {
    menuOpen = false;
    procPaint();
  });
}

void SceneButtonControl::procPaint() {
  Control::PaintScope scope(*this, *this);
  if (!scope) return;
  const int h = itemHeight(), w = fullRect.width;
  Platform::DrawBrush* body = brushes.buttonBody.get();
  // Brush priority: the displayed scene first, then an open menu, disabled, pressed and hovered.
  if (scene->id == edit().project.displayScene) body = brushes.buttonBodySelect.get();
  else if (menuOpen) body = brushes.buttonBodyPress.get();
  else if (!enabled) body = brushes.buttonBodyDisable.get();
  else if (pressed) body = brushes.buttonBodyPress.get();
  else if (hovered) body = brushes.buttonBodyHover.get();
  fillRectangle(0, 0, w, h, body);
  // The icon sits in the square of the item height, inset by 3 pixels.
  drawBitmap(windowService.icons.get(Window::IconBitmapSet::Landscape), 3, 3, h - 3, h - 3, 1.0f);
  Platform::TextFormat& format = *fontResource->control.get();
  Control::ControlText name(format, scene->name);
  // The name starts right of the icon square and is trimmed to the width left over, w - h.
  name.setTrimming(w - h, fontResource->control.getTrimmingSign());
  name.draw(*this, h, (h - name.height) / 2, enabled ? brushes.text.get() : brushes.textDisable.get());
  fillRectangle(0, h, w, fullRect.height, brushes.grouping.get());
}

}  // namespace Component
