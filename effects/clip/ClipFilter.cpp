/*
 * Crops the video image by four margins rounded to whole pixels, and lets the focused object's
 * edges be dragged. filterVideo copies the remaining rectangle into a new buffer under the
 * Direct3D lock. Unless keepCenter is set, it then moves the transform centre by half the
 * difference of opposite margins. collectAnchor registers one small point per edge, in object
 * space, tagged with that edge's flag. anchorEvent turns a drag on such a point into margin
 * changes, and uses reference[1] to remember the last position that changed a value.
 */
#include "effects/clip/ClipFilter.h"

#include <cmath>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/anchor/AnchorEvent.h"
#include "effect/anchor/AnchorList.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {

using System::Matrix4;
using System::Vector4;

ClipFilter::ClipFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"クリッピング") {}

std::shared_ptr<EffectBase> ClipFilter::createInstance() { return std::make_shared<ClipFilter>(); }

EffectBase::ImageHolder& ClipFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                 ImageHolder&& input) {
  // The input is taken over, so each early return hands back either this image unchanged or an
  // empty holder.
  result = std::move(input);
  if (!result) return result;
  // lround rounds halves away from zero, so a margin of 2.5 becomes 3.
  const int64_t t = std::lround(top.getValue(context));
  const int64_t b = std::lround(bottom.getValue(context));
  const int64_t l = std::lround(left.getValue(context));
  const int64_t r = std::lround(right.getValue(context));
  // With all margins at zero the image passes through without a copy.
  if (t == 0 && b == 0 && l == 0 && r == 0) return result;
  // The subtraction is done in 64 bits so it cannot wrap: a width of 100 with l=30 and r=80 gives
  // w=-10, which the next check catches.
  const int64_t w = static_cast<int64_t>(result->width) - l - r;
  const int64_t h = static_cast<int64_t>(result->height) - t - b;
  if (w < 1 || h < 1) {
    // Nothing remains: the object is not drawn this frame, and nothing outside the image was read.
    result.reset();
    return result;
  }
  auto cropped = std::make_unique<Media::ResourceBuffer>(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
  {
    // The copy runs under the device lock, and the lock is released at the end of this block.
    auto lock = Media::Direct3DService::Get().lock();
    // Copies the w×h region whose top-left corner is at (l, t); l + w and t + h equal the source
    // size less r and b.
    cropped->copyRegion(*result, static_cast<uint32_t>(l), static_cast<uint32_t>(t), static_cast<uint32_t>(w),
                        static_cast<uint32_t>(h));
  }
  result = std::move(cropped);
  if (!keepCenter.value) {
    // A margin of l=30 and r=10 gives cx -= 10.
    context.transform.cx -= static_cast<float>(l - r) * 0.5f;
    context.transform.cy -= static_cast<float>(t - b) * 0.5f;
  }
  return result;
}

void ClipFilter::collectAnchor(Render::VideoRenderContext& context, int32_t width, int32_t height) {
  if (context.anchorList == nullptr || !context.object || !context.scene) return;
  // Handles appear only for the scene's focused object, and only while neither this effect nor the
  // object's layer is locked.
  if (context.scene->focusObject != context.object || lock) return;
  const Edit::Object& object = *context.object;
  const Edit::SceneLayer& row = context.scene->getSceneLayer(object.layer);
  if (row.layer && row.layer->lock != 0) return;
  // Finds the shared_ptr that owns this instance, because addSmallPoint needs it; if it is not
  // found, no handles are added.
  std::shared_ptr<EffectBase> self;
  for (const auto& effect : object.effects) {
    if (effect.get() == this) self = effect;
  }
  if (!self) return;

  // The object's matrix: its output view carries the camera or group in force, else its own transform.
  const Render::OutputView view = context.getOutputView();
  const Matrix4 m = view.getObjectMatrix() * view.getViewMatrix();

  // The point a drag edits: the end of the section at the object's last frame, the section's own point on its
  // first frame, otherwise every point.
  int32_t pointIndex = Anchor::AnchorItem::kAllPoints;
  const int32_t section = context.position.sectionIndex;
  // For example, at section 2 the object's last frame edits point 3, and a frame equal to point 2
  // edits point 2.
  if (context.frame == object.end) {
    pointIndex = section + 1;
  } else if (context.frame == object.getPoint(section)) {
    pointIndex = section;
  }

  // Edge midpoints are taken relative to the centre: a width of 200 puts the left handle at (-100,
  // 0) and the right one at (100, 0).
  const float w = static_cast<float>(width) * 0.5f, h = static_cast<float>(height) * 0.5f;
  const struct {
    EffectItemNumber* item;
    Vector4 point;
    uint32_t flag;
  } edges[] = {
      {&left, {-w, 0, 0, 1}, kLeftEdge},
      {&top, {0, -h, 0, 1}, kTopEdge},
      {&right, {w, 0, 0, 1}, kRightEdge},
      {&bottom, {0, h, 0, 1}, kBottomEdge},
  };
  for (const auto& edge : edges) {
    // A moving margin has a handle only on its own value points.
    if (edge.item->values.size() > 1 && !edge.item->isValuePointFrame(context)) continue;
    Anchor::AnchorItem& item =
        context.anchorList->addSmallPoint(context.object, self, pointIndex, edge.point, m, edge.flag);
    // An item of kind kNone is left unfilled; the others store the matrix, and both references
    // start at the edge point that anchorEvent measures from.
    if (item.kind != Anchor::AnchorItem::kNone) {
      item.matrix = m;
      item.reference[0] = item.reference[1] = edge.point;
    }
  }
}

bool ClipFilter::anchorEvent(Anchor::AnchorEvent& event) {
  if (event.code != Anchor::AnchorEvent::kDrag || !event.object) return false;
  // The screen delta is mapped back through the stored matrix into object space as q; dx and dy
  // are measured from reference[1].
  const Vector4 q = Anchor::convertScreenDelta(event.view, event.reference[0], event.matrix,
                                               static_cast<float>(event.dx), static_cast<float>(event.dy));
  Vector4& r = event.reference[1];
  const float dx = q.x - r.x, dy = q.y - r.y;
  const Render::ObjectFrames frames = event.object->frames();
  bool changed = false;
  if (event.flags & kLeftEdge) changed |= left.addValue(event.pointIndex, frames, dx);
  // The right and bottom margins shrink as their edge moves outward, so their deltas are negated:
  // dragging the right edge 5 units to the right reduces the right margin by 5.
  if (event.flags & kRightEdge) changed |= right.addValue(event.pointIndex, frames, -dx);
  if (event.flags & kTopEdge) changed |= top.addValue(event.pointIndex, frames, dy);
  if (event.flags & kBottomEdge) changed |= bottom.addValue(event.pointIndex, frames, -dy);
  // Movements too small to change a margin add up until they do.
  if (changed) r = q;
  // The drag counts as handled even when no margin changed.
  return true;
}

}  // namespace Effect
