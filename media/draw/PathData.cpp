/*
 * Builds shapes as lists of path commands in a view box of their own, then replays them into a new
 * platform geometry. The replay goes through a transform that maps the view box onto a target
 * rectangle. createShape makes the built-in shapes, and polygons and the star place their vertices
 * with the circle helpers below. Each createPathGeometry call creates, opens, fills and closes a
 * fresh geometry, so one PathData can be drawn at any size.
 */
#include "media/draw/PathData.h"

#include <cmath>

#include "media/draw/Direct2DService.h"
#include "platform/qt/PathGeometry.h"
#include "system/Exception.h"

namespace Resource {
namespace {

const char* const kPlace = "Resource::PathData::createPathGeometry";

double radians(double degrees) { return degrees * M_PI / 180.0; }

// The polygon vertex at an angle: 0 at the top, growing clockwise on the screen.
void vertex(double degrees, double radius, float& x, float& y) {
  // 0 degrees is the top because y grows downward: 90 degrees gives (r, 0) on the right, and 120
  // degrees gives about (0.866r, 0.5r).
  x = static_cast<float>(radius * std::sin(radians(degrees)));
  y = static_cast<float>(-radius * std::cos(radians(degrees)));
}

void polygon(PathData& shape, int corners) {
  // (0, -1) is vertex 0, so the loop starts at k = 1 and closePath returns to it; a triangle adds
  // the vertices at 120 and 240 degrees.
  shape.moveTo(0.0f, -1.0f);
  for (int k = 1; k < corners; ++k) {
    float x, y;
    vertex(360.0 / corners * k, 1.0, x, y);
    shape.lineTo(x, y);
  }
  shape.closePath();
}

}  // namespace

PathData::PathData(float x, float y, float width, float height, float outlineRatio)
    : viewX(x), viewY(y), viewWidth(width), viewHeight(height), outlineRatio(outlineRatio) {}

void PathData::moveTo(float x, float y) { commands.push_back(std::make_unique<PathCommandMoveTo>(x, y)); }
void PathData::lineTo(float x, float y) { commands.push_back(std::make_unique<PathCommandLineTo>(x, y)); }
void PathData::arcTo(float radiusX, float radiusY, float angle, bool largeArc, float x, float y) {
  commands.push_back(std::make_unique<PathCommandArcTo>(x, y, radiusX, radiusY, angle, largeArc, true));
}
void PathData::bezier2To(float controlX, float controlY, float x, float y) {
  commands.push_back(std::make_unique<PathCommandBezier2To>(x, y, controlX, controlY));
}
void PathData::closePath() { commands.push_back(std::make_unique<PathCommandClosePath>()); }

std::unique_ptr<PathData> PathData::createShape(Shape shape) {
  std::unique_ptr<PathData> p;
  switch (shape) {
    case kCircle:
      p = std::make_unique<PathData>(0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
      // A single endpoint arc cannot draw a full circle, since its start and end would coincide,
      // so two half arcs go from the right edge to the left and back.
      p->moveTo(1.0f, 0.5f);
      p->arcTo(0.5f, 0.5f, 0.0f, true, 0.0f, 0.5f);
      p->arcTo(0.5f, 0.5f, 0.0f, true, 1.0f, 0.5f);
      p->closePath();
      break;
    case kSquare:
      p = std::make_unique<PathData>(0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
      p->moveTo(0.0f, 0.0f);
      p->lineTo(1.0f, 0.0f);
      p->lineTo(1.0f, 1.0f);
      p->lineTo(0.0f, 1.0f);
      p->closePath();
      break;
    case kTriangle:
      // Polygons use the box (-1, -1, 2, 2) around the unit circle; their outline ratios are sin
      // 30 = 0.5, sin 54 ≈ 0.809 and sin 60 ≈ 0.866.
      p = std::make_unique<PathData>(-1.0f, -1.0f, 2.0f, 2.0f, static_cast<float>(std::sin(radians(30))));
      polygon(*p, 3);
      break;
    case kPentagon:
      p = std::make_unique<PathData>(-1.0f, -1.0f, 2.0f, 2.0f, static_cast<float>(std::sin(radians(54))));
      polygon(*p, 5);
      break;
    case kHexagon:
      p = std::make_unique<PathData>(-1.0f, -1.0f, 2.0f, 2.0f, static_cast<float>(std::sin(radians(60))));
      polygon(*p, 6);
      break;
    case kStar: {
      p = std::make_unique<PathData>(-1.0f, -1.0f, 2.0f, 2.0f, static_cast<float>(std::sin(radians(18))));
      // inner = -cos 72 / cos 36 ≈ -0.382. A negative radius mirrors through the centre, so
      // vertex(a + 216, inner) equals vertex(a + 36, 0.382), an inner point halfway between two
      // tips.
      const double inner = -std::cos(radians(72)) / std::cos(radians(36));
      for (int k = 0; k < 5; ++k) {
        const double a = 72.0 * k;
        float x, y;
        vertex(a, 1.0, x, y);
        // Ten points in all: tips at 0, 72, ... 288 degrees alternate with inner points at 36,
        // 108, ... 324.
        if (k == 0) p->moveTo(x, y);
        else p->lineTo(x, y);
        vertex(a + 216.0, inner, x, y);
        p->lineTo(x, y);
      }
      p->closePath();
      break;
    }
    case kHeart:
      // The heart's commands stay between 0.1 and 0.9, so the view box from 0.09 to 0.91 leaves a
      // small margin around them.
      p = std::make_unique<PathData>(0.09f, 0.09f, 0.82f, 0.82f, 0.6666f);
      p->moveTo(0.1f, 0.35f);
      p->arcTo(0.2f, 0.2f, 0.0f, false, 0.5f, 0.3f);
      p->arcTo(0.2f, 0.2f, 0.0f, false, 0.9f, 0.35f);
      p->bezier2To(0.9f, 0.5f, 0.5f, 0.9f);
      p->bezier2To(0.1f, 0.5f, 0.1f, 0.35f);
      p->closePath();
      break;
    case kDiamond:
      p = std::make_unique<PathData>(0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
      p->moveTo(0.5f, 0.0f);
      p->lineTo(1.0f, 0.5f);
      p->lineTo(0.5f, 1.0f);
      p->lineTo(0.0f, 0.5f);
      p->closePath();
      break;
    // kShapeCount and any other value return null.
    default:
      break;
  }
  return p;
}

std::shared_ptr<Platform::PathGeometry> PathData::createPathGeometry(float x, float y, float width,
                                                                      float height) const {
  std::shared_ptr<Platform::PathGeometry> path;
  // Each failure throws and names the step that failed.
  if (int32_t hr = Media::Direct2DService::Get().factory->createPathGeometry(&path); hr < 0)
    throw System::Exception::fromHResult("Direct2DService::Get().factory->CreatePathGeometry", kPlace, hr);
  std::shared_ptr<Platform::GeometrySink> slink;
  if (int32_t hr = path->open(&slink); hr < 0) throw System::Exception::fromHResult("path->Open", kPlace, hr);
  PathTransform transform;
  // Maps viewX to x and viewX + viewWidth to x + width. The triangle's box (-1, -1, 2, 2) drawn at
  // (10, 20, 100, 100) gives sx = 50, ox = 60 and oy = 70, so its top vertex (0, -1) lands at (60,
  // 20).
  transform.sx = static_cast<double>(width) / viewWidth;
  transform.sy = static_cast<double>(height) / viewHeight;
  transform.ox = x - viewX * transform.sx;
  transform.oy = y - viewY * transform.sy;
  for (const auto& command : commands) command->append(*slink, transform);
  if (int32_t hr = slink->close(); hr < 0) throw System::Exception::fromHResult("slink->Close", kPlace, hr);
  return path;
}

}  // namespace Resource
