#pragma once

namespace Platform {
class GeometrySink;
}

namespace Resource {

// How a shape's own coordinates map to a geometry's: p * scale + offset, per axis.
struct PathTransform {
  double sx = 1.0, sy = 1.0;
  double ox = 0.0, oy = 0.0;
};

// One command of a path shape (Resource::PathData), appended to an open geometry sink through the transform of
// the geometry being built. The five commands are small enough to share this file.
class PathCommand {
 public:
  virtual ~PathCommand() = default;
  virtual void append(Platform::GeometrySink& sink, const PathTransform& transform) const = 0;
};

class PathCommandMoveTo : public PathCommand {
 public:
  PathCommandMoveTo(float x, float y) : x(x), y(y) {}
  void append(Platform::GeometrySink& sink, const PathTransform& transform) const override;
  float x, y;
};

class PathCommandLineTo : public PathCommand {
 public:
  PathCommandLineTo(float x, float y) : x(x), y(y) {}
  void append(Platform::GeometrySink& sink, const PathTransform& transform) const override;
  float x, y;
};

class PathCommandArcTo : public PathCommand {
 public:
  PathCommandArcTo(float x, float y, float radiusX, float radiusY, float angle, bool largeArc, bool clockwise)
      : x(x), y(y), radiusX(radiusX), radiusY(radiusY), angle(angle), largeArc(largeArc), clockwise(clockwise) {}
  void append(Platform::GeometrySink& sink, const PathTransform& transform) const override;
  float x, y;
  float radiusX, radiusY;
  float angle;  // degrees
  unsigned char largeArc;
  unsigned char clockwise;
};

class PathCommandBezier2To : public PathCommand {
 public:
  PathCommandBezier2To(float x, float y, float controlX, float controlY)
      : x(x), y(y), controlX(controlX), controlY(controlY) {}
  void append(Platform::GeometrySink& sink, const PathTransform& transform) const override;
  float x, y;
  float controlX, controlY;
};

class PathCommandClosePath : public PathCommand {
 public:
  void append(Platform::GeometrySink& sink, const PathTransform& transform) const override;
};

}  // namespace Resource
