#pragma once

#include <memory>

#include "component/setting/color/ColorCircle.h"
#include "edit/EditService.h"
#include "media/gpu/ImageBuffer.h"
#include "window/WindowControlRenderTarget.h"

namespace Component {

class EffectColorSettingComponent;

// The colour window's hue ring with its saturation/value square. The ring picks the hue, the square saturation
// and value at that hue; a drag writes through the window at every move and is one undo step. The zone of a drag
// is fixed when the button goes down. The picture is made on the CPU and only when the size or the hue changes.
class EffectColorCircleControl : public Window::WindowControlRenderTarget, public Edit::EditInstance {
 public:
  EffectColorCircleControl(Window::ControlArea& area, EffectColorSettingComponent& window);

  // The reference angle changed: the picture is made again at the next paint.
  void invalidatePicture() { pictureHue_ = -1.0f; }
  // Makes the picture again when its size or hue is out of date.
  void updatePicture();
  const Media::ImageBuffer& picture() const { return picture_; }

  void procMouseMove(int x, int y) override;
  void procMouseDrag(int dx, int dy) override;
  void procLeftDown(int x, int y) override;
  void procLeftUp(int x, int y) override;
  void procCaptureRelease() override;
  void procCaptureCancel() override { endDrag(); }
  void procMouseLeave() override;
  void procPaint() override;
  void procMove() override;

  EffectColorSettingComponent& window;
  ColorCircle geometry;
  int hoverZone = ColorCircle::kNone;
  int dragZone = ColorCircle::kNone;

 private:
  void apply(int x, int y);
  void endDrag();

  Media::ImageBuffer picture_;
  float pictureHue_ = -1.0f;
  int pressX_ = 0;
  int pressY_ = 0;
};

}  // namespace Component
