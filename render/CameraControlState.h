#pragma once

#include "system/Matrix4.h"

namespace Render {

// What a camera control effect keeps for one walk: the view-projection matrix and viewing direction its
// controlVideo computes when the walk meets it. The camera control effect derives from it; the output view and
// the output stage find it through the object's first effect.
class CameraControlState {
 public:
  virtual ~CameraControlState() = default;

  System::Matrix4 viewMatrix = System::Matrix4::identity();  // view x tilt x projection
  System::Vector4 viewDirection{0.0f, 0.0f, 1024.0f, 0.0f};    // target minus eye
  // The point the preview's axis guides pass through (w 1 when set): cleared when the camera sets up, set by the
  // anchors of the focused object drawn in the scope, or to the camera's target when the camera is focused.
  System::Vector4 rememberedTarget{0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace Render
