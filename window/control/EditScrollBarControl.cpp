#include "window/control/EditScrollBarControl.h"

#include <algorithm>
#include <cmath>

#include "window/control/EditControl.h"

namespace Control {
namespace {

int lineHeight(EditControl& edit) { return static_cast<int>(std::ceil(edit.textFormat->getHeight())); }

}  // namespace

EditScrollBarControl::EditScrollBarControl(EditControl& edit, int x, int width)
    : ScrollBarControl(*edit.area, x, 0, width), edit(edit) {
  bind();
}

EditScrollBarControl::EditScrollBarControl(EditControl& edit, Window::WindowControl& parent, int x, int width)
    : ScrollBarControl(parent, x, 0, width, 0), edit(edit) {
  bind();
}

void EditScrollBarControl::bind() {
  edit.scrollBar = this;
  wheelStep = 2 * lineHeight(edit);
  edit.onScroll = [this](EditControl&) { sync(); };
  onScroll = [this](ScrollBarControl&, int start) {
    edit.scrollY = start;
    edit.procPaint();
    sync();
  };
  sync();
}

EditScrollBarControl::~EditScrollBarControl() {
  if (edit.scrollBar == this) {
    edit.scrollBar = nullptr;
    edit.onScroll = nullptr;
  }
}

void EditScrollBarControl::sync() {
  // The box's own height, not the part of it in view: a box scrolled partly out of its window keeps its range.
  const int h = edit.fullRect.height;
  const int visibleHeight = std::max(h - 8, 0);
  // The last line can be scrolled up by a line, or a quarter of the box when that is less.
  const int extra = std::min(h / 4, lineHeight(edit));
  const int total = visibleHeight != 0 ? extra + edit.textHeight : 0;
  minimum = std::min(total, 0);
  maximum = std::max(total, 0);
  setViewRange(viewStart, viewEnd);
  setViewRange(edit.scrollY, edit.scrollY + visibleHeight);
  procPaint();
}

}  // namespace Control
