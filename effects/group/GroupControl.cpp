/*
 * Computes the shared transform of a video group for each frame. controlVideo builds this group's
 * matrix from its items. Inside another group, it multiplies by the outer matrix and takes over
 * the outer view and flat flag. As the outermost group, it builds a default view from the picture
 * size. getOutputView shifts the context's position by the group's x, y and z.
 */
#include "effects/group/GroupControl.h"

#include "edit/Object.h"
#include "edit/Scene.h"
#include "media/gpu/RenderBuffer.h"
#include "render/OutputView.h"
#include "render/VideoRenderContext.h"

namespace Effect {

using System::Matrix4;

namespace {

constexpr const wchar_t* kCategory = L"オブジェクト制御";

}  // namespace

GroupControl::GroupControl()
    : MoveEffect(kName, kControl, kVideo, kVideo, kCategory),
      range(items, L"対象レイヤー数"),
      link_(makeLinkedItems({&x, &y, &z})) {
  range.minimum = 0;
  range.maximum = 1000;
  positionItems = link_.get();
}

std::shared_ptr<EffectBase> GroupControl::createInstance() { return std::make_shared<GroupControl>(); }

// The product runs in the written order: Z, Y and X rotations, then uniform scale, then the
// translation by x, y, z.
Matrix4 GroupControl::groupTransform(const Render::RenderContext& context) const {
  const auto value = [&](const EffectItemNumber& item) { return static_cast<float>(item.getValue(context)); };
  const float s = value(zoom) * 0.01f;
  return Matrix4::rotationZ(System::toRadians(value(rotationZ))) *
         Matrix4::rotationY(System::toRadians(value(rotationY))) *
         Matrix4::rotationX(System::toRadians(value(rotationX))) * Matrix4::scaling(s, s, s) *
         Matrix4::translation(value(x), value(y), value(z));
}

// The comparisons are exact, and x and y do not count, because a move within the plane keeps the
// group flat.
bool GroupControl::isFlat(const Render::RenderContext& context) const {
  const auto value = [&](const EffectItemNumber& item) { return static_cast<float>(item.getValue(context)); };
  return value(zoom) == 100.0f && value(z) == 0.0f && value(rotationZ) == 0.0f && value(rotationY) == 0.0f &&
         value(rotationX) == 0.0f;
}

Matrix4 GroupControl::groupView(float px, float py, float width, float height) {
  // The point is moved by (-px, -py) and pushed 1024 along z before the projection. Afterwards it
  // is shifted back by 2px/width and -2py/height, so the vanishing point lands on (px, py).
  const Matrix4 projection = {{{2048.0f / width, 0, 0, 0}, {0, -2048.0f / height, 0, 0}, {0, 0, 0, 1}, {0, 0, 51.2f, 0}}};
  return Matrix4::translation(-px, -py, 1024.0f) * projection *
         Matrix4::translation(2.0f * px / width, -2.0f * py / height, 0.0f);
}

void GroupControl::controlVideo(Render::VideoRenderContext& context) {
  const Matrix4 own = groupTransform(context);
  const bool flatHere = isFlat(context);
  const Render::GroupControlState* outer = context.getGroupState();
  // In a nested group, the own matrix comes first and the outer one after. The view is inherited,
  // and the group is flat only when both groups are flat.
  if (outer != nullptr && outer != this) {
    objectMatrix = own * outer->objectMatrix;
    viewMatrix = outer->viewMatrix;
    flat = outer->flat != 0 && flatHere ? 1 : 0;
    return;
  }
  objectMatrix = own;
  float width = 0.0f, height = 0.0f;
  // The view size comes from the render target, or else the scene, or else stays 0.
  if (context.renderBuffer != nullptr) {
    width = static_cast<float>(context.renderBuffer->width);
    height = static_cast<float>(context.renderBuffer->height);
  } else if (context.scene) {
    width = static_cast<float>(context.scene->videoWidth);
    height = static_cast<float>(context.scene->videoHeight);
  }
  viewMatrix = groupView(static_cast<float>(x.getValue(context)), static_cast<float>(y.getValue(context)), width,
                         height);
  flat = flatHere ? 1 : 0;
}

// The output view is the context's own, moved by the group's offsets.
Render::OutputView& GroupControl::getOutputView(Render::OutputView& result, Render::VideoRenderContext& context) {
  result = static_cast<const Render::OutputView&>(context);
  result.transform.x += static_cast<float>(x.getValue(context));
  result.transform.y += static_cast<float>(y.getValue(context));
  result.transform.z += static_cast<float>(z.getValue(context));
  return result;
}

}  // namespace Effect
