#pragma once

#include "window/control/ScrollBarControl.h"

namespace Control {

class EditControl;

// A vertical scroll bar bound to an edit box: the box forwards wheel turns to it and resynchronises it whenever
// its scroll offset may have changed; scrolling the bar scrolls the box's text.
class EditScrollBarControl : public ScrollBarControl {
 public:
  // A vertical bar in the edit box's area, layout x, 0, width, 0.
  EditScrollBarControl(EditControl& edit, int x, int width);
  // A vertical bar in a parent control, layout x, 0, width, 0 of it.
  EditScrollBarControl(EditControl& edit, Window::WindowControl& parent, int x, int width);
  ~EditScrollBarControl() override;

  // Range and view from the box's text height and scroll offset; repaints the bar. The range is the text height
  // and one line (or a quarter of the box, when less); 0..0 for a box of 8 pixels or less.
  void sync();

  EditControl& edit;

 private:
  void bind();
};

}  // namespace Control
