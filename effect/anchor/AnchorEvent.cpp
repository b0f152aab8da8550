/*
 * Builds the event the preview hands to an effect for an anchor action, and turns mouse movement
 * in pixels into object-space movement through the anchor's matrix.
 */
#include "effect/anchor/AnchorEvent.h"

#include <algorithm>
#include <cmath>

namespace Anchor {

AnchorEvent AnchorEvent::fromItem(const AnchorItem& item, int32_t code) {
  AnchorEvent event;
  event.code = code;
  event.object = item.object;
  event.effect = item.effect;
  event.pointIndex = item.pointIndex;
  event.flags = item.flags;
  event.matrix = item.matrix;
  event.reference = item.reference;
  event.edgePoints = item.edgePoints;
  return event;
}

System::Vector4 convertScreenDelta(const ViewRect& view, const System::Vector4& point, const System::Matrix4& matrix,
                                   float dx, float dy) {
  System::Vector4 q = matrix.transform(point);
  // An |w| of at least 1 keeps the step from collapsing to zero or flipping sign as w nears 0.
  const float w = std::max(std::fabs(q.w), 1.0f);
  // Clip space spans 2 across the view, so one pixel is 2 / width, times w since the divide by w
  // follows: width 800, w 1 and dx 4 move x by 0.01.
  q.x += 2.0f * dx * w / std::max(1.0f, view.right - view.left);
  // Subtracted because pixel y grows downwards while clip y grows upwards.
  q.y -= 2.0f * dy * w / std::max(1.0f, view.bottom - view.top);
  return matrix.inverse().transform(q);
}

}  // namespace Anchor
