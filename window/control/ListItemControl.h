#pragma once

#include <memory>
#include <vector>

#include "window/ControlArea.h"
#include "window/WindowControlRenderTarget.h"
#include "window/control/ListItemBase.h"
#include "window/control/ScrollBarControl.h"

namespace Control {

// A scrolling list of rows stacked from the top (object list, scene list), with a vertical scroll bar that shows
// only while the rows overflow, right-drag scrolling and the wheel. The list owns its rows: an owner constructs
// each row control in `itemArea`, appends it to `items`, sorts by order, then calls updateItemLayout, procMove
// and procPaint.
class ListItemControl : public Window::WindowControlRenderTarget {
 public:
  // Layout 0, y, 0, 0: the rest of the area.
  ListItemControl(Window::ControlArea& area, int y);
  ~ListItemControl() override;

  // Stacks the rows, each keeping its height, narrowed by the bar while it shows.
  void updateItemLayout();
  // Scrolls to an offset clamped to the content; shows or hides the bar as the rows overflow or fit.
  void setScroll(int offset);
  int findItem(ListItemBase* item) const;
  void clearItems();
  // Orders `items` by their order, ascending (stable).
  void sortItems();
  bool scrollBarShown() const { return scrollBar->specX != -1; }

  void procRightDown(int x, int y) override;
  void procMouseDrag(int dx, int dy) override;
  void procWheel(int x, int y, int delta) override;
  void procMove() override;
  void procPaint() override;

  int contentHeight = 0;
  int dragStartScroll = 0;
  Window::ControlArea fixedArea;
  Window::ControlArea itemArea;
  std::vector<std::unique_ptr<ListItemBase>> items;
  std::unique_ptr<ScrollBarControl> scrollBar;

 private:
  void placeBar(bool shown);
};

}  // namespace Control
