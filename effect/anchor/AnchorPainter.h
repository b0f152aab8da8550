#pragma once

#include <array>
#include <cstddef>

#include "effect/anchor/AnchorItem.h"

namespace Anchor {

// What the anchor drawing needs of a 2-D drawing target, in preview pixels. The preview implements it over its
// render target; a brush is a style colour by name ("Anchor", "AnchorEdge", ...) or, with a null name, the
// given colour. Dashed strokes use the preview's anchor stroke style.
class AnchorPainter {
 public:
  struct Brush {
    const char* style = nullptr;
    std::array<float, 4> color{};
  };

  virtual ~AnchorPainter() = default;
  virtual void drawLine(Point a, Point b, const Brush& brush, float width, bool dashed) = 0;
  virtual void drawCircle(Point centre, float radius, const Brush& brush, float width, bool dashed) = 0;
  virtual void fillCircle(Point centre, float radius, const Brush& brush) = 0;
  virtual void drawRectangle(Point topLeft, Point bottomRight, const Brush& brush, float width, bool dashed) = 0;
  virtual void fillRectangle(Point topLeft, Point bottomRight, const Brush& brush) = 0;
  // A closed outline through the points.
  virtual void drawPolygon(const Point* points, size_t count, const Brush& brush, float width, bool dashed) = 0;
  virtual void drawBitmap(const AnchorItem& item, Point topLeft, Point bottomRight, float opacity) = 0;
};

}  // namespace Anchor
