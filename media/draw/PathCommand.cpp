/*
 * Appends each path command to a geometry sink after mapping its points through the transform:
 * scale first, then offset, per axis.
 */
#include "media/draw/PathCommand.h"

#include "platform/qt/PathGeometry.h"

namespace Resource {
namespace {

// Computed in double and narrowed to float; x 0.5 with sx 100 and ox 10 maps to 60.
Platform::DrawPoint map(const PathTransform& t, float x, float y) {
  return {static_cast<float>(x * t.sx + t.ox), static_cast<float>(y * t.sy + t.oy)};
}

}  // namespace

void PathCommandMoveTo::append(Platform::GeometrySink& sink, const PathTransform& t) const {
  sink.beginFigure(map(t, x, y), true);
}

void PathCommandLineTo::append(Platform::GeometrySink& sink, const PathTransform& t) const {
  sink.addLine(map(t, x, y));
}

void PathCommandArcTo::append(Platform::GeometrySink& sink, const PathTransform& t) const {
  // The radii scale per axis like the points, while the rotation angle passes unchanged.
  sink.addArc(map(t, x, y), static_cast<float>(radiusX * t.sx), static_cast<float>(radiusY * t.sy), angle,
              clockwise != 0, largeArc != 0);
}

void PathCommandBezier2To::append(Platform::GeometrySink& sink, const PathTransform& t) const {
  sink.addQuadraticBezier(map(t, controlX, controlY), map(t, x, y));
}

void PathCommandClosePath::append(Platform::GeometrySink& sink, const PathTransform&) const {
  sink.endFigure(true);
}

}  // namespace Resource
