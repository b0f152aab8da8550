#pragma once

#include <memory>
#include <vector>

#include "media/draw/PathCommand.h"

namespace Platform {
class PathGeometry;
}

namespace Resource {

// A resolution-independent shape: path commands in a view box of its own, turned into geometries of any size.
class PathData {
 public:
  enum Shape { kCircle, kSquare, kTriangle, kPentagon, kHexagon, kStar, kHeart, kDiamond, kShapeCount };

  PathData() = default;
  PathData(float x, float y, float width, float height, float outlineRatio);
  PathData(const PathData&) = delete;
  PathData& operator=(const PathData&) = delete;

  // The built-in shapes (figures and wipes).
  static std::unique_ptr<PathData> createShape(Shape shape);

  void moveTo(float x, float y);
  void lineTo(float x, float y);
  // Always clockwise.
  void arcTo(float radiusX, float radiusY, float angle, bool largeArc, float x, float y);
  void bezier2To(float controlX, float controlY, float x, float y);
  void closePath();

  // A geometry drawing the shape with its view box mapped onto (x, y, width, height).
  std::shared_ptr<Platform::PathGeometry> createPathGeometry(float x, float y, float width, float height) const;

  float viewX = 0.0f, viewY = 0.0f, viewWidth = 1.0f, viewHeight = 1.0f;
  // The largest outline width as a share of the drawn size; a shape with 0 is only filled.
  float outlineRatio = 0.0f;
  std::vector<std::unique_ptr<PathCommand>> commands;
};

}  // namespace Resource
