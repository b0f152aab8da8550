/*
 * Builds the preview anchors of a moved object and turns preview drags back into changes of its X,
 * Y and Z items. makeAnchor runs each frame: it recomputes showCentreAnchor, adds the clipping
 * button and the whole-object anchor, and for the focused object adds the current point's axis
 * handles and corner squares. When any position item holds several values, it then adds one anchor
 * per stored point and the movement path. Several helpers move the context to other frames while
 * doing so. dragAnchor picks its case from the event flags: corner square, axis handle, or a free
 * move with optional snapping.
 */
#include "effects/anchor/MoveEffect.h"

#include <cmath>

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectService.h"
#include "effect/MovementBase.h"
#include "effect/anchor/AnchorEvent.h"
#include "effect/anchor/AnchorList.h"
#include "render/CameraControlState.h"
#include "render/GroupControlState.h"
#include "render/VideoRenderContext.h"
#include "system/SettingService.h"

namespace Effect {

using Anchor::AnchorItem;
using System::Matrix4;
using System::Vector4;

namespace {

// The colour of the marker at a group's centre, bound below to the style colour "CenterGroup"; the
// bool exists only so the binding runs during static initialisation.
std::array<float, 4> centerGroupColor{1.0f, 0.63f, 0.25f, 1.0f};
const bool centerGroupColorBound = Setting::SettingService::bindStyleValue<std::array<float, 4>>(
    centerGroupColor, [](Setting::SettingService& s) { return s.color().getValue("CenterGroup").toRGBA(); });

// May return null, so every caller checks before reading a setting.
const Edit::EditService* editService() { return System::Service<Edit::EditService>::get(); }

// The object's translation as a point (w = 1), without its rotation-centre offset.
Vector4 positionOf(const Render::OutputView& view) {
  return {view.transform.x, view.transform.y, view.transform.z, 1.0f};
}

// The point index of the handles and squares of the current point: the last point on the object's end frame, the
// section's index on a section start, else every point.
int32_t currentIndexRule(const Render::VideoRenderContext& context) {
  const Edit::Object& object = *context.object;
  // With two section offsets the points are 0 (start), 1 and 2 (sections) and 3 (end), so the end
  // frame yields 3.
  if (context.frame == object.end) return object.getOffsetCount() + 1;
  if (context.position.sectionOffset == 0.0) return context.position.sectionIndex;
  return AnchorItem::kAllPoints;
}

}  // namespace

// For an output effect whose object's first effect is a source holding a number item labelled サイズ
// on the registry's no-move movement, that item is dragged and sourceSize is set; otherwise
// ownScaleItem, possibly null. sourceSize is cleared first so a caller never reads a stale flag.
EffectItemNumber* MoveEffect::scaleItemOf(const Render::VideoRenderContext& context, bool& sourceSize) const {
  sourceSize = false;
  if (kind == kOutput && context.object && !context.object->effects.empty()) {
    EffectBase& source = *context.object->effects.front();
    const EffectService* registry = EffectService::instance();
    const MovementBase* noMove = registry != nullptr ? registry->getNoMoveMovement() : nullptr;
    if (source.kind == kSource && noMove != nullptr) {
      for (EffectItem* item : source.items) {
        auto* number = dynamic_cast<EffectItemNumber*>(item);
        if (number != nullptr && number->label == L"サイズ" && number->movement == noMove) {
          sourceSize = true;
          return number;
        }
      }
    }
  }
  return ownScaleItem;
}

// A null scale item counts as editable, and so do missing position items; any position item with a
// null movement makes the points uneditable.
bool MoveEffect::pointsEditable(const EffectItemNumber* scaleItem) const {
  const auto editable = [](const EffectItemNumber* item) {
    return item->movement != nullptr && item->movement->editablePoints;
  };
  if (positionItems != nullptr) {
    for (const EffectItemNumber* item : *positionItems) {
      if (!editable(item)) return false;
    }
  }
  return scaleItem == nullptr || editable(scaleItem);
}

Render::OutputView MoveEffect::pointPlacement(Render::VideoRenderContext& context,
                                              const std::array<int32_t, 3>& indices) {
  // context.transform holds the offsets other effects add; they are read before placementOf builds
  // the view.
  const float offsets[3] = {context.transform.x, context.transform.y, context.transform.z};
  Render::OutputView view = placementOf(context, showCentreAnchor);
  // Example: stored values (100, 50, 0) and offsets (10, 0, 0) give a translation of (110, 50, 0).
  const Vector4 p = positionAt(indices);
  view.transform.x = offsets[0] + p.x;
  view.transform.y = offsets[1] + p.y;
  view.transform.z = offsets[2] + p.z;
  return view;
}

void MoveEffect::makeAnchor(Render::VideoRenderContext& context, const EffectPtr& effect, int32_t width,
                            int32_t height) {
  // With nothing to publish to, showCentreAnchor keeps its value from the last frame.
  if (context.anchorList == nullptr || !context.object) return;
  const Edit::EditService* edit = editService();
  // Objects drawn as several pieces, or the edit setting, make the centre the handle instead of
  // the outline.
  showCentreAnchor = context.severalPieces != 0 || (edit != nullptr && edit->displayObjectCenterAnchor != 0);

  uint32_t sectionFlags = AnchorItem::kSectionPoint;
  uint32_t wholeFlags = AnchorItem::kSelection;
  const Render::GroupControlState* group = context.getGroupState();
  // Edge points (used for snapping) only exist without camera control and, inside a group, only
  // when the group is flat; kEdgePointsUsed tells snap to take the selected objects' snap points.
  if (context.getCameraState() == nullptr && (group == nullptr || group->flat != 0)) {
    sectionFlags |= AnchorItem::kEdgePoints;
    wholeFlags |= AnchorItem::kEdgePoints | AnchorItem::kEdgePointsUsed;
  }

  // Only the first clipping object gets the button; a missing hook leaves it without a picture.
  if (context.object->clipping != 0 && context.firstClipping != 0) {
    const Hooks& h = hooks();
    context.anchorList->addRect(context.object, effect, AnchorItem::kClippingButton,
                                h.clippingIcon ? h.clippingIcon(isClippingVisible()) : nullptr);
  }

  addWholeObjectAnchor(context, effect, width, height, wholeFlags);
  // Unfocused objects publish only the whole-object anchor, which is then flagged not drawn.
  if (!isFocused(context)) return;

  const Hooks& h = hooks();
  int32_t shown = h.settingPoint ? h.settingPoint(*context.object) : -1;
  // A missing hook or a negative answer falls back to the last point on the end frame, else the
  // current section's index.
  if (shown < 0) {
    shown = context.frame == context.object->end ? context.object->getOffsetCount() + 1
                                                 : context.position.sectionIndex;
  }
  addCurrentPointAnchors(context, effect, shown, width, height);
  // With single-valued positions there are no stored points to show.
  if (!anyPositionMultiple()) return;
  const int32_t last = context.object->getOffsetCount() + 1;
  // Runs 0 to n + 1 inclusive: start, each section point, end; each call moves the context to that
  // point's frame.
  for (int32_t i = 0; i <= last; ++i) addSectionPointAnchor(context, effect, i, width, height, sectionFlags);
  addMovementPath(context, effect);
}

void MoveEffect::addWholeObjectAnchor(Render::VideoRenderContext& context, const EffectPtr& effect, int32_t width,
                                      int32_t height, uint32_t flags) {
  Anchor::AnchorList& list = *context.anchorList;
  const Render::OutputView view = placementOf(context, showCentreAnchor);
  const Matrix4 objectMatrix = view.getObjectMatrix();
  const Matrix4 m = objectMatrix * view.getViewMatrix();
  const bool focused = isFocused(context);
  // The item is still added when hidden, flagged kNotDrawn.
  if (!focused || !allPositionsSingle()) flags |= AnchorItem::kNotDrawn;
  // Several pieces give a point at the object's origin; otherwise the width by height outline
  // projected through m.
  AnchorItem& item = context.severalPieces != 0
                         ? list.addPoint(context.object, effect, AnchorItem::kAllPoints, {0, 0, 0, 1}, m, flags)
                         : list.addPolygon(context.object, effect, AnchorItem::kAllPoints, static_cast<float>(width),
                                           static_cast<float>(height), m, flags);
  // Only an added item gets the camera-view matrix and the start position; dragAnchor measures
  // each step from reference[1].
  if (item.kind != AnchorItem::kNone) {
    item.matrix = view.getCameraViewMatrix();
    item.reference[0] = item.reference[1] = positionOf(view);
  }
  if (!focused) return;
  // The rotation-centre marker, in the default colour.
  list.addMarker(effect.get(), m.transformPoint(view.transform.cx, view.transform.cy, view.transform.cz),
                 std::nullopt);
  if (const Render::GroupControlState* group = context.getGroupState()) {
    list.addMarker(effect.get(), (group->objectMatrix * view.getViewMatrix()).transformPoint(0, 0, 0),
                   centerGroupColor);
  }
  // The camera's axis guides pass through the focused object.
  if (Render::CameraControlState* camera = context.getCameraState()) {
    Vector4 p = positionOf(view);
    if (const Render::GroupControlState* group = context.getGroupState()) {
      // Inside a group the target is moved into the group's space, and w is set back to 1 so it
      // stays a point.
      p = group->objectMatrix.transformPoint(p.x, p.y, p.z);
      p.w = 1.0f;
    }
    camera->rememberedTarget = p;
  }
}

void MoveEffect::addCurrentPointAnchors(Render::VideoRenderContext& context, const EffectPtr& effect,
                                        int32_t pointIndex, int32_t width, int32_t height) {
  std::array<int32_t, 3> indices;
  if (!checkPoint(*context.object, pointIndex, indices)) return;
  Render::OutputView view;
  // With several values the anchors sit at the stored point's own frame and values; otherwise the
  // current placement serves.
  if (anyPositionMultiple()) {
    const int32_t frame = pointFrame(*context.object, pointIndex);
    moveContextTo(context, frame, frame);
    view = pointPlacement(context, indices);
  } else {
    view = placementOf(context, showCentreAnchor);
  }
  Anchor::AnchorList& list = *context.anchorList;
  const Matrix4 cameraView = view.getCameraViewMatrix();
  const int32_t index = currentIndexRule(context);
  const Vector4 p = positionOf(view);

  if (context.getCameraState() != nullptr) {
    // Each handle runs 40 units from the position towards the negative axis before projection: for
    // p = (100, 0, 0) the X handle ends at (60, 0, 0).
    const float axes[3][3] = {{40, 0, 0}, {0, 40, 0}, {0, 0, 40}};
    const uint32_t flags[3] = {AnchorItem::kAxisDrag | AnchorItem::kHandleX, AnchorItem::kAxisDrag | AnchorItem::kHandleY,
                               AnchorItem::kAxisDrag | AnchorItem::kHandleZ};
    const Vector4 start = cameraView.transformPoint(p.x, p.y, p.z);
    for (int a = 0; a < 3; ++a) {
      const Vector4 end = cameraView.transformPoint(p.x - axes[a][0], p.y - axes[a][1], p.z - axes[a][2]);
      list.addAxisHandle(start, end, context.object, effect, index, cameraView, p, flags[a]);
    }
  }

  // The centre handle replaces the outline, so no corner squares are added.
  if (showCentreAnchor) return;
  bool sourceSize = false;
  EffectItemNumber* scaleItem = scaleItemOf(context, sourceSize);
  if (scaleItem == nullptr) return;
  const Edit::Object& object = *context.object;
  // With uneditable points the squares appear only on the start and end frames.
  if (!pointsEditable(scaleItem) && context.frame != object.start && context.frame != object.end) return;
  if (!scaleItem->isValuePointFrame(context)) return;
  const Matrix4 objectMatrix = view.getObjectMatrix();
  const Vector4 turned =
      view.transform.getRotationMatrix().transform({view.transform.cx, view.transform.cy, view.transform.cz, 0});
  // The w carries the scale as a factor: a value of 150 becomes 1.5, which dragAnchor multiplies
  // back by 100.
  const Vector4 centreData{turned.x, turned.y, turned.z, static_cast<float>(scaleItem->getValue(context) * 0.01)};
  const Vector4 offsets{context.transform.x, context.transform.y, context.transform.z, 0};
  list.addCornerSquares(context.object, effect, index, static_cast<float>(width), static_cast<float>(height),
                        objectMatrix * view.getViewMatrix(), objectMatrix, centreData, offsets, cameraView,
                        sourceSize ? static_cast<uint32_t>(AnchorItem::kSourceSize) : 0u);
}

void MoveEffect::addSectionPointAnchor(Render::VideoRenderContext& context, const EffectPtr& effect,
                                       int32_t pointIndex, int32_t width, int32_t height, uint32_t flags) {
  std::array<int32_t, 3> indices;
  if (!checkPoint(*context.object, pointIndex, indices)) return;
  const Edit::Object& object = *context.object;
  const int32_t frame = pointFrame(object, pointIndex);
  moveContextTo(context, frame, frame);
  const Render::OutputView view = pointPlacement(context, indices);
  const Matrix4 m = view.getObjectMatrix() * view.getViewMatrix();
  bool sourceSize = false;
  const EffectItemNumber* scaleItem = scaleItemOf(context, sourceSize);
  // The outline is drawn only when it is the handle and its points can be edited, or the point
  // lies on the start or end frame; otherwise a point at the origin.
  const bool outline =
      !showCentreAnchor && (pointsEditable(scaleItem) || frame == object.start || frame == object.end);
  Anchor::AnchorList& list = *context.anchorList;
  AnchorItem& item = outline ? list.addPolygon(context.object, effect, pointIndex, static_cast<float>(width),
                                               static_cast<float>(height), m, flags)
                             : list.addPoint(context.object, effect, pointIndex, {0, 0, 0, 1}, m, flags);
  if (item.kind != AnchorItem::kNone) {
    item.matrix = view.getCameraViewMatrix();
    item.reference[0] = item.reference[1] = positionOf(view);
  }
}

Vector4 MoveEffect::getAnchorPosition(Render::VideoRenderContext& context, double frame) {
  // The frame is truncated for the context's integer frame while the fraction moves the position:
  // 10.5 gives frame 10 at position 10.5.
  moveContextTo(context, static_cast<int32_t>(frame), frame);
  const Render::OutputView view = placementOf(context, showCentreAnchor);
  return (view.getObjectMatrix() * view.getViewMatrix()).transformPoint(0, 0, 0);
}

Vector4 MoveEffect::snap(const Anchor::AnchorEvent& event, const Vector4& q) const {
  // Without snap points the position passes through unchanged.
  if (event.snapPoints == nullptr) return q;
  const float viewWidth = std::max(1.0f, event.view.right - event.view.left);
  const float viewHeight = std::max(1.0f, event.view.bottom - event.view.top);
  // The drag so far in preview units.
  const float moveX = 2.0f * event.dx / viewWidth, moveY = -2.0f * event.dy / viewHeight;
  std::vector<Anchor::Point> points;
  // The whole-object drag snaps the selected objects' snap points; other anchors snap their own
  // edge points.
  if ((event.flags & AnchorItem::kEdgePointsUsed) != 0) {
    for (const Anchor::SnapPoint& s : *event.snapPoints) {
      if (s.object && s.object->selected != 0) points.push_back(s.point);
    }
  } else {
    points = event.edgePoints;
  }
  // The reach is 8 pixels in view units: 0.02 for an 800-wide view.
  const float tx = 8.0f / (viewWidth * 0.5f), ty = 8.0f / (viewHeight * 0.5f);
  float correctX = 0.0f, correctY = 0.0f;
  for (const Anchor::Point& point : points) {
    for (const Anchor::SnapPoint& target : *event.snapPoints) {
      // Targets on the dragged object or on selected objects are skipped; a target without an
      // object still counts.
      if (target.object && (target.object == event.object || target.object->selected != 0)) continue;
      const float ddx = target.point.x - (point.x + moveX);
      const float ddy = target.point.y - (point.y + moveY);
      // Each axis keeps the last pair within reach, not the nearest.
      if (std::fabs(ddx) < tx) correctX = ddx;
      if (std::fabs(ddy) < ty) correctY = ddy;
    }
  }
  // Half the scene size turns the view-unit correction back into scene units, y flipped: 0.01 in a
  // 1920-wide scene adds 9.6.
  const float gx = event.sceneWidth * 0.5f, gy = -event.sceneHeight * 0.5f;
  return {gx * correctX + q.x, gy * correctY + q.y, q.z, q.w};
}

void MoveEffect::dragAnchor(Anchor::AnchorEvent& event) {
  // Three position items are required, since X, Y and Z are all written.
  if (positionItems == nullptr || positionItems->size() < 3 || !event.object) return;
  // q is the dragged position in scene units, found through the anchor's start position and
  // matrix.
  Vector4 q = Anchor::convertScreenDelta(event.view, event.reference[0], event.matrix, static_cast<float>(event.dx),
                                         static_cast<float>(event.dy));
  const Render::ObjectFrames frames = event.object->frames();
  EffectItemNumber& x = *(*positionItems)[0];
  EffectItemNumber& y = *(*positionItems)[1];
  EffectItemNumber& z = *(*positionItems)[2];

  if ((event.flags & AnchorItem::kScaleSquare) != 0) {
    EffectItemNumber* scaleItem = ownScaleItem;
    // The last item labelled サイズ wins; a failed cast leaves it null and the scale is then not
    // written.
    if ((event.flags & AnchorItem::kSourceSize) != 0 && !event.object->effects.empty()) {
      for (EffectItem* item : event.object->effects.front()->items) {
        if (item->label == L"サイズ") scaleItem = dynamic_cast<EffectItemNumber*>(item);
      }
    }
    const Vector4& a = event.reference[0];
    const Vector4& o = event.reference[2];
    const Vector4& c = event.reference[3];
    const Vector4& p = event.reference[4];
    event.reference[1] = q;
    const float bx = a.x - o.x, by = a.y - o.y, bz = a.z - o.z;
    const float cx = q.x - o.x, cy = q.y - o.y;
    const float cLength = std::hypot(cx, cy);
    // The corner never crosses over the opposite one: the length stops at 16.
    const float dragged = cx * bx + cy * by > 0.0f && cLength > 16.0f ? cLength : 16.0f;
    // The ratio compares the dragged distance from reference[2] with the start distance in x and
    // y, floored at 16 to avoid division by zero: 200 to 300 gives 1.5, so a factor of 1.0 becomes
    // a scale of 150.
    const float ratio = dragged / std::max(std::hypot(bx, by), 16.0f);
    if (scaleItem != nullptr) scaleItem->setValue(event.pointIndex, frames, ratio * c.w * 100.0f);
    // The new centre is halfway along the scaled corner line plus the scaled centre offset;
    // subtracting reference[4] turns it back into the item's own value.
    const float n[3] = {o.x + ratio * 0.5f * bx + ratio * c.x, o.y + ratio * 0.5f * by + ratio * c.y,
                        o.z + ratio * 0.5f * bz + ratio * c.z};
    x.setValue(event.pointIndex, frames, n[0] - p.x);
    y.setValue(event.pointIndex, frames, n[1] - p.y);
    z.setValue(event.pointIndex, frames, n[2] - p.z);
    return;
  }

  if ((event.flags & AnchorItem::kAxisDrag) != 0) {
    const Vector4 r = event.reference[1];
    event.reference[1] = q;
    // Only the flagged axis changes, scaled by the factor stored in reference[2].x.
    const float factor = event.reference[2].x;
    if (event.flags & AnchorItem::kHandleX) x.addValue(event.pointIndex, frames, (q.x - r.x) * factor);
    if (event.flags & AnchorItem::kHandleY) y.addValue(event.pointIndex, frames, (q.y - r.y) * factor);
    if (event.flags & AnchorItem::kHandleZ) z.addValue(event.pointIndex, frames, (q.z - r.z) * factor);
    return;
  }

  // Snapping needs both the event's snap switch and an anchor that published edge points.
  if (event.snap && (event.flags & AnchorItem::kEdgePoints) != 0) q = snap(event, q);
  const Vector4 r = event.reference[1];
  // Each step adds only the movement since the last step, so reference[1] must be replaced every
  // time.
  event.reference[1] = q;
  x.addValue(event.pointIndex, frames, q.x - r.x);
  y.addValue(event.pointIndex, frames, q.y - r.y);
  z.addValue(event.pointIndex, frames, q.z - r.z);
}

}  // namespace Effect
