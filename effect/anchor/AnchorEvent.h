#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/anchor/AnchorItem.h"
#include "system/Matrix4.h"

namespace Anchor {

// The preview's view rectangle in pixels.
struct ViewRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

// A point that object drags snap to, in preview units (normalised device coordinates), with the object it
// belongs to or none.
struct SnapPoint {
  Point point;
  std::shared_ptr<Edit::Object> object;
};

// What the preview hands to the publishing effect's anchorEvent: the acted-on anchor as published (object,
// effect, point index, flags, matrix, reference points), the event code and the mouse movement in whole pixels
// since the drag began. A drag keeps one event for its whole length: the effect writes the position it applied
// so far into the second reference point, so each step applies only the new difference.
struct AnchorEvent {
  enum Code : int32_t { kDrag = 1, kClick = 2, kDoubleClick = 3, kDragStart = 4 };

  // Copies the anchor's identity, matrix and reference points.
  static AnchorEvent fromItem(const AnchorItem& item, int32_t code);

  int32_t code = 0;
  std::shared_ptr<Edit::Object> object;
  std::shared_ptr<Effect::EffectBase> effect;
  int32_t pointIndex = 0;
  uint32_t flags = 0;
  System::Matrix4 matrix{};
  std::array<System::Vector4, 5> reference{};
  std::vector<Point> edgePoints;  // the dragged outline's corners at its own depth, for snapping
  int32_t dx = 0;
  int32_t dy = 0;

  // The view the drag happens in, and what snapping reads: the preview's snap points, the scene's size and
  // whether the edit setting "AnchorObjectMoveSnap" is on.
  ViewRect view;
  const std::vector<SnapPoint>* snapPoints = nullptr;
  int32_t sceneWidth = 0;
  int32_t sceneHeight = 0;
  bool snap = false;
};

// The object-space point that `point` moves to when the mouse moves by (dx, dy) pixels at that point's depth:
// the point goes through the matrix, moves by the pixels in clip space (scaled by its w, at least 1) and comes
// back through the inverse.
System::Vector4 convertScreenDelta(const ViewRect& view, const System::Vector4& point, const System::Matrix4& matrix,
                                   float dx, float dy);

}  // namespace Anchor
