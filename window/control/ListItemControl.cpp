/*
 * Lays out and scrolls the list's rows. Rows are stacked top-down by updateItemLayout into
 * itemArea, while fixedArea holds the scroll bar. setScroll clamps the offset, feeds range and
 * view to the bar and moves itemArea. Whenever overflow starts or ends, it shows or hides the bar,
 * which changes the row width, so it re-stacks the rows. Every scroll path (bar, right-drag,
 * wheel, move) ends in setScroll.
 */
#include "window/control/ListItemControl.h"

#include <algorithm>

#include "window/StyleBrushSet.h"
#include "window/StyleMetrics.h"
#include "window/WindowMouseService.h"
#include "window/control/PaintScope.h"

namespace Control {

ListItemControl::ListItemControl(Window::ControlArea& area, int y)
    : WindowControlRenderTarget(area, 0, y, 0, 0),
      fixedArea(depth, &visibleRect, &fullRect),
      itemArea(depth, &visibleRect, &fullRect) {
  const int size = Window::StyleMetrics::scrollBarSize;
  scrollBar = std::make_unique<ScrollBarControl>(fixedArea, -size, 0, size);
  // The bar only requests a start; the list applies it, moves the rows' area and repaints.
  scrollBar->onScroll = [this](ScrollBarControl&, int start) {
    setScroll(start);
    itemArea.updateLayout();
    procPaint();
  };
  placeBar(false);
  rightButtonEnabled = true;
  wheelEnabled = true;
}

// Rows are destroyed first, while the bar and both areas still exist.
ListItemControl::~ListItemControl() { clearItems(); }

void ListItemControl::placeBar(bool shown) {
  const int size = Window::StyleMetrics::scrollBarSize;
  if (shown) {
    scrollBar->specX = -size, scrollBar->specY = 0, scrollBar->specW = size, scrollBar->specH = 0;
  } else {
    // A spec of -1 marks the bar hidden; scrollBarShown tests specX against -1.
    scrollBar->specX = -1, scrollBar->specY = -1, scrollBar->specW = -1, scrollBar->specH = -1;
  }
  fixedArea.updateLayout();
}

void ListItemControl::updateItemLayout() {
  int y = 0;
  // A negative width spec leaves room for the bar at the right edge while it shows.
  const int right = scrollBarShown() ? -Window::StyleMetrics::scrollBarSize : 0;
  for (const auto& item : items) {
    Window::WindowControl& control = item->control;
    // A positive height spec is kept; otherwise the row keeps its current height, so rows must
    // carry one of the two.
    const int h = control.specH > 0 ? control.specH : control.fullRect.height;
    control.specX = 0, control.specY = y, control.specW = right, control.specH = h;
    control.updateRect();
    y += h;
  }
  contentHeight = y;
}

void ListItemControl::setScroll(int offset) {
  const int h = visibleRect.height;
  // Example: content 500 high in a 200 view, offset 450 becomes 300, the last offset that still
  // fills the view.
  const int s = std::clamp(offset, 0, std::max(0, contentHeight - h));
  scrollBar->minimum = std::min(contentHeight, 0);
  scrollBar->maximum = std::max(contentHeight, 0);
  scrollBar->setViewRange(scrollBar->viewStart, scrollBar->viewEnd);
  scrollBar->setViewRange(s, s + h);
  itemArea.scrollY = s;
  // contentHeight is unchanged by the re-stack, since rows keep their heights; only their width
  // follows the bar.
  if (h < contentHeight && !scrollBarShown()) {
    placeBar(true);
    // Twice the average row height: 10 rows in 300 pixels give a wheel step of 60.
    scrollBar->wheelStep = items.empty() ? 1 : 2 * contentHeight / static_cast<int>(items.size());
    updateItemLayout();
  } else if (h >= contentHeight && scrollBarShown()) {
    placeBar(false);
    updateItemLayout();
  }
}

int ListItemControl::findItem(ListItemBase* item) const {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].get() == item) return static_cast<int>(i);
  return -1;
}

void ListItemControl::clearItems() {
  // Rows leave itemArea as they are destroyed.
  std::vector<std::unique_ptr<ListItemBase>> doomed = std::move(items);
  // Moving the rows out leaves items empty while they are destroyed.
  items.clear();
  doomed.clear();
}

void ListItemControl::sortItems() {
  std::stable_sort(items.begin(), items.end(), [](const std::unique_ptr<ListItemBase>& a,
                                                  const std::unique_ptr<ListItemBase>& b) {
    return a->getOrder() < b->getOrder();
  });
}

void ListItemControl::procRightDown(int x, int y) {
  mouseService.startCapture(x, y, Window::WindowMouseService::Cursor::SizeAll);
  // The drag scrolls relative to the view start at the press.
  dragStartScroll = scrollBar->viewStart;
}

void ListItemControl::procMouseDrag(int, int dy) {
  // Dragging down lowers the offset, so the content follows the mouse.
  setScroll(dragStartScroll - dy);
  itemArea.updateLayout();
  procPaint();
}

void ListItemControl::procWheel(int x, int y, int delta) {
  // The position is shifted from this control's frame into the bar's own frame.
  scrollBar->procWheel(x + rect->left - scrollBar->rect->left, y + rect->top - scrollBar->rect->top, delta);
}

void ListItemControl::procMove() {
  // Re-applying the current start re-clamps it to the new height and updates the bar.
  setScroll(scrollBar->viewStart);
  fixedArea.updateLayout();
  itemArea.updateLayout();
}

void ListItemControl::procPaint() {
  PaintScope scope(*this, *this);
  if (!scope) return;
  const int h = fullRect.height;
  // Fills the space below the last row when the rows end above the bottom.
  if (contentHeight < h) fillRectangle(0, contentHeight, fullRect.width, h, brushes.background.get());
  // Children are painted from copies of the lists, so a paint that changes a list does not disturb
  // the loop.
  for (Window::WindowControl* child : std::vector<Window::WindowControl*>(fixedArea.children)) child->procPaint();
  for (Window::WindowControl* child : std::vector<Window::WindowControl*>(itemArea.children)) child->procPaint();
}

}  // namespace Control
