/*
 * Offsets the object's position by three items and builds the on-screen anchors for dragging that
 * offset. filterVideo only adds to the render transform. makeAnchor undoes that addition, then
 * lays down the current-frame anchor. When the object is focused and some position item has
 * several points, it also adds one anchor per section point and the movement path. The anchor
 * positions come from the placement plus the item values, and the inherited drag writes into the
 * linked X, Y and Z items.
 */
#include "effects/basic/BasicMove.h"

#include "edit/Object.h"
#include "effect/anchor/AnchorList.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {

using Anchor::AnchorItem;
using System::Matrix4;
using System::Vector4;

BasicMove::BasicMove() : MoveXYZAnchorEffect(kName, kFilter, kVideo, kVideo, L"基本効果") {
  // positionItems points at the linked X, Y and Z, which the inherited drag writes in that order;
  // link_ is a member, so it lives as long as this filter.
  positionItems = link_.get();
}

std::shared_ptr<EffectBase> BasicMove::createInstance() { return std::make_shared<BasicMove>(); }

EffectBase::ImageHolder& BasicMove::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                ImageHolder&& input) {
  context.transform.x += static_cast<float>(x.getValue(context));
  context.transform.y += static_cast<float>(y.getValue(context));
  context.transform.z += static_cast<float>(z.getValue(context));
  result = std::move(input);
  return result;
}

void BasicMove::makeAnchor(Render::VideoRenderContext& context, const EffectPtr& effect, int32_t width,
                           int32_t height) {
  // The filter has already added its offset: the anchors start from the position before it.
  context.transform.x -= static_cast<float>(x.getValue(context));
  context.transform.y -= static_cast<float>(y.getValue(context));
  context.transform.z -= static_cast<float>(z.getValue(context));
  setCurrentAnchor(context, effect, AnchorItem::kAllPoints, 0);
  if (!isFocused(context) || !anyPositionMultiple()) return;
  // Section points run from 0 to the offset count + 1 inclusive; 2 offsets give points 0 to 3.
  const int32_t last = context.object->getOffsetCount() + 1;
  for (int32_t i = 0; i <= last; ++i) setSectionAnchor(context, effect, i, AnchorItem::kSectionPoint);
  addMovementPath(context, effect);
}

void BasicMove::setCurrentAnchor(Render::VideoRenderContext& context, const EffectPtr& effect, int32_t pointIndex,
                                 uint32_t flags) {
  if (context.anchorList == nullptr) return;
  Render::OutputView view = placementOf(context, true);
  // The item values at the current frame are added on top of the placement taken without them.
  const Vector4 p = positionAtFrame(context);
  view.transform.x += p.x;
  view.transform.y += p.y;
  view.transform.z += p.z;
  const Matrix4 m = view.getObjectMatrix() * view.getViewMatrix();
  const bool focused = isFocused(context);
  // The anchor is drawn only when focused and every position item has a single point; otherwise it
  // is still added but hidden.
  if (!focused || !allPositionsSingle()) flags |= AnchorItem::kNotDrawn;
  AnchorItem& item = context.anchorList->addPoint(context.object, effect, pointIndex, {0, 0, 0, 1}, m, flags);
  // addPoint may give an item of kind kNone. Only a real anchor gets the camera matrix and its
  // references, which start equal as the drag's base and running point.
  if (item.kind != AnchorItem::kNone) {
    item.matrix = view.getCameraViewMatrix();
    item.reference[0] = item.reference[1] = {view.transform.x, view.transform.y, view.transform.z, 1};
  }
  // When focused with a multi-point item, a marker shows the current position beside the section
  // anchors.
  if (focused && anyPositionMultiple()) addPositionMarker(*context.anchorList, effect, {0, 0, 0, 1}, m);
}

void BasicMove::setSectionAnchor(Render::VideoRenderContext& context, const EffectPtr& effect, int32_t pointIndex,
                                 uint32_t flags) {
  if (context.anchorList == nullptr) return;
  std::array<int32_t, 3> indices;
  // Points that checkPoint rejects are skipped; for accepted ones, indices holds the per-item
  // point indices that positionAt reads.
  if (!checkPoint(*context.object, pointIndex, indices)) return;
  const int32_t frame = pointFrame(*context.object, pointIndex);
  // Moves the context to the section point's frame so that the placement is taken there.
  moveContextTo(context, frame, frame);
  Render::OutputView view = placementOf(context, true);
  const Vector4 p = positionAt(indices);
  view.transform.x += p.x;
  view.transform.y += p.y;
  view.transform.z += p.z;
  const Matrix4 m = view.getObjectMatrix() * view.getViewMatrix();
  AnchorItem& item = context.anchorList->addPoint(context.object, effect, pointIndex, {0, 0, 0, 1}, m, flags);
  if (item.kind != AnchorItem::kNone) {
    item.matrix = view.getCameraViewMatrix();
    item.reference[0] = item.reference[1] = {view.transform.x, view.transform.y, view.transform.z, 1};
  }
}

Vector4 BasicMove::getAnchorPosition(Render::VideoRenderContext& context, double frame) {
  // The context moves to the truncated frame (12.5 becomes 12), while the items are read at the
  // exact fractional frame.
  moveContextTo(context, static_cast<int32_t>(frame), frame);
  Render::OutputView view = placementOf(context, true);
  view.transform.x += static_cast<float>(x.getValueAt(context, frame));
  view.transform.y += static_cast<float>(y.getValueAt(context, frame));
  view.transform.z += static_cast<float>(z.getValueAt(context, frame));
  // The object's origin is transformed by the object and view matrices to give the anchor's
  // position.
  return (view.getObjectMatrix() * view.getViewMatrix()).transformPoint(0, 0, 0);
}

}  // namespace Effect
