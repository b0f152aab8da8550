#include "window/control/EditScrollBarControl.h"

#include <algorithm>
#include <cmath>

#include "platform/qt/TextFormat.h"
#include "window/control/EditControl.h"

namespace Control {

EditScrollBarControl::EditScrollBarControl(EditControl& edit, int x, int width)
    : ScrollBarControl(*edit.area, x, 0, width), edit(edit) {
  edit.scrollBar = this;
  wheelStep = 2 * static_cast<int>(std::ceil(edit.textFormat->get()->fontSize()));
  edit.onScroll = [this](EditControl&) { synchronize(); };
  onScroll = [this](ScrollBarControl&, int start) {
    this->edit.scrollY = start;
    this->edit.procPaint();
    synchronize();
  };
}

EditScrollBarControl::~EditScrollBarControl() {
  if (edit.scrollBar == this) {
    edit.scrollBar = nullptr;
    edit.onScroll = nullptr;
  }
}

void EditScrollBarControl::synchronize() {
  const int h = edit.visibleRect.height;
  const int f = static_cast<int>(std::ceil(edit.textFormat->get()->fontSize()));
  minimum = 0;
  if (h < 9) {
    maximum = 0;
    setViewRange(0, 0);
  } else {
    maximum = std::min(h / 4, f) + edit.textHeight;
    setViewRange(edit.scrollY, edit.scrollY + h - 8);
  }
  procPaint();
}

}  // namespace Control
