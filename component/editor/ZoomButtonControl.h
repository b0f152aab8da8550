#pragma once

#include <cstdint>

#include "window/control/BitmapButtonControl.h"

namespace Component {

class PreviewControl;

// The player bar's zoom button: the magnifier icon. A left drag up or down zooms the preview (1 % per two
// pixels, from the fitted size when the preview fits), a right drag pans it; its menu is the zoom list.
class ZoomButtonControl : public Control::BitmapButtonControl {
 public:
  enum Mode : int32_t { kZoom = 0, kPan = 1 };

  ZoomButtonControl(Window::WindowControl& parent, int x, int y, int w, int h, PreviewControl& preview);

  // Shows the zoom ("WindowSize" while the preview fits) at the button's right edge.
  void updateLabel();

  void procLeftDown(int x, int y) override;
  void procRightDown(int x, int y) override;
  void procMouseDrag(int dx, int dy) override;
  void procCaptureRelease() override;
  void procContextMenu(int x, int y) override;

  PreviewControl& preview;
  int32_t mode = kZoom;
  int32_t startZoom = 0;
  int32_t startX = 0;
  int32_t startY = 0;
};

}  // namespace Component
