/*
 * Publishes point anchors for effects that move a point in the object's plane, and adds their
 * drags to the first two position items. Points are taken with z set to 0 and mapped through the
 * object's placement without its rotation-centre offset. makeAnchor adds the current anchor, then,
 * for a focused object with several values, one anchor per stored point and the movement path.
 * setSectionAnchor and getAnchorPosition move the context to other frames. Each drag step adds the
 * change since reference[1], then stores the new position there.
 */
#include "effects/anchor/MoveXYAnchorEffect.h"

#include "edit/Object.h"
#include "effect/anchor/AnchorEvent.h"
#include "effect/anchor/AnchorList.h"
#include "render/VideoRenderContext.h"

namespace Effect {

using System::Matrix4;
using System::Vector4;

namespace {

// Drops z and makes the result a point.
Vector4 inPlane(const Vector4& p) { return {p.x, p.y, 0.0f, 1.0f}; }

}  // namespace

void MoveXYAnchorEffect::makeAnchor(Render::VideoRenderContext& context, const EffectPtr& effect, int32_t width,
                                    int32_t height) {
  setCurrentAnchor(context, effect, Anchor::AnchorItem::kAllPoints, 0);
  // Stored-point anchors and the path appear only for the focused object with several values.
  if (!isFocused(context) || !anyPositionMultiple()) return;
  const int32_t last = context.object->getOffsetCount() + 1;
  for (int32_t i = 0; i <= last; ++i) setSectionAnchor(context, effect, i, Anchor::AnchorItem::kSectionPoint);
  addMovementPath(context, effect);
}

void MoveXYAnchorEffect::setCurrentAnchor(Render::VideoRenderContext& context, const EffectPtr& effect,
                                          int32_t pointIndex, uint32_t flags) {
  if (context.anchorList == nullptr) return;
  const Vector4 p = inPlane(positionAtFrame(context));
  const bool focused = isFocused(context);
  // The current anchor is hidden but still added when the object is unfocused or has several
  // values.
  if (!focused || !allPositionsSingle()) flags |= Anchor::AnchorItem::kNotDrawn;
  // Only non-filters take part in object selection.
  if (kind != kFilter) flags |= Anchor::AnchorItem::kSelection;
  const Render::OutputView view = placementOf(context, true);
  const Matrix4 m = view.getObjectMatrix() * view.getViewMatrix();
  Anchor::AnchorItem& item = addPointAnchor(*context.anchorList, context.object, effect, pointIndex, p, m, flags);
  if (item.kind != Anchor::AnchorItem::kNone) {
    // The item keeps m so a drag converts screen movement through the same placement.
    item.matrix = m;
    item.reference[0] = item.reference[1] = p;
  }
  // The marker shows the current position only when the path is shown.
  if (focused && anyPositionMultiple()) addPositionMarker(*context.anchorList, effect, p, m);
}

void MoveXYAnchorEffect::setSectionAnchor(Render::VideoRenderContext& context, const EffectPtr& effect,
                                          int32_t pointIndex, uint32_t flags) {
  if (context.anchorList == nullptr) return;
  std::array<int32_t, 3> indices;
  if (!checkPoint(*context.object, pointIndex, indices)) return;
  // The stored values at the point's indices do not depend on the frame, so reading them before
  // moving the context is fine.
  const Vector4 p = inPlane(positionAt(indices));
  const int32_t frame = pointFrame(*context.object, pointIndex);
  moveContextTo(context, frame, frame);
  const Render::OutputView view = placementOf(context, true);
  const Matrix4 m = view.getObjectMatrix() * view.getViewMatrix();
  Anchor::AnchorItem& item = addPointAnchor(*context.anchorList, context.object, effect, pointIndex, p, m, flags);
  if (item.kind != Anchor::AnchorItem::kNone) {
    item.matrix = m;
    item.reference[0] = item.reference[1] = p;
  }
}

Vector4 MoveXYAnchorEffect::getAnchorPosition(Render::VideoRenderContext& context, double frame) {
  moveContextTo(context, static_cast<int32_t>(frame), frame);
  const Render::OutputView view = placementOf(context, true);
  const Matrix4 m = view.getObjectMatrix() * view.getViewMatrix();
  Vector4 p{0, 0, 0, 1};
  // With fewer than two position items the object's origin is returned.
  if (positionItems != nullptr && positionItems->size() >= 2) {
    p.x = static_cast<float>((*positionItems)[0]->getValueAt(context, frame));
    p.y = static_cast<float>((*positionItems)[1]->getValueAt(context, frame));
  }
  return m.transform(p);
}

void MoveXYAnchorEffect::dragAnchor(Anchor::AnchorEvent& event) {
  // Two items are required, since only X and Y are written.
  if (positionItems == nullptr || positionItems->size() < 2 || !event.object) return;
  const Vector4 q = Anchor::convertScreenDelta(event.view, event.reference[0], event.matrix,
                                               static_cast<float>(event.dx), static_cast<float>(event.dy));
  Vector4& r = event.reference[1];
  const Render::ObjectFrames frames = event.object->frames();
  (*positionItems)[0]->addValue(event.pointIndex, frames, q.x - r.x);
  (*positionItems)[1]->addValue(event.pointIndex, frames, q.y - r.y);
  // z is kept: from r = (10, 20) to q = (15, 18) the step adds 5 to X and −2 to Y.
  r = {q.x, q.y, r.z, q.w};
}

}  // namespace Effect
