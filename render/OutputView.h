#pragma once

#include <memory>

#include "render/ObjectTransform.h"
#include "system/Matrix4.h"

namespace Edit {
class Object;
}  // namespace Edit

namespace Media {
class RenderBuffer;
}  // namespace Media

namespace Render {

class CameraControlState;
class GroupControlState;

// Where and how an object is placed: its transform, the frame's render buffer it is drawn into and the camera
// and group control objects in force. The result of an effect's getOutputView, and the middle part of the video
// render context.
class OutputView {
 public:
  ObjectTransform transform;
  Media::RenderBuffer* renderBuffer = nullptr;
  std::shared_ptr<Edit::Object> cameraControl;
  std::shared_ptr<Edit::Object> groupControl;

  // The state kept by the first effect of the camera or group control object in force; null when none is in
  // force (or its first effect keeps none).
  CameraControlState* getCameraState() const;
  GroupControlState* getGroupState() const;

  // A x P x B: the translation (-offsetX, -offsetY, 1024), the projection with rows (2048/w, 0, 0, 0),
  // (0, -2048/h, 0, 0), (0, 0, 0, 1), (0, 0, 51.2, 0), and the clip-space translation (2 offsetX / w,
  // -2 offsetY / h, 0). At z = 0 a point (x, y) lands on clip (2x/w, -2y/h); the eye stands 1024 in front and
  // the perspective vanishes towards the offset point.
  static System::Matrix4 getScreenMatrix(float offsetX, float offsetY, float width, float height);
  // The transform's matrix, times the group's object matrix when a group control is in force.
  System::Matrix4 getObjectMatrix() const;
  // The camera's view matrix, else the group's view matrix, else the screen matrix of the render buffer's size
  // vanishing towards the transform's own position.
  System::Matrix4 getViewMatrix() const;
  // Camera and group: group object matrix x camera view; camera: camera view; group: group object matrix x group
  // view; neither: T(0, 0, -z) x getViewMatrix().
  System::Matrix4 getCameraViewMatrix() const;
  System::Matrix4 getObjectViewMatrix() const { return getObjectMatrix() * getViewMatrix(); }
};

}  // namespace Render
