/*
 * Passes the wheel to onWheel only while the pointer is over the button. Enter and leave toggle
 * wheelEnabled and repaint, and acceptWheel also asks wheelFilter.
 */
#include "window/control/TextButtonWheelControl.h"

namespace Control {

void TextButtonWheelControl::procMouseEnter() {
  if (onWheel) wheelEnabled = true;
  procPaint();
}

void TextButtonWheelControl::procMouseLeave() {
  if (onWheel) wheelEnabled = false;
  procPaint();
}

bool TextButtonWheelControl::acceptWheel() {
  if (!onWheel || !hovered) return false;
  return wheelFilter ? wheelFilter(*this, 0) : true;
}

void TextButtonWheelControl::procWheel(int, int, int delta) {
  if (onWheel && hovered) onWheel(*this, delta);
}

}  // namespace Control
