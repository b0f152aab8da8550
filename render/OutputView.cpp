#include "render/OutputView.h"

#include "edit/Object.h"
#include "effect/EffectBase.h"
#include "media/gpu/RenderBuffer.h"
#include "render/CameraControlState.h"
#include "render/GroupControlState.h"

namespace Render {

using System::Matrix4;

namespace {

template <class State>
State* stateOf(const std::shared_ptr<Edit::Object>& control) {
  // Returns null when there is no control object, when it has no effects, or when its first effect
  // does not hold the requested state type.
  if (!control || control->effects.empty()) return nullptr;
  return dynamic_cast<State*>(control->effects.front().get());
}

}  // namespace

CameraControlState* OutputView::getCameraState() const { return stateOf<CameraControlState>(cameraControl); }

GroupControlState* OutputView::getGroupState() const { return stateOf<GroupControlState>(groupControl); }

Matrix4 OutputView::getScreenMatrix(float offsetX, float offsetY, float width, float height) {
  // Example at z 0 with width 1920, offsetX 100 and x 960: a gives x 860 and w 1024, p scales x to
  // about 917.3, and b adds 1024 × 200/1920. The result 1024 divided by w is clip x 1, so the
  // offset moves only the vanishing point.
  const Matrix4 a = Matrix4::translation(-offsetX, -offsetY, 1024.0f);
  const Matrix4 p = {{{2048.0f / width, 0, 0, 0}, {0, -2048.0f / height, 0, 0}, {0, 0, 0, 1}, {0, 0, 51.2f, 0}}};
  const Matrix4 b = Matrix4::translation(2.0f * offsetX / width, -2.0f * offsetY / height, 0.0f);
  return a * p * b;
}

Matrix4 OutputView::getObjectMatrix() const {
  const Matrix4 own = transform.getMatrix();
  if (const GroupControlState* group = getGroupState()) return own * group->objectMatrix;
  return own;
}

Matrix4 OutputView::getViewMatrix() const {
  // A camera takes precedence over a group. Without either, the screen projection is centred on
  // the object's own x and y at the render buffer's size.
  if (const CameraControlState* camera = getCameraState()) return camera->viewMatrix;
  if (const GroupControlState* group = getGroupState()) return group->viewMatrix;
  const float width = renderBuffer ? static_cast<float>(renderBuffer->width) : 0.0f;
  const float height = renderBuffer ? static_cast<float>(renderBuffer->height) : 0.0f;
  return getScreenMatrix(transform.x, transform.y, width, height);
}

Matrix4 OutputView::getCameraViewMatrix() const {
  const CameraControlState* camera = getCameraState();
  const GroupControlState* group = getGroupState();
  // Inside a group the group's transform comes before the camera's view. Without any control, the
  // object's own depth is removed before the screen view.
  if (camera && group) return group->objectMatrix * camera->viewMatrix;
  if (camera) return camera->viewMatrix;
  if (group) return group->objectMatrix * group->viewMatrix;
  return Matrix4::translation(0.0f, 0.0f, -transform.z) * getViewMatrix();
}

}  // namespace Render
