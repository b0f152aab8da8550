#pragma once

#include "window/WindowControlRenderTarget.h"

namespace Component {

class EffectColorSettingComponent;

// The colour window's preview: the new colour over almost the whole control and the old colour in its
// bottom-right quarter, each outlined in its contrast grey. A click on the old colour swaps the two.
class EffectColorPreviewControl : public Window::WindowControlRenderTarget {
 public:
  EffectColorPreviewControl(Window::ControlArea& area, EffectColorSettingComponent& window);

  // Whether a point of the control lies on the old colour.
  bool isOldColorArea(int x, int y) const;

  void procMouseMove(int x, int y) override;
  void procMouseLeave() override;
  void procLeftDown(int x, int y) override;
  void procPaint() override;

  EffectColorSettingComponent& window;
  bool oldColorHovered = false;
};

}  // namespace Component
