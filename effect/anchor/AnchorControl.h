#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "effect/anchor/AnchorEvent.h"
#include "effect/anchor/AnchorList.h"
#include "effect/anchor/AnchorPainter.h"

namespace Anchor {

// The anchor side of the preview control, which derives from it: the choice of the anchor under the mouse, the
// drawing of a frame's list, and the snap points that object drags align to.
class AnchorControl {
 public:
  // What the drawing reads of the preview.
  struct DrawState {
    const AnchorItem* current = nullptr;  // under the mouse or being dragged, drawn last and on top
    int32_t currentPoint = 0;             // the section point the preview shows
    int32_t displayMode = 0;              // 2: the two-point display
    bool hideOthersWhileHovering = false;  // the edit setting "MouseHoverHideOtherAnchor"
    Point origin;                          // the preview's drawing origin, added to every point
    // Whether an object is part of the selection.
    std::function<bool(const Edit::Object*)> isSelected;
  };

  virtual ~AnchorControl() = default;

  // The anchor under the mouse: of the items that are hit and can be hit, the one of the smaller kind, then the
  // smaller squared distance from its centre plus twice its radius, then of the focused object, then of the
  // smaller point index. Null when none is hit.
  static const AnchorItem* findAnchor(const AnchorList& list, float x, float y, const Edit::Object* focused);

  // Draws every item that is not hidden, by kind in ascending order, then the current item once more on top.
  static void drawAnchors(AnchorPainter& painter, const AnchorList& list, const DrawState& state);

  // The brush of an item drawn normally: "AnchorIn" and "AnchorOut" for the outline and object point of the
  // shown section point and the one after it, the axis colours for handles, else "Anchor".
  static const char* styleOf(const AnchorItem& item, const DrawState& state);
  // One item with a brush, a width (1.2 or 2.2) and whether it is dashed, as the current item or not.
  static void drawItem(AnchorPainter& painter, const AnchorItem& item, const AnchorPainter::Brush& brush,
                       float width, bool dashed, bool current, Point origin);

  std::vector<SnapPoint> snapPoints;
};

}  // namespace Anchor
