/*
 * Holds the shared anchor logic for effects that show points, markers and movement paths in the
 * preview and react to events on them. collectAnchor checks that the effect may show anchors, then
 * calls the subclass's makeAnchor and restores the context's position and frame afterwards.
 * makeAnchor can use checkPoint, positionAt, addPointAnchor, addPositionMarker and addMovementPath
 * to fill the anchor list. anchorEvent routes drags to dragAnchor and turns clicks and
 * double-clicks into edit commands. Filters differ from other kinds: their points go to a separate
 * set, their markers use the style colour, and they need their object focused.
 */
#include "effects/anchor/AnchorEffectBase.h"

#include <algorithm>
#include <cmath>

#include "edit/EditCommand.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/MovementBase.h"
#include "effect/anchor/AnchorEvent.h"
#include "effect/anchor/AnchorList.h"
#include "render/RenderService.h"
#include "render/VideoRenderContext.h"
#include "system/Exception.h"
#include "system/SettingService.h"

namespace Effect {
namespace {

using System::Matrix4;
using System::Vector4;

// The style colour of filter markers.
std::array<float, 4> anchorColor{1.0f, 1.0f, 1.0f, 1.0f};
// Initialising this flag registers anchorColor with the settings during static initialisation, so
// the colour follows the style's "Anchor" entry.
const bool anchorColorBound = Setting::SettingService::bindStyleValue<std::array<float, 4>>(
    anchorColor, [](Setting::SettingService& s) { return s.color().getValue("Anchor").toRGBA(); });

// With no edit service the dots are shown; otherwise the editor's move-point setting decides.
bool displayMovePoints() {
  const Edit::EditService* edit = System::Service<Edit::EditService>::get();
  return edit == nullptr || edit->displayObjectMovePoint != 0;
}

}  // namespace

AnchorEffectBase::Hooks& AnchorEffectBase::hooks() {
  static Hooks value;
  return value;
}

void AnchorEffectBase::moveContextTo(Render::VideoRenderContext& context, int32_t frame, double frameD) {
  context.setFrame(frame, frameD);
}

bool AnchorEffectBase::isClippingVisible() {
  const Render::RenderService* render = Render::RenderService::instance();
  return render == nullptr || render->videoWorker.visibleClippingObject != 0;
}

int32_t AnchorEffectBase::pointFrame(const Edit::Object& object, int32_t pointIndex) {
  return object.getPoint(pointIndex);
}

bool AnchorEffectBase::isFocused(const Render::VideoRenderContext& context) {
  return context.scene && context.object && context.scene->focusObject == context.object;
}

// Returns a copy of the output view; with clearCentre, the copy's centre offset is zeroed.
Render::OutputView AnchorEffectBase::placementOf(Render::VideoRenderContext& context, bool clearCentre) {
  Render::OutputView view = context.getOutputView();
  if (clearCentre) view.transform.cx = view.transform.cy = view.transform.cz = 0.0f;
  return view;
}

// Maps a point index to a value index in each of the first three position items, and reports
// whether any of their movements anchors that point. A multi-value item holds n + 2 values for n
// offsets: index 0 is for the start or a single-value item, pointIndex is for a middle point, and
// the last index is for anything past n. For example, with n = 2 and an item of 4 values,
// pointIndex 1 gives 1 and pointIndex 5 gives 3.
bool AnchorEffectBase::checkPoint(const Edit::Object& object, int32_t pointIndex,
                                  std::array<int32_t, 3>& indices) const {
  indices = {0, 0, 0};
  if (positionItems == nullptr) return false;
  const int32_t n = object.getOffsetCount();
  size_t largest = 0;
  for (const EffectItemNumber* item : *positionItems) largest = std::max(largest, item->values.size());
  if (pointIndex >= 1 && pointIndex <= n && largest >= 2 && largest != static_cast<size_t>(n + 2)) return false;
  bool anchored = false;
  for (size_t k = 0; k < positionItems->size() && k < 3; ++k) {
    const EffectItemNumber& item = *(*positionItems)[k];
    const auto count = static_cast<int32_t>(item.values.size());
    int32_t index;
    if (count < 2 || pointIndex <= 0) {
      index = 0;
    } else if (pointIndex <= n) {
      if (count != n + 2) return false;
      index = pointIndex;
    } else {
      index = count - 1;
    }
    indices[k] = index;
    if (item.movement != nullptr && item.movement->hasPointAnchor(item, pointIndex)) anchored = true;
  }
  return anchored;
}

bool AnchorEffectBase::allPositionsSingle() const {
  if (positionItems == nullptr) return true;
  return std::all_of(positionItems->begin(), positionItems->end(),
                     [](const EffectItemNumber* item) { return item->values.size() <= 1; });
}

bool AnchorEffectBase::anyPositionMultiple() const { return !allPositionsSingle(); }

// Only the first three items count; missing ones leave that coordinate at 0, and w is 1.
Vector4 AnchorEffectBase::positionAt(const std::array<int32_t, 3>& indices) const {
  float v[3] = {0, 0, 0};
  for (size_t k = 0; positionItems != nullptr && k < positionItems->size() && k < 3; ++k) {
    v[k] = static_cast<float>((*positionItems)[k]->valueAt(indices[k]));
  }
  return {v[0], v[1], v[2], 1.0f};
}

Vector4 AnchorEffectBase::positionAtFrame(const Render::VideoRenderContext& context) const {
  float v[3] = {0, 0, 0};
  for (size_t k = 0; positionItems != nullptr && k < positionItems->size() && k < 3; ++k) {
    v[k] = static_cast<float>((*positionItems)[k]->getValue(context));
  }
  return {v[0], v[1], v[2], 1.0f};
}

void AnchorEffectBase::collectAnchor(Render::VideoRenderContext& context, int32_t width, int32_t height) {
  // No anchors are made when lock is set, when the context lacks an object or scene, or when the
  // layer is locked.
  if (lock || !context.object || !context.scene) return;
  const Edit::Object& object = *context.object;
  const Edit::SceneLayer& row = context.scene->getSceneLayer(object.layer);
  if (row.layer && row.layer->lock != 0) return;
  // The anchor list needs the shared pointer that owns this effect, found by scanning the object's
  // effects; an effect not among them draws nothing.
  EffectPtr self;
  for (const auto& effect : object.effects) {
    if (effect.get() == this) self = effect;
  }
  if (!self) return;
  // Filters show their anchors only on the focused object.
  if (kind == kFilter && !isFocused(context)) return;

  // makeAnchor may move the context's position and frame. Both are saved here and put back on
  // success and, before rethrowing, on failure. The frame is restored from frameD truncated: 12.7
  // gives frame 12 with frameD 12.7.
  const double frameD = context.frameD;
  const float x = context.transform.x, y = context.transform.y, z = context.transform.z;
  try {
    makeAnchor(context, self, width, height);
  } catch (...) {
    context.transform.x = x;
    context.transform.y = y;
    context.transform.z = z;
    moveContextTo(context, static_cast<int32_t>(frameD), frameD);
    throw;
  }
  context.transform.x = x;
  context.transform.y = y;
  context.transform.z = z;
  moveContextTo(context, static_cast<int32_t>(frameD), frameD);
}

// Returns true for the three handled codes even when nothing happens, and false for any other
// code. A click on a point opens its setting frame only if the hook is set.
bool AnchorEffectBase::anchorEvent(Anchor::AnchorEvent& event) {
  switch (event.code) {
    case Anchor::AnchorEvent::kDrag:
      dragAnchor(event);
      return true;
    case Anchor::AnchorEvent::kClick:
      if (event.pointIndex == Anchor::AnchorItem::kClippingButton) {
        Edit::EditCommand::setVisibleClippingObjectView(!isClippingVisible());
      } else if (event.pointIndex >= 0 && event.pointIndex < Anchor::AnchorItem::kAllPoints && event.object) {
        if (hooks().showSettingFrame) {
          hooks().showSettingFrame(event.object, pointFrame(*event.object, event.pointIndex));
        }
      }
      return true;
    case Anchor::AnchorEvent::kDoubleClick:
      if (event.pointIndex >= 0 && event.pointIndex < Anchor::AnchorItem::kAllPoints &&
          (event.flags & Anchor::AnchorItem::kSectionPoint) != 0 && event.object) {
        if (Edit::EditService* edit = System::Service<Edit::EditService>::get()) {
          edit->setCurrentFrame(pointFrame(*event.object, event.pointIndex));
        }
      }
      return true;
    default:
      return false;
  }
}

void AnchorEffectBase::makeAnchor(Render::VideoRenderContext& context, const EffectPtr& effect, int32_t width,
                                  int32_t height) {}

void AnchorEffectBase::dragAnchor(Anchor::AnchorEvent& event) {}

Anchor::AnchorItem& AnchorEffectBase::addPointAnchor(Anchor::AnchorList& list, const ObjectPtr& object,
                                                     const EffectPtr& effect, int32_t pointIndex,
                                                     const Vector4& point, const Matrix4& matrix, uint32_t flags) {
  // Filter points go into the list's filter set; every other kind uses the plain point set.
  if (kind == kFilter) return list.addFilterPoint(object, effect, pointIndex, point, matrix, flags);
  return list.addPoint(object, effect, pointIndex, point, matrix, flags);
}

void AnchorEffectBase::setCurrentAnchor(Render::VideoRenderContext& context, const EffectPtr& effect,
                                        int32_t pointIndex, uint32_t flags) {
  throw System::Exception::fromMessage("Effect::AnchorEffectBase::setCurrentAnchor", "not implement.");
}

void AnchorEffectBase::setSectionAnchor(Render::VideoRenderContext& context, const EffectPtr& effect,
                                        int32_t pointIndex, uint32_t flags) {
  throw System::Exception::fromMessage("Effect::AnchorEffectBase::setSectionAnchor", "not implement.");
}

Vector4 AnchorEffectBase::getAnchorPosition(Render::VideoRenderContext& context, double frame) {
  throw System::Exception::fromMessage("Effect::AnchorEffectBase::getAnchorPosition", "not implement.");
}

void AnchorEffectBase::addPositionMarker(Anchor::AnchorList& list, const EffectPtr& effect, const Vector4& point,
                                         const Matrix4& matrix) {
  // The point is projected before it is stored; filters pass the style colour, and other kinds
  // pass no colour.
  const Vector4 projected = matrix.transformPoint(point.x, point.y, point.z);
  if (kind == kFilter) {
    list.addMarker(effect.get(), projected, anchorColor);
  } else {
    list.addMarker(effect.get(), projected, std::nullopt);
  }
}

void AnchorEffectBase::addMovementPath(Render::VideoRenderContext& context, const EffectPtr& effect) {
  // A path is drawn only when some position item has several values, there is an anchor list and
  // an object, and every item's movement reports a path; a single item without one drops the whole
  // path.
  if (positionItems == nullptr || !anyPositionMultiple() || context.anchorList == nullptr || !context.object) return;
  for (const EffectItemNumber* item : *positionItems) {
    if (item->movement == nullptr || !item->movement->hasMovementPath(*item)) return;
  }
  const Edit::Object& object = *context.object;
  const bool twoPoint = std::all_of(positionItems->begin(), positionItems->end(), [](const EffectItemNumber* item) {
    return (item->flags & EffectItemNumber::kTwoPoint) != 0;
  });
  // For example, a 100-frame object with 2 offsets is sampled 32 x 3 = 96 times, a step of about
  // 1.04 frames. When every item is two-point, 64 samples are always used.
  const int32_t samples = twoPoint ? 64 : 32 * (object.getOffsetCount() + 1);
  const double step = static_cast<double>(object.end - object.start) / samples;
  // The section starts in order; the last one, past the end, is never reached.
  std::vector<int32_t> boundaries;
  for (int32_t offset : object.sectionOffsets) boundaries.push_back(object.start + offset);
  boundaries.push_back(object.end + 1);

  const bool dots = displayMovePoints();
  std::vector<Vector4> path;
  size_t next = 0;
  for (int32_t k = 0; k <= samples; ++k) {
    const double t = object.start + step * k;
    // When a sample steps past a section start, the start itself is inserted first so the path has
    // a vertex exactly there; a sample that lands on the start is added only once.
    while (next < boundaries.size() && t >= boundaries[next]) {
      if (t > boundaries[next]) path.push_back(getAnchorPosition(context, boundaries[next]));
      ++next;
    }
    const Vector4 p = getAnchorPosition(context, t);
    path.push_back(p);
    // Every fourth sample also gets a dot when the move-point setting allows.
    if (dots && k % 4 == 0) context.anchorList->addDot(effect.get(), p);
  }
  context.anchorList->addPath(effect.get(), path.data(), path.size(), std::nullopt);
}

}  // namespace Effect
