/*
 * Carries out the anchor drawing calls on the preview's render target. Each call gets its brush
 * from brushOf and its stroke from styleOf (the dashed style or none), then passes pixel
 * coordinates to the target unchanged. Circles and polygons are first built as path geometry; when
 * a geometry step fails, nothing is drawn and no error is reported. The target and brush set are
 * held by reference and the stroke style by pointer, so all three must outlive the painter.
 */
#include "component/editor/PreviewAnchorPainter.h"

#include <cstring>
#include <vector>

#include "media/draw/RenderTarget.h"
#include "platform/qt/DrawBitmap.h"
#include "platform/qt/DrawSurface.h"
#include "platform/qt/PathGeometry.h"
#include "window/StyleBrushSet.h"

namespace Component {
namespace {

// A circle as two half arcs; null when the geometry cannot be made (nothing is drawn then).
std::shared_ptr<Platform::PathGeometry> circle(Anchor::Point centre, float radius, bool filled) {
  // Starting at the left end of the circle, the first arc reaches the right end and the second
  // returns, which closes a full circle of the given radius.
  std::shared_ptr<Platform::PathGeometry> path = Platform::PathGeometry::create();
  std::shared_ptr<Platform::GeometrySink> sink;
  // A negative result when opening or closing the sink gives null, which the callers treat as
  // nothing to draw.
  if (path->open(&sink) < 0) return nullptr;
  sink->beginFigure({centre.x - radius, centre.y}, filled);
  sink->addArc({centre.x + radius, centre.y}, radius, radius, 0.0f, true, false);
  sink->addArc({centre.x - radius, centre.y}, radius, radius, 0.0f, true, false);
  sink->endFigure(true);
  if (sink->close() < 0) return nullptr;
  return path;
}

// The corners map to left, top, right and bottom exactly as given; they are not reordered.
Platform::DrawRect rectOf(Anchor::Point a, Anchor::Point b) { return {a.x, a.y, b.x, b.y}; }

}  // namespace

PreviewAnchorPainter::PreviewAnchorPainter(Media::RenderTarget& target, Window::StyleBrushSet& brushes,
                                           Platform::StrokeStyle* dashed)
    : target_(target), brushes_(brushes), dashed_(dashed) {}

Platform::DrawBrush& PreviewAnchorPainter::brushOf(const Brush& brush) {
  // A brush without a style name uses colored_. The returned reference therefore takes the colour
  // of the latest call and must be used before brushOf is called again.
  if (!brush.style) {
    colored_.setColor({brush.color[0], brush.color[1], brush.color[2], brush.color[3]});
    return colored_;
  }
  struct Named {
    const char* name;
    Window::StyleBrushSet::Solid Window::StyleBrushSet::*brush;
  };
  // Names map to members of the brush set through pointers to members, so this one table serves
  // every named colour.
  static const Named kNamed[] = {
      {"Anchor", &Window::StyleBrushSet::anchor},           {"AnchorLine", &Window::StyleBrushSet::anchorLine},
      {"AnchorIn", &Window::StyleBrushSet::anchorIn},       {"AnchorOut", &Window::StyleBrushSet::anchorOut},
      {"AnchorSelect", &Window::StyleBrushSet::anchorSelect}, {"AnchorHover", &Window::StyleBrushSet::anchorHover},
      {"AnchorEdge", &Window::StyleBrushSet::anchorEdge},   {"HandleX", &Window::StyleBrushSet::handleX},
      {"HandleY", &Window::StyleBrushSet::handleY},         {"HandleZ", &Window::StyleBrushSet::handleZ},
      {"HandleXHover", &Window::StyleBrushSet::handleXHover}, {"HandleYHover", &Window::StyleBrushSet::handleYHover},
      {"HandleZHover", &Window::StyleBrushSet::handleZHover},
  };
  for (const Named& named : kNamed) {
    if (std::strcmp(named.name, brush.style) == 0) return *(brushes_.*named.brush).get();
  }
  // An unknown name falls back to the plain anchor brush instead of failing.
  return *brushes_.anchor.get();
}

void PreviewAnchorPainter::drawLine(Anchor::Point a, Anchor::Point b, const Brush& brush, float width, bool dashed) {
  target_.target->drawLine({a.x, a.y}, {b.x, b.y}, brushOf(brush), width, styleOf(dashed));
}

void PreviewAnchorPainter::drawCircle(Anchor::Point centre, float radius, const Brush& brush, float width,
                                      bool dashed) {
  if (auto path = circle(centre, radius, false)) target_.target->drawGeometry(*path, brushOf(brush), width, styleOf(dashed));
}

void PreviewAnchorPainter::fillCircle(Anchor::Point centre, float radius, const Brush& brush) {
  if (auto path = circle(centre, radius, true)) target_.target->fillGeometry(*path, brushOf(brush));
}

void PreviewAnchorPainter::drawRectangle(Anchor::Point topLeft, Anchor::Point bottomRight, const Brush& brush,
                                         float width, bool dashed) {
  target_.target->drawRectangle(rectOf(topLeft, bottomRight), brushOf(brush), width, styleOf(dashed));
}

void PreviewAnchorPainter::fillRectangle(Anchor::Point topLeft, Anchor::Point bottomRight, const Brush& brush) {
  target_.target->fillRectangle(rectOf(topLeft, bottomRight), brushOf(brush));
}

void PreviewAnchorPainter::drawPolygon(const Anchor::Point* points, size_t count, const Brush& brush, float width,
                                       bool dashed) {
  // Fewer than two points cannot make a line, so nothing is drawn. The figure is closed, which
  // joins the last point back to the first.
  if (count < 2) return;
  std::shared_ptr<Platform::PathGeometry> path = Platform::PathGeometry::create();
  std::shared_ptr<Platform::GeometrySink> sink;
  if (path->open(&sink) < 0) return;
  sink->beginFigure({points[0].x, points[0].y}, false);
  for (size_t i = 1; i < count; ++i) sink->addLine({points[i].x, points[i].y});
  sink->endFigure(true);
  if (sink->close() < 0) return;
  target_.target->drawGeometry(*path, brushOf(brush), width, styleOf(dashed));
}

void PreviewAnchorPainter::drawBitmap(const Anchor::AnchorItem& item, Anchor::Point topLeft, Anchor::Point bottomRight,
                                      float opacity) {
  // An item without a bitmap draws nothing. The bitmap is stretched into the rectangle with linear
  // filtering.
  if (!item.bitmap) return;
  target_.target->drawBitmap(*item.bitmap, rectOf(topLeft, bottomRight), opacity, Platform::InterpolationMode::Linear);
}

}  // namespace Component
